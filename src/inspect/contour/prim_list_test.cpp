// A primitive list gives back every primitive bit for bit in every form it holds them in (one by
// one and side by side), through copies, moves and assignments from one form to another, and
// compares as its primitives do.
#include "kavrin_inspect/prim_list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace kavrin_inspect {
namespace {

// The primitive's tag and the bits of every number it holds.
std::vector<std::uint64_t> bits(const Prim& prim) {
  std::vector<std::uint64_t> out{prim.variant.index()};
  const auto add = [&](double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    out.push_back(b);
  };
  const auto point = [&](Point p) { add(p.x), add(p.y); };
  if (const auto* l = std::get_if<Prim::Line>(&prim.variant)) point(l->a), point(l->b);
  if (const auto* a = std::get_if<Prim::Arc>(&prim.variant)) add(a->r), point(a->a), point(a->mid), point(a->b), point(a->c);
  if (const auto* c = std::get_if<Prim::Circle>(&prim.variant)) add(c->r), point(c->c);
  if (const auto* k = std::get_if<Prim::Curve>(&prim.variant))
    for (const Point p : k->points) point(p);
  return out;
}

void expect_holds(const PrimList& list, const std::vector<Prim>& prims) {
  ASSERT_EQ(list.size(), prims.size());
  EXPECT_EQ(list.empty(), prims.empty());
  std::size_t i = 0;
  Prim spare;
  for (const Prim& p : list) {
    EXPECT_EQ(bits(p), bits(prims[i])) << i;
    EXPECT_EQ(bits(list.read(i, spare)), bits(prims[i])) << i;
    EXPECT_EQ(bits(list[i]), bits(prims[i])) << i;
    ++i;
  }
  EXPECT_EQ(i, prims.size());
  std::vector<Prim> buffer{Prim{Prim::Circle{9, {9, 9}}}};  // what it held before is let go
  const std::span<const Prim> unpacked = list.unpacked(buffer);
  ASSERT_EQ(unpacked.size(), prims.size());
  for (std::size_t k = 0; k < prims.size(); ++k) EXPECT_EQ(bits(unpacked[k]), bits(prims[k])) << k;
  const bool lone = prims.size() == 1 && std::holds_alternative<Prim::Circle>(prims[0].variant);
  ASSERT_EQ(list.lone_circle() != nullptr, lone);
  if (lone) {
    EXPECT_EQ(bits(Prim{*list.lone_circle()}), bits(prims[0]));
  }
}

std::vector<std::vector<Prim>> cases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Prim line{Prim::Line{{0, -0.0}, {3, 4}}};
  const Prim arc{Prim::Arc{2, {2, 0}, {0, 2}, {-2, 0}, {0, 0}}};
  const Prim circle{Prim::Circle{1.5, {-7, 1e300}}};
  const Prim curve{Prim::Curve{{{0, 0}, {1, nan}, {2, 0}}}};
  return {{},
          {circle},
          {line},
          {arc},
          {Prim{Prim::Curve{}}},
          {circle, circle},
          {line, arc},          // entries in place, the block all words
          {line, arc, circle},  // an odd count of entries
          {arc, arc, line, line},
          {line, curve, circle},
          {Prim{Prim::Line{{nan, 1}, {2, 3}}}}};
}

TEST(PrimList, HoldsEveryFormThroughCopiesMovesAndAssignments) {
  const auto lists = cases();
  for (std::size_t i = 0; i < lists.size(); ++i) {
    SCOPED_TRACE(i);
    const PrimList list(lists[i]);
    expect_holds(list, lists[i]);
    PrimList copy = list;
    expect_holds(copy, lists[i]);
    const PrimList moved = std::move(copy);
    expect_holds(moved, lists[i]);
    expect_holds(copy, {});
    for (std::size_t j = 0; j < lists.size(); ++j) {
      SCOPED_TRACE(j);
      PrimList into(lists[j]);
      into = list;
      expect_holds(into, lists[i]);
      PrimList taken(lists[j]);
      taken = PrimList(lists[i]);
      expect_holds(taken, lists[i]);
      PrimList reused(lists[j]);
      reused.assign(lists[i]);
      expect_holds(reused, lists[i]);
    }
  }
}

TEST(PrimList, ComparesAsItsPrimitives) {
  const auto lists = cases();
  for (std::size_t i = 0; i < lists.size(); ++i)
    for (std::size_t j = 0; j < lists.size(); ++j)
      EXPECT_EQ(PrimList(lists[i]) == PrimList(lists[j]), lists[i] == lists[j]) << i << " " << j;
  // A signed zero equals zero, as in the primitive.
  EXPECT_EQ(PrimList({Prim{Prim::Circle{0.0, {1, 2}}}}), PrimList({Prim{Prim::Circle{-0.0, {1, 2}}}}));
}

}  // namespace
}  // namespace kavrin_inspect
