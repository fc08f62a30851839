#pragma once
// A contour: a closed outline or an open path that a laser cuts or etches.

#include <cstdint>
#include <string>
#include <vector>

#include "kavrin_inspect/inline_vector.hpp"
#include "kavrin_inspect/issue.hpp"
#include "kavrin_inspect/layer_name.hpp"
#include "kavrin_inspect/prim_list.hpp"
#include "kavrin_inspect/profile.hpp"

namespace kavrin_inspect {

struct Contour {
  // Of every segment, ascending, repeats kept; never empty.
  EntityIndices entities;
  LayerName layer;                      // of the first of them
  // In travel order for a chain, else one per segment; the small members after it lie in its
  // padding.
  [[no_unique_address]] PrimList prims;
  bool closed = false;
  Process process = Process::Cut;
  std::uint32_t depth = 0;  // closed cut contours around it; odd for a hole
  double area = 0;          // enclosed, never negative; 0 when open
  double length = 0;        // of its segments, before primitives merge
  Box bbox;
  bool operator==(const Contour&) const = default;
};

}  // namespace kavrin_inspect
