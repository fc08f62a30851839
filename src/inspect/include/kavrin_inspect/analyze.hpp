#pragma once
// The measurement of one flat part drawing for laser cutting.

#include <cstdint>
#include <optional>
#include <vector>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/contour.hpp"
#include "kavrin_inspect/issue.hpp"
#include "kavrin_inspect/profile.hpp"

namespace kavrin_inspect {

struct Totals {
  double net_area_mm2 = 0;       // cut contour areas, holes (odd depth) subtracted
  double bounding_area_mm2 = 0;  // of the box around every cut contour
  double cut_length_mm = 0;
  double raw_cut_length_mm = 0;  // every cut segment, before zero-length lines and duplicates go
  double etch_length_mm = 0;
  std::uint32_t pierces = 0;     // cut contours, open and closed
  bool operator==(const Totals&) const = default;
};

struct Analysis {
  std::optional<Totals> totals;  // only for a drawing clean enough to trust them
  std::vector<Contour> contours;
  std::vector<Issue> issues;     // in finding order
  std::optional<kavrin_geom::DrawingUnit> unit;  // absent when the unit was not known
  bool operator==(const Analysis&) const = default;
};

// Never fails: every problem with the drawing is a finding.
Analysis analyze(const kavrin_geom::Drawing& drawing, const Profile& profile);
// The same analysis, letting the drawing's entities go as soon as its segments are made, so that
// they are not held while its contours are built; the rest of the drawing stays.
Analysis analyze_letting_go(kavrin_geom::Drawing& drawing, const Profile& profile);

}  // namespace kavrin_inspect
