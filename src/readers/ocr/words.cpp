/*
 * Cleans the recogniser's raw words and writes the JSON answers. keep_words drops words that have
 * no text or no area inside the picture, and ok_answer writes what is left; picture_error shares
 * its opening fields through head.
 */
#include <algorithm>
#include <cmath>

#include "kavrin_model/json/write.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_readers/ocr.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_readers::ocr {
namespace {

bool control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// Controls go first, so that white space behind them can be trimmed. The cut counts code points,
// not bytes, and so does not split a character. The second trim is for a cut that falls just after
// a space within the text.
std::string clean(std::string_view utf8) {
  std::string kept;
  while (!utf8.empty()) {
    const auto c = kavrin_model::read_utf8(utf8);
    utf8.remove_prefix(c.length);
    if (!control(c.code_point)) kavrin_model::append_utf8(kept, c.code_point);
  }
  std::string_view rest = kavrin_text::trim_white_space(kept);
  std::string cut;
  for (std::size_t n = 0; n < kWordCharacters && !rest.empty(); ++n) {
    const auto c = kavrin_model::read_utf8(rest);
    kavrin_model::append_utf8(cut, c.code_point);
    rest.remove_prefix(c.length);
  }
  return std::string(kavrin_text::trim_white_space(cut));
}

double confidence(float c) {
  // The finite test comes before the clamp because a NaN passes through std::clamp unchanged. An
  // infinite value gives 0 too, not 100.
  const double value = std::isfinite(c) ? std::clamp(static_cast<double>(c), 0.0, 100.0) : 0.0;
  return std::floor(value * 10 + 0.5) / 10;
}

}  // namespace

std::vector<Word> keep_words(const std::vector<Found>& found, std::uint32_t w, std::uint32_t h) {
  std::vector<Word> words;
  for (const Found& f : found) {
    // Counts kept words only; those dropped below use up none of the limit.
    if (words.size() == kWordLimit) break;
    Word word;
    word.text = clean(f.text);
    if (word.text.empty()) continue;
    // Compares in 64 bits, so a negative int is not turned into a large unsigned number: -5
    // becomes 0, and 200 in a picture 100 wide becomes 100.
    const auto clip = [](int v, std::uint32_t top) {
      return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, top));
    };
    word.box[0] = clip(f.box[0], w);
    word.box[1] = clip(f.box[1], h);
    word.box[2] = clip(f.box[2], w);
    word.box[3] = clip(f.box[3], h);
    if (word.box[0] >= word.box[2] || word.box[1] >= word.box[3]) continue;
    word.confidence = confidence(f.confidence);
    words.push_back(std::move(word));
  }
  return words;
}

namespace {

// Leaves the JSON object open; each caller adds its own fields and the closing brace.
void head(std::string& out, std::string_view reader, std::string_view status) {
  using namespace kavrin_model::json;
  out += "{\"format\":\"kavrin.ocr/1\",\"reader\":";
  write_string(out, reader);
  out += ",\"status\":";
  write_string(out, status);
}

}  // namespace

std::string ok_answer(std::string_view reader, const std::vector<Word>& words) {
  using namespace kavrin_model::json;
  std::string out;
  head(out, reader, "ok");
  out += ",\"words\":[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& word = words[i];
    out += i ? ",{\"t\":" : "{\"t\":";
    write_string(out, word.text);
    out += ",\"c\":";
    write_f64(out, word.confidence);
    out += ",\"b\":[";
    for (int k = 0; k < 4; ++k) {
      if (k) out += ',';
      write_u64(out, word.box[k]);
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

std::string picture_error(std::string_view reader) {
  std::string out;
  head(out, reader, "error");
  out += ",\"error\":\"picture\"}";
  return out;
}

}  // namespace kavrin_readers::ocr
