/*
 * Finds out how a file's values are encoded and decodes those that need more than trimming.
 * survey() walks a scanner to its end and notes the stated release, the code page and what the
 * bytes look like; choose_character_set() turns these notes into an encoding, with a problem when
 * it has to fall back. Decoder::decode() then takes the values that the inline Decoder::value()
 * does not finish itself.
 */
#include "character_set.hpp"

#include "../values.hpp"
#include "carets.hpp"
#include "kavrin_io_dxf/code_page.hpp"
#include "kavrin_io_dxf/tags.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_io_dxf {

// Case and repeated "ANSI_" prefixes do not matter: "ansi_1252" is reduced to "1252", whose last
// digit picks windows[2]. A name outside the list gives nullopt, which the caller must handle.
std::optional<std::string_view> code_page_label(std::string_view value) {
  std::string upper(value);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string_view rest = upper;
  while (rest.starts_with("ANSI_")) rest.remove_prefix(5);
  if (rest == "874") return "windows-874";
  if (rest == "932") return "shift_jis";
  if (rest == "936") return "gbk";
  if (rest == "949") return "euc-kr";
  if (rest == "950") return "big5";
  if (rest == "UTF8" || rest == "UTF-8") return "utf-8";
  constexpr std::string_view windows[] = {"windows-1250", "windows-1251", "windows-1252",
                                          "windows-1253", "windows-1254", "windows-1255",
                                          "windows-1256", "windows-1257", "windows-1258"};
  if (rest.size() == 4 && rest.starts_with("125") && rest[3] >= '0' && rest[3] <= '8')
    return windows[rest[3] - '0'];
  return std::nullopt;
}

}  // namespace kavrin_io_dxf

namespace kavrin_io_dxf::tags {
namespace {

constexpr std::int32_t comment = 999;

bool starts_with_byte_order_mark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
         bytes.starts_with("\xFE\xFF");
}

}  // namespace

template <class Scanner>
kavrin_model::Result<Survey, ReadError> survey(Scanner& scanner) {
  Survey found;
  // The variable whose value the next group is, if it is one of the two looked for.
  std::optional<std::string>* pending = nullptr;
  RawGroup group;
  RawGroup last;
  bool any = false;
  for (Step step; (step = scanner.next(group)) != Step::End;) {
    if (step == Step::Error) return kavrin_model::fail(scanner.error());
    // Noted before comments are skipped, so a comment after the end group becomes the last group
    // and the file counts as truncated.
    last = group;
    any = true;
    // Skipping leaves pending set, so a comment between a variable's name and its value does no
    // harm.
    if (group.code == comment) continue;
    if (pending != nullptr) {
      char number[32];
      const std::string_view text =
          group.number ? std::string_view(number, format_real(*group.number, number)) : group.value;
      *pending = kavrin_text::decode_without_bom(kavrin_text::Encoding::Utf8, trim_ascii(text));
      pending = nullptr;
    }
    if (group.code == 9) {
      const std::string_view name = trim_ascii(group.value);
      // Only the first value found counts; a later variable of the same name is passed over.
      if (name == "$ACADVER" && !found.release) pending = &found.release;
      if (name == "$DWGCODEPAGE" && !found.code_page) pending = &found.code_page;
    }
    if (!is_ascii(group.value)) {
      found.non_ascii = true;
      if (found.all_utf8 && !kavrin_text::is_valid_utf8(group.value)) found.all_utf8 = false;
    }
  }
  // Without a single group, last is only a default RawGroup and must not be asked.
  if (!any || !scanner.ends_file(last))
    return kavrin_model::fail(ReadError{scanner.end_line(), ReadErrorKind::Truncated});
  return found;
}

// The template's body is in this file, so each scanner type used elsewhere needs its instantiation
// here.
template kavrin_model::Result<Survey, ReadError> survey(TextScanner&);
template kavrin_model::Result<Survey, ReadError> survey(BinaryScanner&);

// The order matters: a release from "AC1021" on means UTF-8 whatever the code page says, and a
// file of pure ASCII reports no problem even if its code page is unknown. The bytes are judged
// only when no code page is stated.
CharacterSet choose_character_set(const Survey& survey) {
  using kavrin_text::Encoding;
  if (survey.release && *survey.release >= "AC1021") return {Encoding::Utf8, std::nullopt};
  if (!survey.non_ascii) return {Encoding::Utf8, std::nullopt};
  if (survey.code_page) {
    if (const auto label = code_page_label(*survey.code_page))
      if (const auto encoding = kavrin_text::encoding_for_label(*label))
        return {*encoding, std::nullopt};
    return {Encoding::Windows1252, kavrin_geom::problem::EncodingUnknown{*survey.code_page}};
  }
  if (survey.all_utf8) return {Encoding::Utf8, std::nullopt};
  return {Encoding::Windows1252, kavrin_geom::problem::EncodingUnknown{}};
}

std::string_view Decoder::decode(const RawGroup& group, Arena& arena) const {
  if (group.number) {
    char number[32];
    return arena.store({number, format_real(*group.number, number)});
  }
  std::string_view value = group.value;
  const ValueBytes bytes = classify(value);
  bool stored = false;
  // Under UTF-8 a valid value stays as it is, unless it opens with a byte-order mark, which has to
  // go through the full decoding.
  if (!bytes.ascii() && !(encoding_ == kavrin_text::Encoding::Utf8 &&
                        !starts_with_byte_order_mark(value) && kavrin_text::is_valid_utf8(value))) {
    value = arena.store(kavrin_text::decode(encoding_, value));
    stored = true;
  }
  // Carets are resolved in the decoded text, where a caret is a character and never part of one.
  if (carets_ && holds_string(group.code) && value.find('^') != std::string_view::npos) {
    value = arena.store(decode_carets(value));
    stored = true;
  }
  // Text content keeps its white space.
  if (group.code != 1 && group.code != 3) value = trim(value);
  // The flags describe the raw bytes. A stored value has changed since, so it is searched whatever
  // they say.
  if ((bytes.backslashes() || stored) && value.find("\\U+") != std::string_view::npos)
    return arena.store(unescape(value));
  // Such a value lasts only until the scanner moves on, so it is copied.
  if (!stored && !in_input(value) && !value.empty()) return arena.store(value);
  return value;
}

}  // namespace kavrin_io_dxf::tags
