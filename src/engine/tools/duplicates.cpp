/*
 * Sorts the DXF drawings of a package into groups that show the same part and reports them as
 * JSON. Each file is read and analyzed, then compared with the first member of the groups found so
 * far, by cheap totals and then in full through runner; it joins the first group that agrees or
 * opens a new one. Drawings that cannot be read or have no totals are listed apart. Names are
 * views into the package, which must stay unchanged during the call.
 */
#include "kavrin_engine/tools/duplicates.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "kavrin_compare/compare.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_engine::tools {

namespace {

namespace json = kavrin_model::json;
using kavrin_inspect::Totals;

// A measured drawing; the drawing and its measurement are kept only while it represents a group.
struct Read {
  std::string_view name;
  Totals totals;
  std::optional<kavrin_geom::Drawing> drawing;
  std::optional<kavrin_inspect::Analysis> analysis;
};

bool dxf_name(std::string_view name) {
  // Keeps size() - 4 from wrapping on short names.
  if (name.size() < 4) return false;
  std::string ending(name.substr(name.size() - 4));
  for (char& c : ending) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ending == ".dxf";
}

// Within 1 % of the larger plus 1; a difference that is no number does not disagree.
bool near(double x, double y) {
  // For 100 and 102 the limit is 0.01 * 102 + 1 = 2.02, so they are near; 100 and 103 differ by 3
  // against 2.03 and are not.
  const double difference = std::abs(x - y);
  if (std::isnan(difference)) return true;
  return difference <= 0.01 * kavrin_geom::max_skip_nan(std::abs(x), std::abs(y)) + 1.0;
}

bool cheaply_alike(const Totals& f, const Totals& r) {
  return near(f.cut_length_mm, r.cut_length_mm) && f.pierces == r.pierces &&
         near(f.net_area_mm2, r.net_area_mm2);
}

bool same_part(const Read& f, const Read& r, double tol_mm) {
  // Both sides must still have their drawing and analysis; the loop in duplicates keeps them for
  // the first of each group and for the drawing being placed.
  const auto comparison = kavrin_compare::compare(*f.drawing, *f.analysis, *r.drawing,
                                                  *r.analysis, {tol_mm, 0.01});
  return comparison.verdict == kavrin_compare::verdicts::same ||
         comparison.verdict == kavrin_compare::verdicts::equivalent;
}

json::Value names(const std::vector<std::string_view>& list) {
  json::Array out;
  out.reserve(list.size());
  for (std::string_view name : list) out.push_back(json::Value(std::string(name)));
  return json::Value(std::move(out));
}

// The members bucketed by equal bytes, buckets of two or more, sorted as lists of names.
json::Value same_bytes(const package::Package& package, const std::vector<std::string_view>& members) {
  std::map<std::string_view, std::vector<std::string_view>> buckets;
  // find cannot miss, since the members were taken from this same package.
  for (std::string_view name : members) buckets[package.files().find(name)->second].push_back(name);
  std::vector<std::vector<std::string_view>> kept;
  for (auto& [bytes, bucket] : buckets) {
    if (bucket.size() > 1) kept.push_back(std::move(bucket));
  }
  // The map is ordered by file content; sorting again makes the order follow the names.
  std::sort(kept.begin(), kept.end());
  json::Array out;
  for (const auto& bucket : kept) out.push_back(names(bucket));
  return json::Value(std::move(out));
}

}  // namespace

json::Value duplicates(const package::Package& package, double tol_mm, const Runner& runner) {
  std::vector<std::string_view> unreadable;
  std::vector<std::string_view> unjudged;
  std::uint64_t checked = 0;
  std::vector<Read> reads;  // in name order, as the package holds its files
  for (const auto& [name, bytes] : package.files()) {
    if (!dxf_name(name)) continue;
    auto drawing = kavrin_io_dxf::read(bytes);
    if (!drawing.ok()) {
      unreadable.push_back(name);
      continue;
    }
    // Counts the drawings that could be read, the unjudged ones included.
    ++checked;
    auto analysis = kavrin_inspect::analyze(*drawing, kavrin_inspect::Profile::cut_etch());
    if (!analysis.totals) {
      unjudged.push_back(name);
      continue;
    }
    // Braced initializers run left to right, so the totals are copied before analysis is moved
    // from.
    reads.push_back(Read{name, *analysis.totals, std::move(drawing).value(), std::move(analysis)});
  }

  std::vector<std::vector<std::size_t>> groups;  // positions in reads; the first represents
  for (std::size_t r = 0; r < reads.size(); ++r) {
    std::vector<std::size_t> candidates;  // groups passing the cheap tests, in opening order
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // Only the first member counts, so likeness does not chain: with cut lengths 100, 102 and
      // 104 and all else equal, 102 may join 100, but 104 is off by 4 against a limit of 2.04 and
      // cannot.
      if (cheaply_alike(reads[groups[g][0]].totals, reads[r].totals)) candidates.push_back(g);
    }
    // Elements of vector<bool> share bytes, so calls running at once could not each write their
    // own; chars can be written apart. All calls must be done when runner returns, because agrees
    // is read next.
    std::vector<char> agrees(candidates.size(), 0);
    runner(candidates.size(), [&](std::size_t i) {
      agrees[i] = same_part(reads[groups[candidates[i]][0]], reads[r], tol_mm) ? 1 : 0;
    });
    // The earliest group wins, whatever order the calls finished in.
    const auto first = std::find(agrees.begin(), agrees.end(), 1);
    if (first == agrees.end()) {
      groups.push_back({r});
      continue;
    }
    groups[candidates[static_cast<std::size_t>(first - agrees.begin())]].push_back(r);
    // r is not the first of its group here, so it is never compared again; its name and totals
    // stay for the report.
    reads[r].drawing.reset();
    reads[r].analysis.reset();
  }

  json::Array grouped;
  std::vector<std::string_view> single;
  for (const auto& group : groups) {
    if (group.size() == 1) {
      single.push_back(reads[group[0]].name);
      continue;
    }
    std::vector<std::string_view> members;
    for (std::size_t r : group) members.push_back(reads[r].name);
    // The totals reported are those of the first member; the others may differ within the limits
    // of near.
    const Totals& first = reads[group[0]].totals;
    json::Object object;
    object.insert_or_assign("cut_length_mm", json::to_value(first.cut_length_mm));
    object.insert_or_assign("files", names(members));
    object.insert_or_assign("net_area_mm2", json::to_value(first.net_area_mm2));
    object.insert_or_assign("same_bytes", same_bytes(package, members));
    grouped.push_back(json::Value(std::move(object)));
  }
  json::Object out;
  out.insert_or_assign("checked", json::Value(json::Number::of_unsigned(checked)));
  out.insert_or_assign("groups", json::Value(std::move(grouped)));
  out.insert_or_assign("single", names(single));
  out.insert_or_assign("tol_mm", json::to_value(tol_mm));
  out.insert_or_assign("unjudged", names(unjudged));
  out.insert_or_assign("unreadable", names(unreadable));
  return json::Value(std::move(out));
}

}  // namespace kavrin_engine::tools
