// Fitting a vector leaves its items, moved where they can only move, in a block of their number.
#include "kavrin_model/fit.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kavrin_model {
namespace {

TEST(Fit, LeavesTheItemsInABlockOfTheirNumber) {
  for (const std::size_t n : {0u, 1u, 17u, 1000u}) {
    std::vector<std::string> items;
    items.reserve(4 * n + 8);
    for (std::size_t i = 0; i < n; ++i) items.push_back(std::string(i % 40, 'x') + std::to_string(i));
    const auto before = items;
    fit(items);
    EXPECT_EQ(items.capacity(), n);
    EXPECT_EQ(items, before);
  }
  std::vector<std::unique_ptr<int>> owned;
  owned.reserve(10);
  owned.push_back(std::make_unique<int>(7));
  const int* held = owned.front().get();
  fit(owned);
  EXPECT_EQ(owned.capacity(), 1u);
  EXPECT_EQ(owned.front().get(), held);
}

}  // namespace
}  // namespace kavrin_model
