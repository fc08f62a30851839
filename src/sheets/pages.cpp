/*
 * Matches the pages of two documents by likeness. `Sheet::of` prepares for each page its text
 * lines, its title fields and a coarse raster in all four quarter turns. `pair` scores every page
 * of A against every page of B from shared text, ink and drawing number, then accepts pairs
 * greedily from the best score down. Pages left over are paired by place if both sides have
 * equally many, and are listed as lone otherwise.
 */
#include "kavrin_sheets/pages.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kavrin_geom/numeric.hpp"

namespace kavrin_sheets::pages {
namespace {

using kavrin_geom::total_order_less;

// Columns and rows may each differ by up to a third of the larger count: 100 against 67 passes (33
// ≤ 33), 100 against 66 does not.
bool compatible(const ink::Grid& p, const ink::Grid& q) {
  auto near = [](std::uint64_t c1, std::uint64_t c2) {
    const std::uint64_t most = std::max(c1, c2);
    return (c1 > c2 ? c1 - c2 : c2 - c1) <= most / 3;
  };
  return near(p.cols, q.cols) && near(p.rows, q.rows);
}

// The ink likeness of A with B turned by q, when both have rasters of compatible size.
std::optional<double> ink_part(const Sheet& a, const Sheet& b, unsigned q) {
  // `Sheet::of` sets grids and bits together, so testing the grids covers both. A always stays
  // unturned; only B's turn varies.
  if (!a.grids || !b.grids) return std::nullopt;
  const ink::Grid& ga = (*a.grids)[0];
  const ink::Grid& gb = (*b.grids)[q % 4];
  if (!compatible(gb, ga)) return std::nullopt;
  return ink::likeness((*a.bits)[0], (*b.bits)[q % 4]);
}

// The quarter turn of the text's reading direction, by the characters of each line; none
// without text.
std::optional<unsigned> direction(const Sheet& s) {
  std::array<std::uint64_t, 4> buckets{};
  for (const text::Line& l : s.lines) {
    const double q = kavrin_geom::round_half_away(l.angle / 90);
    // The range test comes before the cast, which would be undefined for negative, NaN or huge
    // values; these count as unturned. An angle of 80 gives 1, and 360 gives 4 % 4 = 0.
    const unsigned bucket = q >= 0 && q < 4e18 ? static_cast<unsigned>(static_cast<std::uint64_t>(q) % 4) : 0;
    buckets[bucket] += text::characters(l.text);
  }
  // On a tie the lowest turn wins, as max_element returns the first maximum.
  const auto most = std::max_element(buckets.begin(), buckets.end());
  if (*most == 0) return std::nullopt;
  return static_cast<unsigned>(most - buckets.begin());
}

// +1 for the same drawing number on the same sheet, −1 on another sheet, else 0.
int title_bonus(const Sheet& a, const Sheet& b) {
  using title::Said;
  using title::TitleField;
  const Said na = a.title.said(TitleField::Number), nb = b.title.said(TitleField::Number);
  // The number must be stated exactly once on both pages, as far as `Said` reports it as One;
  // anything else neither helps nor harms the score.
  if (na.kind != Said::Kind::One || nb.kind != Said::Kind::One ||
      !title::same_but_ascii_case(na.first->value, nb.first->value))
    return 0;
  const Said sa = a.title.said(TitleField::Sheet), sb = b.title.said(TitleField::Sheet);
  if (sa.kind != Said::Kind::One || sb.kind != Said::Kind::One) return 0;
  const auto pa = title::sheet_number(sa.first->value), pb = title::sheet_number(sb.first->value);
  if (!pa || !pb) return 0;
  return pa->sheet == pb->sheet ? 1 : -1;
}

// The text part of the likeness of two drawn pages: the lines both hold against the lines
// either holds; none when a page is not drawn or neither has a line.
std::optional<double> text_part(const Sheet& a, const Sheet& b) {
  if (a.kind != PageKind::Drawn || b.kind != PageKind::Drawn) return std::nullopt;
  // m counts the lines of both pages, t the shared ones with their repeats. If A holds a line
  // twice and B holds it once, t = 1 and m = 3, so the share is 1 / (3 − 1) = 0.5.
  std::uint64_t m = 0, t = 0;
  // Both maps are ordered by text: one pass over the two finds the lines they share.
  auto p = a.line_counts.begin(), q = b.line_counts.begin();
  for (const auto& line : a.line_counts) m += line.second;
  for (const auto& line : b.line_counts) m += line.second;
  while (p != a.line_counts.end() && q != b.line_counts.end()) {
    const int order = p->first.compare(q->first);
    if (order == 0) t += std::min(p->second, q->second);
    if (order <= 0) ++p;
    if (order >= 0) ++q;
  }
  if (m == 0) return std::nullopt;
  return kTextWeight * (static_cast<double>(t) / static_cast<double>(m - t));
}

// The likeness of two pages whose rasters are `ink` alike.
double alike_by(const Sheet& a, const Sheet& b, std::optional<double> ink) {
  // Ink counts in full when there is no text part, but only by kInkWeight beside one. If the ink
  // is missing, the text part is not scaled up to make good for it. The clamp comes last, as the
  // title bonus can push the sum past either end.
  double score = ink.value_or(0);
  if (const auto text = text_part(a, b)) {
    score = *text;
    if (ink) score += kInkWeight * *ink;
  }
  score += kTitleBonus * title_bonus(a, b);
  return std::clamp(score, 0.0, 1.0);
}

}  // namespace

Sheet Sheet::of(const Page& page) {
  Sheet s;
  s.lines = text::lines(page.texts);
  for (const text::Line& l : s.lines) ++s.line_counts[l.text];
  if (auto grid = ink::Grid::of_page(page, kCellMm)) {
    // Specks are removed before coarsening, while they are still separate from the drawing's
    // lines.
    if (page.kind == PageKind::Scan) *grid = ink::Grid::despeckled(*grid);
    const ink::Grid coarse = ink::Grid::coarse(*grid, kCoarse);
    // All four turns are kept, so that `pair` need not turn a raster again for each page it
    // compares.
    s.grids = std::array<ink::Grid, 4>{coarse, turned(coarse, 1), turned(coarse, 2), turned(coarse, 3)};
    const auto& g = *s.grids;
    s.bits = std::array<ink::InkBits, 4>{ink::InkBits::of(g[0]), ink::InkBits::of(g[1]),
                                         ink::InkBits::of(g[2]), ink::InkBits::of(g[3])};
  }
  s.title = title::read(s.lines);
  s.size_mm = {page.width, page.height};
  s.kind = page.kind;
  return s;
}

// Each step is a quarter turn counter-clockwise with rows counted from the bottom: in a grid of 3
// columns and 2 rows, (2, 0) goes to (1, 2). Columns and rows swap each time, and k counts modulo
// 4.
ink::Grid turned(const ink::Grid& grid, unsigned k) {
  ink::Grid out = grid;
  for (unsigned n = 0; n < k % 4; ++n) {
    ink::Grid next;
    next.cols = out.rows;
    next.rows = out.cols;
    next.cell_mm = out.cell_mm;
    next.cells.resize(out.cells.size());
    for (std::uint64_t y = 0; y < out.rows; ++y)
      for (std::uint64_t x = 0; x < out.cols; ++x)
        next.cells[static_cast<std::size_t>(x * next.cols + (out.rows - 1 - y))] =
            out.cells[static_cast<std::size_t>(y * out.cols + x)];
    out = std::move(next);
  }
  return out;
}

double alike(const Sheet& a, const Sheet& b, unsigned q) { return alike_by(a, b, ink_part(a, b, q)); }

// An upper bound for `alike` at any turn that reads no raster. It assumes full ink likeness and
// the title bonus, so pages without a shared line get just the two weights; without a text part
// the ink alone could reach 1.
double alike_at_most(const Sheet& a, const Sheet& b) {
  // The likeness of two rasters is at most 1; the sums are taken in alike's order.
  const auto text = text_part(a, b);
  if (!text) return 1;
  return std::clamp(*text + kInkWeight + kTitleBonus, 0.0, 1.0);
}

Pairing pair(const std::vector<Sheet>& a, const std::vector<Sheet>& b) {
  const std::size_t n = a.size(), m = b.size();
  // Both tables are row-major: the pair (i, j) sits at i * m + j, and the sort and the selection
  // below recover i and j by / m and % m.
  std::vector<double> score(n * m);
  std::vector<std::uint8_t> turn(n * m);
  std::vector<std::optional<unsigned>> dir_a(n), dir_b(m);
  for (std::size_t i = 0; i < n; ++i) dir_a[i] = direction(a[i]);
  for (std::size_t j = 0; j < m; ++j) dir_b[j] = direction(b[j]);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      std::array<std::optional<double>, 4> likeness;
      double best = -1;
      for (unsigned t = 0; t < 4; ++t) {
        likeness[t] = ink_part(a[i], b[j], t);
        if (likeness[t] && !std::isnan(*likeness[t])) best = std::max(best, *likeness[t]);
      }
      // A symmetric or sparse drawing can look the same in several turns. Text then decides, but
      // only among turns the ink finds equally good, or when there is no ink to compare. If A
      // reads at 0 and B at 1, B needs (0 + 4 − 1) % 4 = 3 more turns.
      std::vector<unsigned> tied;
      for (unsigned t = 0; t < 4; ++t)
        if (likeness[t] && *likeness[t] >= best - 1e-9) tied.push_back(t);
      unsigned turn_of = tied.empty() ? 0 : tied[0];
      if (dir_a[i] && dir_b[j]) {
        const unsigned by_text = (*dir_a[i] + 4 - *dir_b[j]) % 4;
        if (tied.empty() || std::find(tied.begin(), tied.end(), by_text) != tied.end())
          turn_of = by_text;
      }
      score[i * m + j] = alike_by(a[i], b[j], likeness[turn_of]);
      turn[i * m + j] = static_cast<std::uint8_t>(turn_of);
    }
  }

  std::vector<std::size_t> candidates(n * m);
  std::iota(candidates.begin(), candidates.end(), std::size_t{0});
  // Equal scores go to the pages closest in position, then to the lower indices. No two candidates
  // compare equal, so the result does not depend on the sort being stable.
  std::sort(candidates.begin(), candidates.end(), [&](std::size_t p, std::size_t q) {
    if (total_order_less(score[q], score[p])) return true;
    if (total_order_less(score[p], score[q])) return false;
    const std::size_t ip = p / m, jp = p % m, iq = q / m, jq = q % m;
    const std::size_t dp = ip > jp ? ip - jp : jp - ip, dq = iq > jq ? iq - jq : jq - iq;
    if (dp != dq) return dp < dq;
    if (ip != iq) return ip < iq;
    return jp < jq;
  });

  Pairing out;
  std::vector<bool> taken_a(n), taken_b(m);
  for (std::size_t c : candidates) {
    const std::size_t i = c / m, j = c % m;
    // The negated comparison also turns down a NaN score.
    if (taken_a[i] || !(score[c] >= kLeastScore) || taken_b[j]) continue;
    taken_a[i] = taken_b[j] = true;
    // A pair is ambiguous if either of its pages scores nearly as well with a different partner,
    // even one already taken. A rival that is itself practically the same page as the chosen
    // partner does not count, so duplicates raise no doubt.
    const double rival = score[c] - kRivalMargin;
    bool ambiguous = false;
    for (std::size_t k = 0; k < m && !ambiguous; ++k)
      ambiguous = k != j && score[i * m + k] >= rival && alike(b[j], b[k], 0) < kSamePage;
    for (std::size_t k = 0; k < n && !ambiguous; ++k)
      ambiguous = k != i && score[k * m + j] >= rival && alike(a[i], a[k], 0) < kSamePage;
    out.pairs.push_back(Pair{i, j, score[c], turn[c], ambiguous, false});
  }
  std::vector<std::uint64_t> left_a, left_b;
  for (std::size_t i = 0; i < n; ++i)
    if (!taken_a[i]) left_a.push_back(i);
  for (std::size_t j = 0; j < m; ++j)
    if (!taken_b[j]) left_b.push_back(j);
  // Both lists ascend, so the k-th page left in A meets the k-th left in B whatever their score: 1
  // and 3 against 0 and 2 give (1, 0) and (3, 2). With unequal counts a place says nothing, and no
  // such pairs are made.
  if (left_a.size() == left_b.size()) {
    for (std::size_t k = 0; k < left_a.size(); ++k) {
      const auto c = static_cast<std::size_t>(left_a[k] * m + left_b[k]);
      out.pairs.push_back(Pair{left_a[k], left_b[k], score[c], turn[c], false, true});
    }
  } else {
    out.lone_a = std::move(left_a);
    out.lone_b = std::move(left_b);
  }
  std::sort(out.pairs.begin(), out.pairs.end(),
            [](const Pair& p, const Pair& q) { return p.b != q.b ? p.b < q.b : p.a < q.a; });
  return out;
}

// Sorts a copy by A's page and looks for a step back in B: (0, 1) and (1, 0) are reordered, while
// gaps left by lone pages are not.
bool Pairing::reordered() const {
  std::vector<Pair> by_a = pairs;
  std::stable_sort(by_a.begin(), by_a.end(), [](const Pair& p, const Pair& q) { return p.a < q.a; });
  for (std::size_t k = 1; k < by_a.size(); ++k)
    if (by_a[k].b < by_a[k - 1].b) return true;
  return false;
}

}  // namespace kavrin_sheets::pages
