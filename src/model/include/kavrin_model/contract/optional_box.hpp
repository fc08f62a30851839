#pragma once
// An optional Box in the box's own 32 bytes, as a result's millions of changes hold theirs: an
// absent box is marked by a first coordinate that holds one particular signalling NaN, which no
// arithmetic makes (it only ever gives quiet ones) and no reader gives. It reads, writes and
// compares as a std::optional<Box>.

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>

#include "kavrin_model/contract/source_ref.hpp"

namespace kavrin_model::contract {

class OptionalBox {
 public:
  constexpr OptionalBox() noexcept { reset(); }
  constexpr OptionalBox(std::nullopt_t) noexcept { reset(); }       // NOLINT: as std::optional
  constexpr OptionalBox(const Box& box) noexcept : box_(box) {  // NOLINT
    // The mark's NaN in a box, which only a bit pattern made on purpose could put there, is
    // held as the usual one: it is written and compared as every NaN is.
    if (!has_value()) box_[0] = std::numeric_limits<double>::quiet_NaN();
  }
  constexpr OptionalBox(const std::optional<Box>& box) noexcept {  // NOLINT
    if (box) *this = OptionalBox(*box);
    else reset();
  }

  constexpr bool has_value() const {
    return std::bit_cast<std::uint64_t>(box_[0]) != kAbsent;
  }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr const Box& operator*() const { return box_; }
  constexpr Box& operator*() { return box_; }
  constexpr const Box* operator->() const { return &box_; }
  constexpr Box* operator->() { return &box_; }
  constexpr void reset() { box_[0] = std::bit_cast<double>(kAbsent); }

  constexpr operator std::optional<Box>() const {  // NOLINT
    return has_value() ? std::optional<Box>(box_) : std::nullopt;
  }

  using json_as = std::optional<Box>;
  constexpr std::optional<Box> json_form() const { return *this; }

  // As optionals compare: absent ones are equal, present ones equal when their coordinates are.
  friend constexpr bool operator==(const OptionalBox& a, const OptionalBox& b) {
    if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
    return a.box_ == b.box_;
  }

 private:
  // Sign set, exponent all ones, quiet bit clear, a payload of its own.
  static constexpr std::uint64_t kAbsent = 0xFFF4'B0C5'AB5E'0001u;

  Box box_{};
};

}  // namespace kavrin_model::contract
