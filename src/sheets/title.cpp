#include "kavrin_sheets/title.hpp"

#include "title_search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "kavrin_text/unicode.hpp"

namespace kavrin_sheets::title {
namespace {

struct Label {
  std::string_view text;  // lower case, precomposed
  TitleField field;
};

using F = TitleField;
// Every label of the vocabulary, by field and, within a field, in the order of preference
// between labels of equal length.
constexpr Label kLabels[] = {
    {"zeichnungsnummer", F::Number}, {"zeichnungs-nr", F::Number}, {"zeichnungsnr", F::Number},
    {"zeichn.-nr", F::Number}, {"zeichnung nr", F::Number}, {"drawing number", F::Number},
    {"drawing no", F::Number}, {"dwg no", F::Number}, {"dwg. no", F::Number},
    {"numéro de plan", F::Number}, {"n° de plan", F::Number}, {"numero disegno", F::Number},
    {"disegno n", F::Number}, {"número de plano", F::Number}, {"plano n", F::Number},
    {"numer rysunku", F::Number}, {"nr rysunku", F::Number},
    {"teilenummer", F::Part}, {"teile-nr", F::Part}, {"artikelnummer", F::Part},
    {"artikel-nr", F::Part}, {"sachnummer", F::Part}, {"part number", F::Part},
    {"part no", F::Part}, {"item number", F::Part}, {"référence", F::Part}, {"codice", F::Part},
    {"referencia", F::Part}, {"numer części", F::Part}, {"nr części", F::Part},
    {"änderungsindex", F::Revision}, {"revision", F::Revision}, {"révision", F::Revision},
    {"revisione", F::Revision}, {"revisión", F::Revision}, {"rewizja", F::Revision},
    {"indice", F::Revision}, {"index", F::Revision}, {"rev", F::Revision},
    {"blatt", F::Sheet}, {"sheet", F::Sheet}, {"feuille", F::Sheet}, {"foglio", F::Sheet},
    {"hoja", F::Sheet}, {"arkusz", F::Sheet},
    {"werkstoff", F::Material}, {"material", F::Material}, {"matériau", F::Material},
    {"matière", F::Material}, {"materiale", F::Material}, {"materiał", F::Material},
    {"blechdicke", F::Thickness}, {"materialstärke", F::Thickness}, {"dicke", F::Thickness},
    {"stärke", F::Thickness}, {"thickness", F::Thickness}, {"épaisseur", F::Thickness},
    {"spessore", F::Thickness}, {"espesor", F::Thickness}, {"grubość", F::Thickness},
    {"maßstab", F::Scale}, {"massstab", F::Scale}, {"scale", F::Scale}, {"échelle", F::Scale},
    {"scala", F::Scale}, {"escala", F::Scale}, {"podziałka", F::Scale}, {"skala", F::Scale},
    {"datum", F::Date}, {"date", F::Date}, {"data", F::Date}, {"fecha", F::Date},
};
static_assert(std::size(kLabels) == 72);

bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool ascii_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool letter(char32_t c) { return ascii_letter(c) || (c >= 0xAA && kavrin_text::is_alphabetic(c)); }
bool alphanumeric(char32_t c) {
  return ascii_letter(c) || ascii_digit(c) ||
         (c >= 0xAA && (kavrin_text::is_alphabetic(c) || kavrin_text::is_numeric(c)));
}

// The full lower-case form of a text, with, for each of its bytes, where the source character
// it comes from begins; `starts` marks the bytes that begin a source character's form.
struct Lowered {
  std::string text;
  std::vector<std::size_t> source;
  std::vector<bool> starts;
};

Lowered lowered(std::string_view text) {
  Lowered out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = kavrin_text::read_utf8(text.substr(i));
    const std::size_t had = out.text.size();
    kavrin_text::append_lower_full(out.text, text.substr(i, c.length));
    for (std::size_t k = had; k < out.text.size(); ++k) {
      out.source.push_back(i);
      out.starts.push_back(k == had);
    }
    i += c.length;
  }
  return out;
}

bool accepted(TitleField field, std::string_view value) {
  const std::size_t n = text::characters(value);
  const auto digits = std::count_if(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  switch (field) {
    case F::Number:
    case F::Part:
    case F::Material: return n <= 40;
    case F::Revision: return n <= 6 && value.find(' ') == std::string_view::npos;
    case F::Sheet: return sheet_number(value).has_value();
    case F::Thickness:
    case F::Scale: return n <= 40 && digits >= 1;
    case F::Date: return n <= 40 && digits >= 4;
  }
  return false;
}

// Where the lines may hold a bare label's value: all of them, or, when their `y` never rises
// from one line to the next (as text::lines gives them) and is never NaN, the run of lines
// within reach of the label's baseline, found by halving.
struct Reach {
  const std::vector<text::Line>& lines;
  bool by_y = false;
  double largest = 0;  // size, over the lines

  // The lines whose y − from (rounded) is at most `above` and at least −`below`; the difference
  // falls along the lines, so these are one run.
  std::pair<std::size_t, std::size_t> around(double from, double above, double below) const {
    if (!by_y || !std::isfinite(from) || !std::isfinite(above) || !std::isfinite(below))
      return {0, lines.size()};
    const auto lo = std::partition_point(lines.begin(), lines.end(),
                                         [&](const text::Line& m) { return m.y - from > above; });
    const auto hi = std::partition_point(lo, lines.end(),
                                         [&](const text::Line& m) { return m.y - from >= -below; });
    return {static_cast<std::size_t>(lo - lines.begin()), static_cast<std::size_t>(hi - lines.begin())};
  }
};

// The line holding a bare label's value: to its right on its baseline, else just below.
const text::Line* neighbour(const Reach& reach, std::size_t at) {
  const std::vector<text::Line>& lines = reach.lines;
  const text::Line& l = lines[at];
  const text::Line* right = nullptr;
  const double share = kBaselineShare * l.size;
  const auto [right_from, right_to] = reach.around(l.y, share, share);
  for (std::size_t k = right_from; k < right_to; ++k) {
    const text::Line& m = lines[k];
    const double apart = m.box[0] - l.box[2];
    if (k == at || m.angle != l.angle || !(std::fabs(m.y - l.y) <= share) ||
        !(apart >= 0 && apart <= kRightMostMm))
      continue;
    if (!right || m.box[0] < right->box[0]) right = &m;
  }
  if (right) return right;
  const text::Line* below = nullptr;
  // l.y − m.y is −(m.y − l.y) exactly, and the bound below is at most that of the largest size.
  const auto [below_from, below_to] = reach.around(l.y, 0, kBelowSizes * std::max(l.size, reach.largest));
  for (std::size_t k = below_from; k < below_to; ++k) {
    const text::Line& m = lines[k];
    if (k == at || m.angle != l.angle || !(m.y < l.y) ||
        !(l.y - m.y <= kBelowSizes * std::max(l.size, m.size)) ||
        !(std::fabs(m.box[0] - l.box[0]) <= kBelowColumnMm))
      continue;
    if (!below || m.y >= below->y) below = &m;
  }
  return below;
}

// The pieces of `text` into `out`, which is emptied first and keeps its room.
void split_pieces(std::string_view text, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size();) {
    std::size_t width = 0;
    if (i == text.size()) width = 1;
    else if (text[i] == ';' || text[i] == '|') width = 1;
    else if (text.substr(i).starts_with("\xC2\xB7")) width = 2;
    if (width == 0) {
      ++i;
      continue;
    }
    out.push_back(kavrin_text::trim_white_space(text.substr(start, i - start)));
    i += width;
    start = i;
  }
}

}  // namespace

std::vector<std::string_view> pieces(std::string_view text) {
  std::vector<std::string_view> out;
  split_pieces(text, out);
  return out;
}

bool same_but_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

text::Statement statement_of(TitleField f) {
  using S = text::Statement;
  constexpr S by_field[] = {S::Number,   S::Number,    S::Revision, S::SheetNumber,
                            S::Material, S::Thickness, S::Scale,    S::Date};
  return by_field[static_cast<std::size_t>(f)];
}

std::optional<std::pair<TitleField, std::string_view>> labelled(std::string_view text) {
  // An ASCII first character lower-cases to one byte, which must begin some label: most texts
  // (numbers, dimensions) are turned away here without being lowered.
  static constexpr std::array<bool, 128> kFirstBytes = [] {
    std::array<bool, 128> first{};
    for (const Label& label : kLabels) {
      const auto c = static_cast<unsigned char>(label.text[0]);
      if (c < 0x80) first[c] = true;
    }
    return first;
  }();
  if (text.empty()) return std::nullopt;
  const auto head = static_cast<unsigned char>(text[0]);
  if (head < 0x80 && !kFirstBytes[head >= 'A' && head <= 'Z' ? head + 32 : head]) return std::nullopt;
  const Lowered low = lowered(text);
  const Label* best = nullptr;
  for (const Label& label : kLabels) {
    if (!low.text.starts_with(label.text)) continue;
    const std::string_view after = std::string_view(low.text).substr(label.text.size());
    if (!after.empty() && alphanumeric(kavrin_text::read_utf8(after).code_point)) continue;
    if (!best || label.text.size() > best->text.size()) best = &label;
  }
  if (!best) return std::nullopt;
  // The value begins after the source characters whose lower-case forms the label took whole.
  const std::size_t end = best->text.size();
  std::size_t start = text.size();
  if (end < low.text.size()) {
    if (!low.starts[end]) return std::nullopt;
    start = low.source[end];
  }
  std::string_view value = text.substr(start);
  while (!value.empty()) {
    if (value.front() == ' ' || value.front() == '#' || value.front() == '-' ||
        value.front() == '.' || value.front() == ':')
      value.remove_prefix(1);
    else if (value.starts_with("\xC2\xB0"))
      value.remove_prefix(2);
    else
      break;
  }
  return std::pair{best->field, kavrin_text::trim_white_space(value)};
}

std::optional<TitleField> field_of(std::string_view text) {
  std::optional<TitleField> found;
  for (std::string_view piece : pieces(text)) {
    const auto l = labelled(piece);
    if (!l) continue;
    if (found && *found != l->first) return std::nullopt;
    found = l->first;
  }
  return found;
}

std::optional<SheetPosition> sheet_number(std::string_view text) {
  std::vector<std::string_view> runs;
  std::size_t letters = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (ascii_digit(static_cast<unsigned char>(text[i]))) {
      std::size_t j = i;
      while (j < text.size() && ascii_digit(static_cast<unsigned char>(text[j]))) ++j;
      runs.push_back(text.substr(i, j - i));
      i = j;
      continue;
    }
    const auto c = kavrin_text::read_utf8(text.substr(i));
    letters += letter(c.code_point);
    i += c.length;
  }
  auto value = [](std::string_view digits) -> std::optional<std::uint32_t> {
    std::uint64_t v = 0;
    for (char c : digits) {
      v = v * 10 + static_cast<std::uint64_t>(c - '0');
      if (v > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
  };
  if (runs.empty()) return std::nullopt;
  const auto sheet = value(runs[0]);
  if (!sheet) return std::nullopt;
  const auto of = runs.size() > 1 ? value(runs[1]) : std::nullopt;
  if (letters > 3 || *sheet == 0 || (of && *of < *sheet) || runs.size() > 2) return std::nullopt;
  return SheetPosition{*sheet, of};
}

Said Title::said(TitleField field) const {
  const auto found = fields.find(field);
  if (found == fields.end() || found->second.empty()) return {};
  const std::vector<Candidate>& all = found->second;
  const bool one = std::all_of(all.begin(), all.end(), [&](const Candidate& c) {
    return same_but_ascii_case(c.value, all[0].value);
  });
  return Said{one ? Said::Kind::One : Said::Kind::Ambiguous, all[0]};
}

Title read(const std::vector<text::Line>& lines) { return read_title(lines, false); }

Title read_title(const std::vector<text::Line>& lines, bool scan_all) {
  // The labelled pieces in the order met, in one pass that also learns how the lines lie; a
  // bare label's value (`value` empty) is looked for afterwards.
  struct Labelled {
    TitleField field;
    std::size_t at;
    std::string_view value;
  };
  std::vector<Labelled> found;
  Reach reach{lines};
  bool by_y = !scan_all;
  double previous = std::numeric_limits<double>::infinity();
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const text::Line& line = lines[at];
    by_y = by_y && line.y <= previous;  // false for NaN too
    previous = line.y;
    reach.largest = std::max(reach.largest, line.size);
    split_pieces(line.text, parts);
    for (std::string_view piece : parts) {
      const auto l = labelled(piece);
      if (l && (!l->second.empty() || parts.size() == 1)) found.push_back({l->first, at, l->second});
    }
  }
  reach.by_y = by_y;

  Title out;
  for (const Labelled& f : found) {
    Candidate candidate{std::string(f.value), lines[f.at].box};
    if (candidate.value.empty()) {
      const text::Line* m = neighbour(reach, f.at);
      if (!m || labelled(m->text)) continue;
      candidate = Candidate{m->text, m->box};
    }
    if (candidate.value.empty() || !accepted(f.field, candidate.value)) continue;
    std::vector<Candidate>& list = out.fields[f.field];
    if (std::find(list.begin(), list.end(), candidate) == list.end()) list.push_back(candidate);
  }
  return out;
}

}  // namespace kavrin_sheets::title
