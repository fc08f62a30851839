/*
 * Runs assign on a table of small problems and compares the whole result, including the rows left
 * alone. The tie cases pin down which of several equally good assignments is returned, so a change
 * to the comparisons in the search can show up here.
 */
#include "assignment.hpp"

#include <gtest/gtest.h>

namespace kavrin_pairing {
namespace {

using Assigned = std::vector<std::optional<std::size_t>>;

TEST(Assign, Cases) {
  struct Case {
    const char* what;
    std::vector<std::vector<Cost>> rows;
    std::size_t columns;
    Assigned expected;
  };
  // In the second case the pairs of weight 0.8 and 0.6 total 1.4, which beats the single edge of
  // 0.9.
  const Case cases[] = {
      {"the better of two", {{{0, -0.6}, {1, -0.9}}}, 2, {1}},
      {"greatest total, not greatest edge", {{{0, -0.8}}, {{0, -0.9}, {1, -0.6}}}, 2, {0, 1}},
      {"one column, the heavier row", {{{0, -2.0}}, {{0, -3.0}}}, 1, {std::nullopt, 0}},
      {"equal costs: the later row takes the lowest free column",
       {{{0, -1.0}, {1, -1.0}}, {{0, -1.0}, {1, -1.0}}},
       2,
       {0, 1}},
      {"equal costs for one column: the later row takes it, the earlier one's lone column being "
       "the lower",
       {{{0, -1.0}}, {{0, -1.0}}},
       1,
       {std::nullopt, 0}},
      {"no rows", {}, 3, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(assign(c.rows, c.columns), c.expected) << c.what;
}

}  // namespace
}  // namespace kavrin_pairing
