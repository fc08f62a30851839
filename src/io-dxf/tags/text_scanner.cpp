#include "../values.hpp"
#include "kavrin_text/unicode.hpp"
#include "scanner.hpp"

namespace kavrin_io_dxf::tags {
namespace {

std::optional<std::int32_t> code_of(std::string_view line) {
  if (!is_ascii(line) && !kavrin_text::is_valid_utf8(line)) return std::nullopt;
  return parse_int32(line);
}

}  // namespace

kavrin_model::Result<TextScanner, ReadError> TextScanner::open(std::string_view input) {
  if (input.empty()) return kavrin_model::fail(ReadError{1, ReadErrorKind::Truncated});
  // Line feeds counted and high bits gathered sixteen bytes or a word at a time.
  std::uint64_t feeds = 0;
  std::uint64_t any = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Each byte lane counts its feeds for up to 255 blocks of sixteen bytes; the lanes are then
  // summed.
  const __m128i feed = _mm_set1_epi8('\n');
  __m128i highs = _mm_setzero_si128();
  while (input.size() - i >= 16) {
    __m128i lanes = _mm_setzero_si128();
    for (int block = 0; block < 255 && input.size() - i >= 16; ++block, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input.data() + i));
      highs = _mm_or_si128(highs, v);
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, feed));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    feeds += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  if (_mm_movemask_epi8(highs) != 0) any = word::highs;
#endif
  for (; i + 8 <= input.size(); i += 8) {
    const std::uint64_t w = word::load(input.data() + i);
    any |= w;
    // One bit per line feed, moved to the bottom of its byte and summed into the top byte.
    feeds += ((word::exact_matches(w, '\n') >> 7) * word::ones) >> 56;
  }
  for (; i < input.size(); ++i) {
    any |= static_cast<unsigned char>(input[i]);
    feeds += input[i] == '\n';
  }
  // A last, empty line after a final line feed is not a line.
  const std::uint64_t lines = feeds + (input.back() == '\n' ? 0 : 1);
  if (lines >= 4294967296u)
    return kavrin_model::fail(ReadError{4294967295u, ReadErrorKind::BadStructure});
  if (lines % 2 != 0)
    return kavrin_model::fail(ReadError{clamp_line(lines), ReadErrorKind::Truncated});
  return TextScanner(input, lines, (any & word::highs) == 0);
}

bool TextScanner::read_code(std::int32_t& code, const char*& line_end) {
  const char* const line = input_.data() + pos_;
  line_end = scan_value<'\n'>(line, input_.data() + input_.size()).stop;
  const auto read = code_of({line, static_cast<std::size_t>(line_end - line)});
  if (!read) {
    error_ = {line_number(), ReadErrorKind::BadCode};
    return false;
  }
  code = *read;
  return true;
}

bool TextScanner::ends_file(const RawGroup& last) const {
  return last.code == 0 && trim_ascii(last.value) == "EOF";
}

}  // namespace kavrin_io_dxf::tags
