#pragma once
// Pages prepared for comparison, and the pairing of the pages of two PDF sheets with the quarter
// turn of each page of B that fits best.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kavrin_sheets/ink.hpp"
#include "kavrin_sheets/model.hpp"
#include "kavrin_sheets/text.hpp"
#include "kavrin_sheets/title.hpp"

namespace kavrin_sheets::pages {

// The raster cells of a prepared page, and how much coarser its pairing rasters are.
inline constexpr double kCellMm = 0.5;
inline constexpr std::uint64_t kCoarse = 8;
// Pairing: the least score of a pair, how close a rival may come before the pair is ambiguous,
// the likeness from which two pages count as the same, and the weight of the title block.
inline constexpr double kLeastScore = 0.35;
inline constexpr double kRivalMargin = 0.05;
inline constexpr double kSamePage = 0.999;
inline constexpr double kTitleBonus = 0.15;
inline constexpr double kTextWeight = 0.7;
inline constexpr double kInkWeight = 0.3;

struct Sheet {
  std::vector<text::Line> lines;
  std::optional<std::array<ink::Grid, 4>> grids;  // coarse raster turned by 0 to 3 quarter turns
  std::optional<std::array<ink::InkBits, 4>> bits;  // the same as bits, for the likeness
  title::Title title;
  std::map<std::string, std::uint32_t> line_counts;
  std::array<double, 2> size_mm{};
  PageKind kind = PageKind::Drawn;

  static Sheet of(const Page& page);
};

struct Pair {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  double score = 0;
  std::uint8_t quarter_turns = 0;  // counter-clockwise turns that bring page B onto page A
  bool ambiguous = false;
  bool by_place = false;
  bool operator==(const Pair&) const = default;
};

struct Pairing {
  std::vector<Pair> pairs;  // by b, then a
  std::vector<std::uint64_t> lone_a;
  std::vector<std::uint64_t> lone_b;

  // True when the pairs taken in A's order do not keep B's order.
  bool reordered() const;
};

// A raster turned by k quarter turns counter-clockwise.
ink::Grid turned(const ink::Grid& grid, unsigned k);

// How alike two pages are with B turned by q, 0 to 1.
double alike(const Sheet& a, const Sheet& b, unsigned q);
// At least alike(a, b, q) for every q, without comparing the rasters: the text part as it is,
// the ink and the title block at their best. Cheap enough to pass over pages that cannot pair.
double alike_at_most(const Sheet& a, const Sheet& b);

Pairing pair(const std::vector<Sheet>& a, const std::vector<Sheet>& b);

}  // namespace kavrin_sheets::pages
