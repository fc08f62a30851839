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
  // Line feeds counted and high bits gathered a word at a time.
  std::uint64_t feeds = 0;
  std::uint64_t any = 0;
  std::size_t i = 0;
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
  line_end = find_line_feed(line, input_.data() + input_.size());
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
