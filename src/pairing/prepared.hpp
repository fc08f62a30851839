#pragma once
// What the likeness reads of one file, computed once per pass instead of once per pair.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_pairing/pair.hpp"

namespace kavrin_pairing {

struct Prepared {
  std::string stem;
  std::vector<std::string> groups;
  std::vector<double> areas;  // empty without fingerprint

  explicit Prepared(const Subject& s)
      : stem(kavrin_pairing::stem(s.name)),
        groups(numbers(stem)),
        areas(s.summary ? areas_descending(*s.summary) : std::vector<double>{}) {}
};

// score of the two subjects with the likeness of their names.
inline Likeness likeness(const Subject& a, const Prepared& pa, const Subject& b,
                         const Prepared& pb) {
  const double name = stem_likeness(pa.stem, pa.groups, pb.stem, pb.groups);
  if (!a.summary || !b.summary) return score(a.summary, b.summary, name);
  return score_sorted(*a.summary, pa.areas, *b.summary, pb.areas, name);
}

}  // namespace kavrin_pairing
