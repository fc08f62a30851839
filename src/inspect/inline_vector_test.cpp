// The inline vector keeps its values through growth out of place, copies and moves, from in place
// and from the heap alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "kavrin_inspect/inline_vector.hpp"

namespace kavrin_inspect {
namespace {

using Values = InlineVector<std::uint64_t, 2>;

Values counted(std::size_t n) {
  Values v;
  for (std::uint64_t k = 0; k < n; ++k) v.push_back(10 + k);
  return v;
}

std::vector<std::uint64_t> expected(std::size_t n) {
  std::vector<std::uint64_t> out(n);
  std::iota(out.begin(), out.end(), 10);
  return out;
}

// Sizes in place, at the first growth and well beyond it.
TEST(InlineVector, KeepsItsValuesThroughCopiesAndMoves) {
  for (const std::size_t n : {0u, 1u, 2u, 3u, 5u, 100u}) {
    SCOPED_TRACE(n);
    Values v = counted(n);
    EXPECT_EQ(v, expected(n));
    EXPECT_EQ(v.in_place(), n <= 2);
    EXPECT_EQ(std::span<const std::uint64_t>(v).size(), n);

    Values copy = v;
    EXPECT_EQ(copy, v);
    if (n > 0) copy.front() = 7;
    EXPECT_EQ(v, expected(n));  // the copy owns its values

    Values moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(copy.in_place());
    copy.push_back(4);  // a moved-from vector is usable
    EXPECT_EQ(copy, std::vector<std::uint64_t>{4});

    // Assignments over values both in place and on the heap.
    for (const std::size_t m : {1u, 3u}) {
      Values target = counted(m);
      target = v;
      EXPECT_EQ(target, v);
      Values other = counted(m);
      other = std::move(target);
      EXPECT_EQ(other, v);
    }
    Values self = counted(n);
    self = static_cast<const Values&>(self);
    EXPECT_EQ(self, expected(n));
  }
}

// A value of the vector itself, pushed when the storage grows, is read before it moves.
TEST(InlineVector, PushesItsOwnValueWhileGrowing) {
  for (const std::size_t n : {2u, 4u, 8u}) {
    Values v = counted(n);
    v.push_back(v.front());
    std::vector<std::uint64_t> want = expected(n);
    want.push_back(10);
    EXPECT_EQ(v, want) << n;
  }
  const Values listed{3, 1, 2};
  EXPECT_EQ(listed, (std::vector<std::uint64_t>{3, 1, 2}));
  EXPECT_FALSE(listed == Values({3, 1}));
}

}  // namespace
}  // namespace kavrin_inspect
