/*
 * Adds the rows one at a time, each by a search over reduced costs that ends at a free column,
 * after which the matches on the path found are shifted. The potentials u and v and the matching p
 * carry over from row to row. With n columns beyond the real ones, a free column is left for each
 * search.
 */
#include "assignment.hpp"

#include <limits>

#include "kavrin_model/result.hpp"

namespace kavrin_pairing {

std::vector<std::optional<std::size_t>> assign(const std::vector<std::vector<Cost>>& rows,
                                               std::size_t columns) {
  constexpr double absent = 1e12;
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::size_t n = rows.size();
  const std::size_t width = columns + n;  // 1-based columns 1 … width, column 0 the start
  std::vector<double> u(n + 1, 0.0);
  std::vector<double> v(width + 1, 0.0);
  std::vector<std::size_t> p(width + 1, 0);
  std::vector<std::size_t> way(width + 1, 0);
  std::vector<double> minv(width + 1);
  std::vector<char> used(width + 1);
  std::vector<double> row_cost(width + 1, absent);  // the costs of row i0, filled on demand

  for (std::size_t i = 1; i <= n; ++i) {
    p[0] = i;
    std::size_t j0 = 0;
    std::fill(minv.begin(), minv.end(), inf);
    std::fill(used.begin(), used.end(), 0);
    do {
      used[j0] = 1;
      const std::size_t i0 = p[j0];
      for (const Cost& c : rows[i0 - 1]) row_cost[c.column + 1] = c.cost;
      row_cost[columns + i0] = 0.0;
      double delta = inf;
      std::size_t j1 = 0;
      for (std::size_t j = 1; j <= width; ++j) {
        if (used[j]) continue;
        const double cur = row_cost[j] - u[i0] - v[j];
        if (cur < minv[j]) {
          minv[j] = cur;
          way[j] = j0;
        }
        // Strict, so of equal minima the lowest column stays.
        if (minv[j] < delta) {
          delta = minv[j];
          j1 = j;
        }
      }
      // Resets just the entries that this row filled, so no pass over the whole width is needed.
      for (const Cost& c : rows[i0 - 1]) row_cost[c.column + 1] = absent;
      row_cost[columns + i0] = absent;
      for (std::size_t j = 0; j <= width; ++j) {
        if (used[j]) {
          // A matched pair gains delta in u and loses it in v, so its reduced cost stays the same.
          u[p[j]] += delta;
          v[j] -= delta;
        } else {
          minv[j] -= delta;
        }
      }
      j0 = j1;
    } while (p[j0] != 0);
    // Shifts the matches back along way. With costs -2 and -3 for a single column, row 2 displaces
    // row 1, which moves to its own zero-cost column.
    do {
      const std::size_t j1 = way[j0];
      p[j0] = p[j1];
      j0 = j1;
    } while (j0 != 0);
  }

  std::vector<std::optional<std::size_t>> assigned(n);
  // Stops before the zero-cost columns, so a row matched there keeps an empty result.
  for (std::size_t j = 1; j <= columns; ++j) {
    if (p[j] == 0) continue;
    bool candidate = false;
    for (const Cost& c : rows[p[j] - 1]) candidate = candidate || c.column + 1 == j;
    if (!candidate) kavrin_model::fatal("an assigned pair is a candidate");
    assigned[p[j] - 1] = j - 1;
  }
  return assigned;
}

}  // namespace kavrin_pairing
