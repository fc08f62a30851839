/*
 * Holds OptionalBox to the behaviour of std::optional<Box>, using the plain optional as the
 * reference throughout. Every box in kBoxes is put into both, and presence, numbers, JSON output
 * and comparison must agree; a second test feeds the same texts to both readers.
 */
#include "kavrin_model/contract/optional_box.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/numbers.hpp"
#include "kavrin_model/json/pretty.hpp"

namespace kavrin_model::contract {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// None, boxes of every sign, one of a NaN and one of the mark's very bits.
const std::vector<std::optional<Box>> kBoxes = {
    std::nullopt,
    Box{0, 0, 5, 5},
    Box{-0.0, -1e300, 1e-300, 2.5},
    Box{kNan, 1, 2, 3},
    Box{std::bit_cast<double>(0xFFF4'B0C5'AB5E'0001u), 1, 2, 3},
};

// The box made of the mark's own bits must still count as present, like any other box.
TEST(OptionalBox, HoldsWritesAndComparesAsTheOptional) {
  EXPECT_FALSE(OptionalBox().has_value());
  for (std::size_t i = 0; i < kBoxes.size(); ++i) {
    const std::optional<Box>& box = kBoxes[i];
    const OptionalBox held(box);
    ASSERT_EQ(held.has_value(), box.has_value()) << i;
    ASSERT_EQ(bool(held), box.has_value()) << i;
    if (box) {
      // The first number may be NaN, which never equals itself, so only its being NaN is compared;
      // the other three are compared by value.
      EXPECT_EQ(std::isnan((*held)[0]), std::isnan((*box)[0])) << i;
      for (std::size_t k = 1; k < 4; ++k) EXPECT_EQ((*held)[k], (*box)[k]) << i;
    }
    EXPECT_EQ(json::to_text(held), json::to_text(box)) << i;
    EXPECT_EQ(json::to_pretty_text(held), json::to_pretty_text(box)) << i;
    EXPECT_EQ(json::to_value(held), json::to_value(box)) << i;
    int numbers = 0;
    json::for_each_f64(held, [&](double) { ++numbers; });
    EXPECT_EQ(numbers, box ? 4 : 0) << i;
    // Every pair is compared, equal indexes included: a box with a NaN differs even from its own
    // copy, and OptionalBox must say so too.
    for (std::size_t j = 0; j < kBoxes.size(); ++j) {
      EXPECT_EQ(OptionalBox(kBoxes[j]) == held, kBoxes[j] == box) << j << " vs " << i;
    }
    OptionalBox changed = held;
    changed.reset();
    EXPECT_EQ(changed, std::nullopt);
    changed = Box{1, 2, 3, 4};
    EXPECT_EQ(changed, (Box{1, 2, 3, 4}));
    // A write through the arrow must reach the stored numbers, so 4 becomes 5 in the converted
    // optional.
    changed->at(3) = 5;
    EXPECT_EQ(std::optional<Box>(changed), (Box{1, 2, 3, 5}));
  }
}

// Accepted or refused, the outcome must be the same for both types, down to the error text and its
// position.
TEST(OptionalBox, ReadAsTheOptional) {
  for (const char* text : {"null", "[0,0,5,5]", "[1.5,-2,3e2,4]", "[1,2,3]", "{}", "true"}) {
    const auto held = json::from_text<OptionalBox>(text);
    const auto box = json::from_text<std::optional<Box>>(text);
    ASSERT_EQ(held.ok(), box.ok()) << text;
    if (box.ok()) EXPECT_EQ(std::optional<Box>(*held), *box) << text;
    else EXPECT_EQ(held.error().display(), box.error().display()) << text;
  }
}

}  // namespace
}  // namespace kavrin_model::contract
