#pragma once
// The contour differences of two drawings once B lies in A's frame: contours that changed their
// layer or process, holes that changed, appeared or disappeared, a changed outline, and every
// other contour that changed, appeared or disappeared. A difference names its contours by number
// and holds only what the comparison measured: what a contour is (its layer, box, length) is read
// from the contour, so that a drawing's millions of differences stay small.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "kavrin_compare/registration.hpp"
#include "kavrin_inspect/contour.hpp"

namespace kavrin_compare {

using kavrin_inspect::Box;
using kavrin_inspect::Process;

enum class Axis : std::uint8_t { X, Y };

// The alternatives in their sorting order.
namespace kind {
struct OutlineExtent {
  double a = 0;  // A's width (axis x) or height (axis y)
  double b = 0;
  Axis axis = Axis::X;
  bool operator==(const OutlineExtent&) const = default;
};
struct Local {
  std::optional<double> distance;  // symmetric distance of the two contours, when both exist
  bool operator==(const Local&) const = default;
};
struct CircleDiameter {
  Point centre;  // A's
  double a = 0;
  double b = 0;
  bool operator==(const CircleDiameter&) const = default;
};
struct CircleCentre {
  Point a;
  Point b;  // in A's frame
  double radius = 0;  // A's
  bool operator==(const CircleCentre&) const = default;
};
struct CircleRemoved {
  Point centre;
  double radius = 0;
  bool operator==(const CircleRemoved&) const = default;
};
struct CircleAdded {
  Point centre;  // in A's frame
  double radius = 0;
  bool operator==(const CircleAdded&) const = default;
};
struct ProcessLayer {  // the contours' layers differ, or their processes
  Box region;  // of A's contour
  Process process_a = Process::Cut;
  Process process_b = Process::Cut;
  bool operator==(const ProcessLayer&) const = default;
};
}  // namespace kind

using DifferenceKind = std::variant<kind::OutlineExtent, kind::Local, kind::CircleDiameter, kind::CircleCentre,
                                    kind::CircleRemoved, kind::CircleAdded, kind::ProcessLayer>;

// The number of a contour of its side, or none, in 4 bytes: the largest number stands for none
// (2^32 contours would take hundreds of gigabytes). Reads and orders like an optional number,
// none first.
class ContourNumber {
 public:
  ContourNumber() = default;
  ContourNumber(std::nullopt_t) {}
  ContourNumber(std::uint32_t number) : number_(number) {}

  bool has_value() const { return number_ != none; }
  explicit operator bool() const { return has_value(); }
  std::uint32_t operator*() const { return number_; }
  template <class T>
  operator std::optional<T>() const {
    return has_value() ? std::optional<T>(number_) : std::nullopt;
  }

  bool operator==(const ContourNumber&) const = default;
  // Through the number one past it: none becomes 0, below every number.
  auto operator<=>(const ContourNumber& other) const {
    return std::uint32_t(number_ + 1) <=> std::uint32_t(other.number_ + 1);
  }

 private:
  static constexpr std::uint32_t none = 0xffffffffu;
  std::uint32_t number_ = none;
};

struct Difference {
  ContourNumber a;  // A's contour; absent when it exists only in B
  ContourNumber b;  // B's contour; absent when it exists only in A
  DifferenceKind kind;
  bool minor = false;  // within the notice tolerance
  bool operator==(const Difference&) const = default;
};

struct Paired {
  std::vector<Difference> differences;  // by kind, then A's contour, then B's
  double residual = 0;  // the largest distance of a matched contour pair
  bool exact = true;    // every pair matched primitive by primitive
  bool operator==(const Paired&) const = default;
};

// b_moved holds B's primitives in A's frame (one list per B contour); of B's contours only the
// closed flag, process, depth and layer are read. With a scale factor, holes of A scaled by it
// pair with B's first.
// A registrar over exactly these b_moved lists (the same bits) and tolerance lends its matcher.
Paired differences(std::span<const Contour> a, std::span<const Contour> b, PrimLists b_moved,
                   std::optional<double> scale, double tolerance, double notice,
                   const Registrar* over_b_moved = nullptr);
// Whether `differences` would list any, found with the passes stopping at the first.
bool any_differences(std::span<const Contour> a, std::span<const Contour> b, PrimLists b_moved,
                     std::optional<double> scale, double tolerance, double notice,
                     const Registrar* over_b_moved = nullptr);

}  // namespace kavrin_compare
