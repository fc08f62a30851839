#pragma once
// How alike two delivered files are: a likeness of their names (stems and digit groups), the
// geometric fingerprint of a measured drawing, and the weighted likeness of two fingerprints.
// Pure functions over plain values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin_pairing {

// The last path piece ("/" and "\" separate), without its extension, reduced to its letters and
// digits and lower-cased: "parts/Bracket_A-12 (rev 3).DXF" gives "bracketa12rev3".
std::string stem(std::string_view name);
// The same into `out`, whose storage is reused.
void stem_into(std::string& out, std::string_view name);

// The ASCII digit groups of a stem without leading zeros (a group of zeros becomes the empty
// text), sorted byte-wise: "plate007x12b0040" gives "12", "40", "7".
std::vector<std::string> numbers(std::string_view stem);
// The same into `groups`, whose storage is reused.
void numbers_into(std::vector<std::string>& groups, std::string_view stem);

// 1.0 for equal stems, 0.5 for equal non-empty digit groups, else 0.0.
double name_likeness(std::string_view a, std::string_view b);

// name_likeness of two names given by their stems with their digit groups.
double stem_likeness(std::string_view stem_a, const std::vector<std::string>& groups_a,
                     std::string_view stem_b, const std::vector<std::string>& groups_b);

struct LengthArea {
  double length = 0;  // mm
  double area = 0;    // mm², 0 for an open contour
  bool operator==(const LengthArea&) const = default;
};

// The fingerprint of one measured drawing in millimetres; it always holds a cut contour.
// Plain data: a stored fingerprint can be rebuilt field by field.
struct Summary {
  std::vector<LengthArea> contours;   // cut contours, length descending, then area descending
  std::vector<std::uint32_t> depths;  // entry d: the cut contours of nesting depth d
  LengthArea largest;                 // the entry of `contours` of greatest area, then length
  std::size_t etch_count = 0;
  double etch_length = 0;  // mm
  bool operator==(const Summary&) const = default;
};

// The weighted likeness of two files and its parts, each in [0, 1].
struct Likeness {
  double total = 0;  // weighted sum of the parts, clamped
  double shape = 0;  // cut contour lengths and areas
  double count = 0;  // cut contour counts and depth histograms
  double size = 0;   // the two largest contours
  double name = 0;   // the name likeness given
  double extra = 0;  // etch contours
  bool operator==(const Likeness&) const = default;
};

// When either side has no fingerprint only the names count: total 1.0 for a name likeness of
// 1.0, else 0.0.
Likeness score(const std::optional<Summary>& a, const std::optional<Summary>& b, double name);

// The areas of the cut contours, descending under the total order: what score sorts on every
// call, taken once for a fingerprint scored many times.
std::vector<double> areas_descending(const Summary& s);

// score of two fingerprints whose areas are given in descending order; the same numbers, bit
// for bit. Neither fingerprint needs to hold a cut contour.
Likeness score_sorted(const Summary& a, std::span<const double> areas_a, const Summary& b,
                      std::span<const double> areas_b, double name);

}  // namespace kavrin_pairing
