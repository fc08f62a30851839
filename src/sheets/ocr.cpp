/*
 * Cuts a grey window out of a page picture, sends it to a recogniser as a PGM image and turns the
 * JSON answer into words placed on the page. The path is window, then read, which calls request
 * and interpret; line_at afterwards picks the words at a target box and the line they stand in.
 * Page boxes are left, bottom, right, top in millimetres with y going up, while pixel boxes are
 * left, top, right, bottom with rows going down, so each crossing between them flips y. An answer
 * is taken whole or not at all: one bad word refuses it.
 */
#include "kavrin_sheets/ocr.hpp"

#include <algorithm>
#include <cmath>

#include "json_record.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_sheets/text.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_sheets::ocr {
namespace {

using json_record::Field;
using json_record::read_list;
using json_record::read_record;
using json_record::TextReader;
using kavrin_model::fail;
using kavrin_model::Ok;

// The one refusal: the answer is unusable.
struct Unusable {};
constexpr Unusable kUnusable{};
using Step = kavrin_model::Status<Unusable>;

constexpr std::string_view kFormat = "kavrin.ocr/1";

// Rounds half away from zero and limits to 0..most; an undefined value counts as 0.
std::uint64_t edge(double v, std::uint64_t most) {
  // Tested first, because a NaN would pass both comparisons below and reach the cast, which is
  // undefined for it. An infinite value is caught by those comparisons.
  if (std::isnan(v)) return 0;
  const double r = kavrin_geom::round_half_away(v);
  if (r <= 0) return 0;
  if (r >= static_cast<double>(most)) return most;
  return static_cast<std::uint64_t>(r);
}

Step read_word_text(TextReader& r, RawWord& w) {
  KAVRIN_TRY_ASSIGN(t, json_record::read_string(r, kUnusable));
  w.t = std::move(t);
  return Ok{};
}
Step read_word_confidence(TextReader& r, RawWord& w) {
  KAVRIN_TRY_ASSIGN(c, json_record::read_number(r, kUnusable));
  w.c = c;
  return Ok{};
}
// The list must have exactly as many numbers as the box; a shorter or longer one is refused.
Step read_word_box(TextReader& r, RawWord& w) {
  return json_record::read_numbers(r, w.b, kUnusable);
}

// The order counts too: read_word uses it as the order of the values in the array form.
const std::array<Field<Unusable, RawWord>, 3> kWordFields = {{
    {"t", read_word_text, true},
    {"c", read_word_confidence, true},
    {"b", read_word_box, true},
}};

// A word comes as an object with named keys or as an array such as ["A", 95, [0, 1, 2, 3]]. Both
// forms go through the same field readers.
Step read_word(TextReader& r, RawWord& w) {
  if (r.shape() != json_record::Shape::Array) return read_record(r, kWordFields, w, kUnusable);
  std::size_t count = 0;
  KAVRIN_TRY(read_list(r, kUnusable, [&](TextReader& e) -> Step {
    // Checked before the table is indexed, so a fourth element is refused and not read past the
    // end of the table.
    if (count == kWordFields.size()) return fail(kUnusable);
    return kWordFields[count++].read(e, w);
  }));
  if (count != kWordFields.size()) return fail(kUnusable);
  return Ok{};
}

struct Answer {
  std::string format, status;
  std::vector<RawWord> words;
};

Step read_words(TextReader& r, Answer& a) {
  return read_list(r, kUnusable, [&](TextReader& e) -> Step {
    // A list that is too long is refused, not cut short, and the check comes before the next word
    // is read, so memory stays bounded.
    if (a.words.size() == kMostWords) return fail(kUnusable);
    RawWord w;
    KAVRIN_TRY(read_word(e, w));
    a.words.push_back(std::move(w));
    return Ok{};
  });
}

// The member is a template argument, so each string field gets a plain function that fits the
// table's function pointer.
template <std::string Answer::*member>
Step read_answer_string(TextReader& r, Answer& a) {
  KAVRIN_TRY_ASSIGN(v, json_record::read_string(r, kUnusable));
  a.*member = std::move(v);
  return Ok{};
}

// Words must stay last: the array form takes its elements in this order and may end after the
// first two.
const std::array<Field<Unusable, Answer>, 3> kAnswerFields = {{
    {"format", read_answer_string<&Answer::format>, true},
    {"status", read_answer_string<&Answer::status>, true},
    {"words", read_words, false},
}};

// The array form: format, status and, maybe, words.
Step read_answer(TextReader& r, Answer& a) {
  if (r.shape() != json_record::Shape::Array) return read_record(r, kAnswerFields, a, kUnusable);
  std::size_t count = 0;
  KAVRIN_TRY(read_list(r, kUnusable, [&](TextReader& e) -> Step {
    if (count == kAnswerFields.size()) return fail(kUnusable);
    return kAnswerFields[count++].read(e, a);
  }));
  if (count < 2) return fail(kUnusable);
  return Ok{};
}

// Widens `into` to cover `b`. A NaN edge on one side gives way to the other side's number.
void unite(Box& into, const Box& b) {
  into[0] = kavrin_geom::min_skip_nan(into[0], b[0]);
  into[1] = kavrin_geom::min_skip_nan(into[1], b[1]);
  into[2] = kavrin_geom::max_skip_nan(into[2], b[2]);
  into[3] = kavrin_geom::max_skip_nan(into[3], b[3]);
}

}  // namespace

std::optional<Window> window(const Grey& grey, const Box& picture, const Box& region) {
  const std::uint64_t gw = grey.w, gh = grey.h;
  // The copy below goes by row offsets, so a byte count other than width × height would put it
  // outside the data.
  if (gw == 0 || gh == 0 || grey.bytes.size() != gw * gh) return std::nullopt;
  const double sx = static_cast<double>(gw) / (picture[2] - picture[0]);
  const double sy = static_cast<double>(gh) / (picture[3] - picture[1]);
  // A picture box of no width divides by zero and one with swapped edges gives a negative scale;
  // both end here.
  if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0) || !(sy > 0)) return std::nullopt;
  const std::uint64_t c0 = edge((region[0] - picture[0]) * sx, gw);
  const std::uint64_t c1 = edge((region[2] - picture[0]) * sx, gw);
  // Rows count from the top of the picture, so the region's upper edge gives the first row. With
  // the picture's top at 200, the region's at 155 and 10 pixels a millimetre, that is row 450.
  const std::uint64_t r0 = edge((picture[3] - region[3]) * sy, gh);
  const std::uint64_t r1 = edge((picture[3] - region[1]) * sy, gh);
  // The order test comes first, so the unsigned differences cannot wrap. A region wholly outside
  // the picture ends here, as both its edges are limited to the same value.
  if (c1 <= c0 || r1 <= r0 || (c1 - c0) * (r1 - r0) > kMostWindowPixels) return std::nullopt;
  Window out;
  out.w = c1 - c0;
  out.h = r1 - r0;
  out.bytes.reserve(static_cast<std::size_t>(out.w * out.h));
  for (std::uint64_t r = r0; r < r1; ++r) {
    const auto row = grey.bytes.begin() + static_cast<std::ptrdiff_t>(r * gw);
    out.bytes.insert(out.bytes.end(), row + static_cast<std::ptrdiff_t>(c0),
                     row + static_cast<std::ptrdiff_t>(c1));
  }
  // Worked back from the whole pixels taken, not copied from the region: a region cut off or
  // rounded at the picture's edge gets the box its pixels really cover.
  out.box = {picture[0] + static_cast<double>(c0) / sx, picture[3] - static_cast<double>(r1) / sy,
             picture[0] + static_cast<double>(c1) / sx, picture[3] - static_cast<double>(r0) / sy};
  return out;
}

std::string request(const Window& window) {
  // A binary PGM: width, height and the highest grey value as text, then one byte a pixel, row by
  // row from the top.
  std::string out = "P5\n" + std::to_string(window.w) + " " + std::to_string(window.h) + "\n255\n";
  out.append(window.bytes.begin(), window.bytes.end());
  return out;
}

std::optional<std::vector<PlacedWord>> read(Recogniser& recogniser, const Window& window) {
  // No answer and an unusable answer both come back as nullopt; an answer without words is an
  // empty list.
  const std::optional<std::string> answer = recogniser.read(request(window));
  if (!answer) return std::nullopt;
  auto words = interpret(*answer, window.w, window.h);
  if (!words) return std::nullopt;
  const Box& b = window.box;
  const double ux = (b[2] - b[0]) / static_cast<double>(window.w);
  const double uy = (b[3] - b[1]) / static_cast<double>(window.h);
  std::vector<PlacedWord> out;
  out.reserve(words->size());
  for (Word& w : *words) {
    const auto [left, top, right, bottom] = w.pixel_box;
    // Pixel rows go down from the window's upper edge, so `bottom` gives the lower page edge. At
    // 0.1 mm a pixel and an upper edge of 51, bottom 9 becomes 50.1.
    const Box box{b[0] + left * ux, b[3] - bottom * uy, b[0] + right * ux, b[3] - top * uy};
    out.push_back(PlacedWord{std::move(w), box});
  }
  return out;
}

std::optional<std::vector<Word>> interpret(std::string_view answer, std::uint64_t width,
                                           std::uint64_t height) {
  TextReader reader(answer);
  Answer a;
  // finish refuses text left after the answer, which reading the record alone would let through.
  if (!read_answer(reader, a).ok() || !reader.finish().ok()) return std::nullopt;
  if (a.format != kFormat || a.status != "ok") return std::nullopt;
  const double w = static_cast<double>(width), h = static_cast<double>(height);
  std::vector<Word> out;
  out.reserve(a.words.size());
  for (const RawWord& raw : a.words) {
    const auto [left, top, right, bottom] = raw.b;
    // JSON numbers are finite; a bound test with a NaN fails anyway.
    if (!(raw.c >= 0 && raw.c <= 100) || !(left >= 0 && left < right && right <= w) ||
        !(top >= 0 && top < bottom && bottom <= h))
      return std::nullopt;
    // Controls go first, so that white space they had shielded is then trimmed too; the length is
    // limited before the trim.
    std::string text(kavrin_text::trim_white_space(text::without_controls(raw.t, kWordCharacters)));
    // A word left empty is passed over, but only after its numbers were checked, so a bad box
    // still refuses the answer.
    if (text.empty()) continue;
    out.push_back(Word{std::move(text), raw.c / 100, raw.b});
  }
  return out;
}

std::optional<Reading> line_at(const std::vector<PlacedWord>& words, const Box& target,
                               double least_confidence) {
  std::vector<const PlacedWord*> hits;
  for (const PlacedWord& w : words) {
    const Box& b = w.box;
    // All four comparisons are strict, so a word that only touches the target is no hit.
    if (b[0] < target[2] && b[2] > target[0] && b[1] < target[3] && b[3] > target[1])
      hits.push_back(&w);
  }
  if (hits.empty()) return std::nullopt;
  double low = hits[0]->box[1], high = hits[0]->box[3];
  for (const PlacedWord* w : hits) {
    // One unsure word on the target gives up the whole reading, as its text would be part of the
    // result. Unsure words elsewhere on the line are just left out below.
    if (w->word.confidence < least_confidence) return std::nullopt;
    low = kavrin_geom::min_skip_nan(low, w->box[1]);
    high = kavrin_geom::max_skip_nan(high, w->box[3]);
  }
  std::vector<const PlacedWord*> line;
  for (const PlacedWord& w : words) {
    // A word belongs to the line if its middle lies strictly within the height of the hits. With
    // hits from 10 to 14, a word from 10.5 to 14 has its middle at 12.25 and joins; one from 4 to
    // 8 does not.
    const double middle = kavrin_geom::midpoint(w.box[1], w.box[3]);
    if (w.word.confidence >= least_confidence && middle > low && middle < high)
      line.push_back(&w);
  }
  const auto by_left = [](const PlacedWord* a, const PlacedWord* b) {
    // A total order also ranks NaN, which a plain < would not, and the sort needs a consistent
    // order.
    return kavrin_geom::total_order_less(a->box[0], b->box[0]);
  };
  std::stable_sort(line.begin(), line.end(), by_left);
  std::stable_sort(hits.begin(), hits.end(), by_left);
  Reading out;
  // The line can be empty although there are hits: a hit of no height has its middle on `low`, not
  // above it. The confidence is then 0.
  out.confidence = line.empty() ? 0 : line[0]->word.confidence;
  out.line_box = line.empty() ? Box{} : line[0]->box;
  out.words_box = hits[0]->box;
  for (const PlacedWord* w : line) {
    out.line_words.push_back(w->word.text);
    out.confidence = std::min(out.confidence, w->word.confidence);
    unite(out.line_box, w->box);
  }
  for (const PlacedWord* w : hits) {
    out.words.push_back(w->word.text);
    unite(out.words_box, w->box);
  }
  return out;
}

}  // namespace kavrin_sheets::ocr
