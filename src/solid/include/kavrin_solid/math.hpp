#pragma once
// Small linear algebra of the solid-model code.

#include <array>

namespace kavrin_solid::math {

struct Principal {
  std::array<double, 3> moments;              // ascending, in the IEEE total order
  std::array<std::array<double, 3>, 3> axes;  // unit rows; the third is first × second
};

// The eigen-decomposition of a symmetric 3×3 matrix (row order) by at most 64 Jacobi rotations.
Principal principal(const std::array<double, 9>& matrix);

}  // namespace kavrin_solid::math
