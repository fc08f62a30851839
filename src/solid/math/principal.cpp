/*
 * Finds the principal moments and axes of a symmetric 3×3 matrix by Jacobi rotations. Each pass
 * clears the largest off-diagonal entry and applies the same rotation to v, whose columns end as
 * the axes. A sort by diagonal value then pairs moments with columns, smallest first.
 */
#include <algorithm>
#include <cmath>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_solid/math.hpp"

namespace kavrin_solid::math {

Principal principal(const std::array<double, 9>& matrix) {
  double a[3][3];
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = matrix[static_cast<std::size_t>(3 * i + j)];
  }
  for (int rotation = 0; rotation < 64; ++rotation) {
    const double m = kavrin_geom::max_skip_nan(
        kavrin_geom::max_skip_nan(std::abs(a[0][1]), std::abs(a[0][2])), std::abs(a[1][2]));
    // The bound is relative to the diagonal, so the scale of the matrix does not matter. A zero
    // matrix stops here at once and keeps the identity axes.
    if (m <= 1e-15 * (std::abs(a[0][0]) + std::abs(a[1][1]) + std::abs(a[2][2]))) break;
    int p = 0, q = 1;
    if (std::abs(a[1][2]) > std::max(std::abs(a[0][1]), std::abs(a[0][2]))) {
      p = 1, q = 2;
    } else if (std::abs(a[0][2]) > std::abs(a[0][1])) {
      p = 0, q = 2;
    }
    const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
    // The smaller root of t² + 2θt − 1 = 0, which keeps the rotation within 45°. For the block [2
    // 1; 1 2], θ is 0 and t is 1, and the diagonal becomes 1 and 3.
    const double t = theta == 0 ? 1
                                : std::copysign(1.0, theta) / (std::abs(theta) + std::sqrt(theta * theta + 1));
    const double c = 1 / std::sqrt(t * t + 1);
    const double s = t * c;
    for (int i = 0; i < 3; ++i) {
      const double ip = a[i][p], iq = a[i][q];
      a[i][p] = c * ip - s * iq;
      a[i][q] = s * ip + c * iq;
    }
    // Works on the columns already rotated above; both passes together keep the matrix symmetric.
    for (int j = 0; j < 3; ++j) {
      const double pj = a[p][j], qj = a[q][j];
      a[p][j] = c * pj - s * qj;
      a[q][j] = s * pj + c * qj;
    }
    for (int i = 0; i < 3; ++i) {
      const double ip = v[i][p], iq = v[i][q];
      v[i][p] = c * ip - s * iq;
      v[i][q] = s * ip + c * iq;
    }
  }
  int order[3] = {0, 1, 2};
  // A total order keeps the sort well defined even when a diagonal entry is NaN.
  std::stable_sort(order, order + 3, [&](int x, int y) {
    return kavrin_geom::total_order_less(a[x][x], a[y][y]);
  });
  Principal out{};
  for (int k = 0; k < 3; ++k) out.moments[static_cast<std::size_t>(k)] = a[order[k]][order[k]];
  for (int k = 0; k < 2; ++k) {
    std::array<double, 3> axis = {v[0][order[k]], v[1][order[k]], v[2][order[k]]};
    const double squared = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
    if (squared > 0) {
      const double length = std::sqrt(squared);
      for (double& c : axis) c /= length;
    }
    out.axes[static_cast<std::size_t>(k)] = axis;
  }
  const auto& x = out.axes[0];
  const auto& y = out.axes[1];
  // Taken as a cross product rather than from v, so the three axes form a right-handed frame
  // whatever signs the rotations left.
  out.axes[2] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
  return out;
}

}  // namespace kavrin_solid::math
