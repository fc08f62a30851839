/*
 * Keeps segments compactly and rebuilds them on request. A segment has a record and a tag at the
 * same index, while its arc, circle or curve goes into a list for that kind, where the record's
 * `at` finds it. Lines need no such place, as their ends say everything.
 */
#include <limits>

#include "../overloaded.hpp"
#include "kavrin_inspect/segment.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_inspect {
namespace {

// The size is checked before the element is added, because its index must fit the record's 32
// bits.
template <class G>
std::uint32_t place_in(std::vector<G>& list, G geo) {
  if (list.size() >= std::numeric_limits<std::uint32_t>::max())
    kavrin_model::fatal("SegList: more segments of one kind than a record numbers");
  list.push_back(std::move(geo));
  return static_cast<std::uint32_t>(list.size() - 1);
}

}  // namespace

SegList::SegList(const std::vector<Seg>& segs) {
  for (const Seg& s : segs) push_back(s);
}

SegList::operator std::vector<Seg>() const {
  std::vector<Seg> segs;
  segs.reserve(size());
  for (std::size_t k = 0; k < size(); ++k) segs.push_back((*this)[k]);
  return segs;
}

void SegList::reserve(const Room& room) {
  records_.reserve(room.segs);
  tags_.reserve(room.segs);
  arcs_.reserve(room.arcs);
  circles_.reserve(room.circles);
  curves_.reserve(room.curves);
}

// The record and the tag must be added together, or later indices would no longer match. For a
// line `at` stays 0 and is not read.
void SegList::push_back(const Seg& s) {
  Record record{s.start, s.end, s.entity, 0};
  std::visit(Overloaded{
                 [](const Geo::Line&) {},
                 [&](const Geo::Arc& a) { record.at = place_in(arcs_, a); },
                 [&](const Geo::Circle& c) { record.at = place_in(circles_, c); },
                 [&](const Geo::Curve& c) { record.at = place_in(curves_, c); },
             },
             s.geo.variant);
  records_.push_back(record);
  tags_.push_back({static_cast<std::uint8_t>(s.geo.variant.index()), s.process});
}

// Returns a newly built segment, so changing it does not change the list. The index is not
// checked. A line takes the default branch and keeps the geometry that Geo starts with.
Seg SegList::operator[](std::size_t k) const {
  const Record& r = records_[k];
  Geo geo;
  switch (tags_[k].kind) {
    case Geo::tag<Geo::Arc>: geo.variant = arcs_[r.at]; break;
    case Geo::tag<Geo::Circle>: geo.variant = circles_[r.at]; break;
    case Geo::tag<Geo::Curve>: geo.variant = curves_[r.at]; break;
    default: break;
  }
  return {std::move(geo), r.entity, r.start, r.end, tags_[k].process};
}

}  // namespace kavrin_inspect
