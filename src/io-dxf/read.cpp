#include "kavrin_io_dxf/read.hpp"

#include <vector>

#include "sections/interpret.hpp"

namespace kavrin_io_dxf {
namespace {

// Values of ASCII bytes only decode alike in every character set. A file that may hold no
// others is first read once, its form checked while its sections are framed; only when some
// value turns out to hold other bytes is it read again after a survey that chooses the set.
template <class Scanner>
Read<kavrin_geom::Drawing> read_form(std::string_view bytes, Scanner scanner, bool hopeful,
                                     std::size_t entities) {
  const typename Scanner::Mark start = scanner.mark();
  if (hopeful) {
    DecodedSource<Scanner> source(
        scanner, tags::Decoder(bytes, kavrin_text::Encoding::Utf8, Scanner::caret_notation));
    tags::Arena kept, scratch;
    Reader reader;
    reader.entities.reserve(entities);
    auto framing = frame(source, kept, scratch, reader);
    // Faults of form come first, wherever they stand.
    if (const auto fault = source.form_fault()) return kavrin_model::fail(*fault);
    if (!source.saw_non_ascii()) {
      if (!framing.ok()) return kavrin_model::fail(std::move(framing).error());
      return interpret_framed(source, *framing, std::nullopt, reader);
    }
  }
  KAVRIN_TRY_ASSIGN(survey, tags::survey(scanner));
  tags::CharacterSet chosen = tags::choose_character_set(survey);
  scanner.rewind(start);
  DecodedSource<Scanner> source(scanner,
                                tags::Decoder(bytes, chosen.encoding, Scanner::caret_notation));
  return interpret_source(source, std::move(chosen.problem), entities);
}

}  // namespace

Read<kavrin_geom::Drawing> read(std::string_view bytes, std::size_t entities) {
  if (tags::BinaryScanner::recognises(bytes))
    return read_form(bytes, tags::BinaryScanner(bytes), true, entities);
  KAVRIN_TRY_ASSIGN(scanner, tags::TextScanner::open(bytes));
  return read_form(bytes, scanner, scanner.known_ascii(), entities);
}

Read<kavrin_geom::Drawing> interpret(std::span<const tags::Tag> tags,
                                     std::optional<kavrin_geom::Problem> encoding_problem) {
  TagListSource source(tags);
  return interpret_source(source, std::move(encoding_problem));
}

Read<kavrin_geom::Drawing> read_groups(
    std::span<const std::pair<std::int32_t, std::string>> groups) {
  if (groups.empty()) return kavrin_model::fail(ReadError{0, ReadErrorKind::Truncated});
  if (groups.back().first != 0 || groups.back().second != "EOF")
    return kavrin_model::fail(ReadError{tags::clamp_line(groups.size()), ReadErrorKind::Truncated});
  tags::Arena unescaped;
  std::vector<tags::Tag> list;
  list.reserve(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::string_view value = groups[i].second;
    if (value.find("\\U+") != std::string_view::npos)
      value = unescaped.store(tags::unescape(value));
    list.push_back({value, groups[i].first, tags::clamp_line(i + 1), std::nullopt});
  }
  return interpret(list, std::nullopt);
}

}  // namespace kavrin_io_dxf
