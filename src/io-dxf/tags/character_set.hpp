#pragma once
// Which character set a file's values are decoded in, and the decoding of one value.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "../values.hpp"
#include "arena.hpp"
#include "kavrin_geom/drawing.hpp"
#include "kavrin_text/encoding.hpp"
#include "scanner.hpp"

namespace kavrin_io_dxf::tags {

// What a first look at all raw groups (comments removed) tells about the character set.
struct Survey {
  std::optional<std::string> release;    // the value of the $ACADVER variable
  std::optional<std::string> code_page;  // the value of the $DWGCODEPAGE variable
  bool non_ascii = false;                // some value has a byte of 0x80 or above
  bool all_utf8 = true;                  // every such value is valid UTF-8
};

// Reads every group of the scanner, checks that the last one ends the file and surveys them.
template <class Scanner>
kavrin_model::Result<Survey, ReadError> survey(Scanner& scanner);

struct CharacterSet {
  kavrin_text::Encoding encoding = kavrin_text::Encoding::Utf8;
  std::optional<kavrin_geom::Problem> problem;  // EncodingUnknown when it fell back
};

CharacterSet choose_character_set(const Survey& survey);

// Decodes, trims and unescapes raw values, and resolves the caret notation of a text file in
// values that a binary file would hold as strings. A value that is not a view into the input
// (decoded, unescaped or formatted by a scanner) goes into the arena given.
class Decoder {
 public:
  Decoder(std::string_view input, kavrin_text::Encoding encoding, bool caret_notation)
      : input_(input), encoding_(encoding), carets_(caret_notation) {}
  // Inlined into the source's loop, where most values take the first return.
  [[gnu::always_inline]] std::string_view value(const RawGroup& group, Arena& arena) const {
    if (!group.number) {
      // Most values are ASCII without escapes or carets: only trimmed, and kept as they are.
      const ValueBytes bytes = group.bytes ? *group.bytes : classify(group.value);
      if (bytes.ascii() && !bytes.backslashes() && !(carets_ && bytes.carets())) {
        const std::string_view value =
            group.code == 1 || group.code == 3 ? group.value : trim(group.value);
        return value.empty() || in_input(value) ? value : arena.store(value);
      }
    }
    return decode(group, arena);
  }

 private:
  // The general route.
  std::string_view decode(const RawGroup& group, Arena& arena) const;
  bool in_input(std::string_view value) const {
    const std::less<const char*> before;
    return !before(value.data(), input_.data()) &&
           !before(input_.data() + input_.size(), value.data() + value.size());
  }

  std::string_view input_;
  kavrin_text::Encoding encoding_;
  bool carets_;
};

}  // namespace kavrin_io_dxf::tags
