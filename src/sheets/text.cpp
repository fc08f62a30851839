#include "kavrin_sheets/text.hpp"

#include "text_lines.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "kavrin_geom/angle.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_sheets::text {
namespace {

using kavrin_geom::max_skip_nan;
using kavrin_geom::min_skip_nan;
using kavrin_geom::total_order_less;

constexpr std::string_view kDiameter = "\xC3\x98";  // Ø

// Three-way comparison by the IEEE total order.
int order(double a, double b) {
  return total_order_less(a, b) ? -1 : total_order_less(b, a) ? 1 : 0;
}

struct Item {
  const Text* text;
  double along, across;
};

// An open line as the search sees it; its text and box are kept apart, in the lines made.
struct Open {
  double size, angle;  // of the line's first item
  double end;
  double across;
};

// Cosine and sine of an angle in degrees; exactly those of the library at 0, without calling it.
struct Turn {
  double c, s;
};
Turn turn_of(double degrees) {
  const double a = degrees * kavrin_geom::radians_per_degree;
  if (a == 0) return {1, a};
  return {std::cos(a), std::sin(a)};
}

// Whether an item may join an open line, with the gap and the larger size it would join at.
struct Fit {
  bool ok;
  double gap, v;
};
Fit fits(const Open& o, const Text& t, const Item& item) {
  const double v = std::max(o.size, t.size);
  const double gap = item.along - o.end;
  const bool ok = angle_apart(o.angle, t.angle) < kAngleDegrees &&
                  std::fabs(o.across - item.across) <= kAcross * v &&
                  std::min(o.size, t.size) >= kLeastSize * v && gap >= -kGapBefore * v &&
                  gap <= kGapAfter * v;
  return {ok, gap, v};
}

// The open line an item joins: the latest opened that fits.
std::optional<std::size_t> find_by_scan(const std::vector<Open>& open, const Text& t, const Item& item) {
  for (std::size_t k = open.size(); k-- > 0;)
    if (fits(open[k], t, item).ok) return k;
  return std::nullopt;
}

// std::partition_point, searched from the end in growing steps: quick when the point lies near it.
template <class It, class Pred>
It partition_point_near_end(It first, It last, Pred pred) {
  std::ptrdiff_t step = 1;
  while (last != first) {
    const It probe = last - std::min(step, last - first);
    if (pred(*probe)) return std::partition_point(probe + 1, last, pred);
    last = probe;
    step *= 2;
  }
  return first;
}

// The same answer from the order lines are opened in: by angle, and within one angle by
// across-coordinate descending (the order of the items). A line that fits lies within
// kAcross / kLeastSize of the item's size across, so each run of one angle is searched only in
// that window, latest first, and only runs of a near angle are searched.
struct OpenIndex {
  struct Run {
    double angle;
    std::size_t first;
  };
  std::vector<Run> runs;
  bool plain_angles = true;  // every angle within 0..360, so near ones are neighbours

  void opened(const std::vector<Open>& open) {
    const double angle = open.back().angle;
    if (runs.empty() || order(runs.back().angle, angle) != 0) runs.push_back({angle, open.size() - 1});
  }

  std::optional<std::size_t> in_run(const std::vector<Open>& open, std::size_t r, const Text& t,
                                    const Item& item) const {
    const std::size_t first = runs[r].first;
    const std::size_t end = r + 1 < runs.size() ? runs[r + 1].first : open.size();
    const double c = item.across;
    const double w = kAcross * t.size / kLeastSize * (1 + 1e-6) + std::fabs(c) * 1e-12;
    const auto begin = open.begin() + static_cast<std::ptrdiff_t>(first);
    const auto stop = open.begin() + static_cast<std::ptrdiff_t>(end);
    // Across runs from high to low: the window is [c − w, c + w], and for an item of the run's
    // own angle it lies at the run's end (the items come in the same order).
    const auto lo = partition_point_near_end(begin, stop, [&](const Open& o) { return total_order_less(c + w, o.across); });
    const auto hi = partition_point_near_end(lo, stop, [&](const Open& o) { return !total_order_less(o.across, c - w); });
    for (auto k = hi; k != lo;) {
      --k;
      if (fits(*k, t, item).ok) return static_cast<std::size_t>(k - open.begin());
    }
    return std::nullopt;
  }

  std::optional<std::size_t> find(const std::vector<Open>& open, const Text& t, const Item& item) const {
    if (!(t.size > 0) || !std::isfinite(t.size) || std::isnan(item.across)) return find_by_scan(open, t, item);
    const auto near = [&](std::size_t r) { return angle_apart(runs[r].angle, t.angle) < kAngleDegrees; };
    std::size_t r = runs.size();
    while (r-- > 0) {
      if (plain_angles && runs[r].angle <= t.angle - 2 * kAngleDegrees) break;
      if (!near(r)) continue;
      if (auto k = in_run(open, r, t, item)) return k;
    }
    if (!plain_angles || r == static_cast<std::size_t>(-1)) return std::nullopt;
    // Across 360: the runs of angles just above 0, opened first.
    std::size_t wrap = 0;
    while (wrap <= r && runs[wrap].angle < t.angle - 360 + 2 * kAngleDegrees) ++wrap;
    while (wrap-- > 0)
      if (near(wrap))
        if (auto k = in_run(open, wrap, t, item)) return k;
    return std::nullopt;
  }
};

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    const auto c = kavrin_text::read_utf8(text.substr(i));
    if (kavrin_text::is_white_space(c.code_point)) {
      if (i > start) out.push_back(text.substr(start, i - start));
      start = i + c.length;
    }
    i += c.length;
  }
  if (i > start) out.push_back(text.substr(start, i - start));
  return out;
}

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool fit_class(std::string_view t, std::string_view line) {
  std::size_t letters = 0;
  while (letters < t.size() && letters < 2 && ascii_letter(t[letters])) ++letters;
  if (letters == 0) return false;
  const std::string_view digits = t.substr(letters);
  if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), ascii_digit))
    return false;
  const int value = digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + digits[1] - '0';
  if (value < 1 || value > 18) return false;
  return contains(line, kDiameter) || (t[0] != 'A' && t[0] != 'M' && t[0] != 'R');
}

bool thread(std::string_view t, std::string_view line) {
  if (!t.starts_with('M')) return false;
  std::string_view part = t.substr(1);
  std::size_t cut = part.size();
  for (std::string_view by : {"x", "X", "\xC3\x97"}) cut = std::min(cut, part.find(by));
  part = part.substr(0, cut);
  return !part.empty() && ascii_digit(part[0]) &&
         std::all_of(part.begin(), part.end(),
                     [](char c) { return ascii_digit(c) || c == '.' || c == ','; }) &&
         !contains(line, kDiameter);
}

bool dimension(std::string_view t) {
  while (!t.empty() && (t.front() == 'R' || t.front() == 'r' || t.front() == '(')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ')' || t.back() == ',' || t.back() == ';')) t.remove_suffix(1);
  bool any = false;
  while (true) {
    std::size_t cut = t.size(), width = 0;
    for (std::string_view by : {"x", "X", "\xC3\x97"}) {
      const std::size_t at = t.find(by);
      if (at < cut) cut = at, width = by.size();
    }
    const std::string_view piece = t.substr(0, cut);
    if (!piece.empty()) {
      if (!number(piece)) return false;
      any = true;
    }
    if (cut == t.size()) return any;
    t.remove_prefix(cut + width);
  }
}

Statement kind_of(std::string_view t, std::string_view p, std::string_view line) {
  if (contains(t, "\xC2\xB1") || p.ends_with("\xC2\xB1")) return Statement::Tolerance;
  if ((t.starts_with('+') || t.starts_with('-')) && number(t)) return Statement::Tolerance;
  if (!t.starts_with('+') && !t.starts_with('-') && thread(t, line)) return Statement::Thread;
  if (fit_class(t, line)) return Statement::Fit;
  if (p == "Ra" || p == "Rz" || p == "Rt" || t == "Ra" || t == "Rz" || t == "Rt")
    return Statement::Surface;
  if (t.starts_with(kDiameter) || (p == kDiameter && number(t))) return Statement::Diameter;
  if (dimension(t)) return Statement::Dimension;
  return Statement::Note;
}

// The smallest kind among the tokens of `a` that `b` lacks, or none.
std::optional<Statement> one_side(std::string_view a, std::string_view b) {
  std::unordered_map<std::string_view, std::size_t> pool;
  for (std::string_view t : tokens(b)) ++pool[t];
  std::optional<Statement> best;
  std::string_view previous;
  for (std::string_view t : tokens(a)) {
    auto found = pool.find(t);
    if (found != pool.end() && found->second > 0) {
      --found->second;
    } else {
      const Statement k = kind_of(t, previous, a);
      if (!best || k < *best) best = k;
    }
    previous = t;
  }
  return best;
}

}  // namespace

std::string without_controls(std::string_view text, std::size_t most) {
  std::string out;
  std::size_t kept = 0;
  while (!text.empty() && kept < most) {
    const auto c = kavrin_text::read_utf8(text);
    const std::string_view bytes = text.substr(0, c.length);
    text.remove_prefix(c.length);
    if (c.code_point <= 0x1F || (c.code_point >= 0x7F && c.code_point <= 0x9F)) continue;
    out += bytes;
    ++kept;
  }
  return out;
}

std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

double angle_apart(double a, double b) {
  const double apart = std::fabs(a - b);
  const double d = apart < 360 ? apart : std::fmod(apart, 360.0);  // fmod would give `apart`
  return std::min(d, 360.0 - d);
}

std::string plain(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending = false;
  while (!text.empty()) {
    const auto c = kavrin_text::read_utf8(text);
    const std::string_view bytes = text.substr(0, c.length);
    text.remove_prefix(c.length);
    if (kavrin_text::is_white_space(c.code_point)) {
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    switch (c.code_point) {
      case 0x2010: case 0x2011: case 0x2013: case 0x2212: out += '-'; break;
      case 0x00F8: case 0x2205: case 0x2300: out += kDiameter; break;
      default: out += bytes;
    }
  }
  return out;
}

bool number(std::string_view t) {
  while (true) {
    if (t.ends_with('"') || t.ends_with('\'')) t.remove_suffix(1);
    else if (t.ends_with("\xC2\xB0")) t.remove_suffix(2);
    else break;
  }
  while (t.ends_with("mm")) t.remove_suffix(2);
  if (t.starts_with('+') || t.starts_with('-')) t.remove_prefix(1);
  return std::any_of(t.begin(), t.end(), ascii_digit) &&
         std::all_of(t.begin(), t.end(), [](char c) { return ascii_digit(c) || c == '.' || c == ','; });
}

Statement changed(std::string_view a, std::string_view b) {
  const auto from_a = one_side(a, b);
  const auto from_b = one_side(b, a);
  if (!from_a && !from_b) return Statement::Note;
  if (!from_a) return *from_b;
  if (!from_b) return *from_a;
  return std::min(*from_a, *from_b);
}

std::vector<Line> lines(const std::vector<Text>& texts) { return join_lines(texts, false); }

std::vector<Line> join_lines(const std::vector<Text>& texts, bool scan_all) {
  const auto item_of = [](const Text& t, const Turn& r) {
    return Item{&t, t.x * r.c + t.y * r.s, t.y * r.c - t.x * r.s};
  };
  const auto item_before = [](const Item& p, const Item& q) {
    if (int o = order(p.text->angle, q.text->angle)) return o < 0;
    if (int o = order(q.across, p.across)) return o < 0;
    return total_order_less(p.along, q.along);
  };
  OpenIndex index;
  std::vector<Open> open;  // open[k] is the search's view of made[k]
  std::vector<Line> made;
  std::vector<bool> joined_pieces;
  open.reserve(texts.size());
  made.reserve(texts.size());
  joined_pieces.reserve(texts.size());
  // Whether the lines come out in their final order as they are opened; lines at one place are
  // told apart by their texts, which are known only at the end.
  bool in_order = true, tied = false;
  const auto take = [&](const Item& item, const Turn& r) {
    const Text& t = *item.text;
    std::string piece = plain(t.text);
    if (piece.empty()) return;
    const double c = r.c, s = r.s;
    const double w = t.width, h = t.size;
    const double xs[4] = {t.x, t.x + w * c, t.x - h * s, t.x + w * c - h * s};
    const double ys[4] = {t.y, t.y + w * s, t.y + h * c, t.y + w * s + h * c};
    Box box{xs[0], ys[0], xs[0], ys[0]};
    for (int k = 1; k < 4; ++k) {
      box[0] = min_skip_nan(box[0], xs[k]);
      box[1] = min_skip_nan(box[1], ys[k]);
      box[2] = max_skip_nan(box[2], xs[k]);
      box[3] = max_skip_nan(box[3], ys[k]);
    }
    const double end = item.along + w;

    const auto at = scan_all ? find_by_scan(open, t, item) : index.find(open, t, item);
    if (at) {
      Open& joined = open[*at];
      Line& line = made[*at];
      const Fit f = fits(joined, t, item);
      if (f.gap > kSpace * f.v) line.text += ' ';
      line.text += piece;
      joined_pieces[*at] = true;
      Box& b = line.box;
      b = {min_skip_nan(b[0], box[0]), min_skip_nan(b[1], box[1]), max_skip_nan(b[2], box[2]),
           max_skip_nan(b[3], box[3])};
      if (!std::isnan(end)) joined.end = max_skip_nan(joined.end, end);
    } else {
      if (!made.empty() && in_order) {
        const Line& before = made.back();
        int o = order(t.y, before.y);          // below the last line: in order
        if (o == 0) o = order(before.x, t.x);  // on its baseline: right of it
        if (o == 0) tied = true;
        else in_order = o < 0;
      }
      made.push_back(Line{std::move(piece), t.x, t.y, t.size, t.angle, box});
      joined_pieces.push_back(false);
      open.push_back(Open{t.size, t.angle, end, item.across});
      index.opened(open);
    }
  };
  // Texts often come in the order lines are made in, with every angle within 0..360: lines are
  // then made straight from them. At the first that does not, what was made is dropped and the
  // texts are sorted first.
  bool in_item_order = true;
  Item last{};
  for (const Text& t : texts) {
    const Turn r = turn_of(t.angle);
    const Item item = item_of(t, r);
    if (!(t.angle >= 0 && t.angle <= 360) || (last.text && item_before(item, last))) {
      in_item_order = false;
      break;
    }
    last = item;
    take(item, r);
  }
  if (!in_item_order) {
    open.clear();
    made.clear();
    joined_pieces.clear();
    index = OpenIndex{};
    index.plain_angles = std::all_of(texts.begin(), texts.end(),
                                     [](const Text& t) { return t.angle >= 0 && t.angle <= 360; });
    in_order = true;
    tied = false;
    std::vector<Item> items;
    items.reserve(texts.size());
    for (const Text& t : texts) items.push_back(item_of(t, turn_of(t.angle)));
    std::stable_sort(items.begin(), items.end(), item_before);
    for (const Item& item : items) take(item, turn_of(item.text->angle));
  }

  // A line of one piece is plain already (plain gives the same text read twice); pieces joined
  // may meet in new characters, so such lines are made plain once more.
  for (std::size_t k = 0; k < made.size(); ++k)
    if (joined_pieces[k]) made[k].text = plain(made[k].text);
  // The lines are sorted by their places in `made` (equal lines keep their order), so that the
  // sort moves numbers rather than lines. Lines of one angle 0 are opened top to bottom and left
  // to right, and often need no sorting at all.
  const auto line_before = [&](std::size_t i, std::size_t j) {
    const Line& p = made[i];
    const Line& q = made[j];
    if (int o = order(q.y, p.y)) return o < 0;
    if (int o = order(p.x, q.x)) return o < 0;
    if (int o = p.text.compare(q.text)) return o < 0;
    return i < j;
  };
  for (std::size_t i = 1; i < made.size() && in_order && tied; ++i) in_order = line_before(i - 1, i);
  if (in_order) return made;
  std::vector<std::size_t> sorted(made.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
  std::sort(sorted.begin(), sorted.end(), line_before);
  std::vector<Line> out;
  out.reserve(made.size());
  for (const std::size_t i : sorted) out.push_back(std::move(made[i]));
  return out;
}

}  // namespace kavrin_sheets::text
