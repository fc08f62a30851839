#pragma once
// The decoded groups that interpretation walks, from a list in memory or straight from a file's
// bytes. A source yields tags in order and can be rewound to a mark, so that a section can be
// walked again without its groups being kept.

#include <optional>
#include <span>

#include "../tags/arena.hpp"
#include "../tags/character_set.hpp"
#include "../tags/scanner.hpp"
#include "../values.hpp"
#include "kavrin_io_dxf/tags.hpp"

namespace kavrin_io_dxf {

// What the walker does with the next tag, and so how much of it is made ready.
enum class Use : std::uint8_t {
  Kept,     // kept to the end: the value as text, in the arena unless it is a view of the input
  Passing,  // read before the arena is cleared: a binary real may stay without its text
  Skimmed,  // only the code matters, and the value of a record's head
};

class TagListSource {
 public:
  explicit TagListSource(std::span<const tags::Tag> tags) : tags_(tags) {}
  // Values of the list are stable: the arena is not needed.
  bool next(tags::Tag& tag, tags::Arena&, Use) {
    if (next_ == tags_.size()) return false;
    tag = tags_[next_++];
    return true;
  }
  using Mark = std::size_t;
  Mark mark() const { return next_; }
  void rewind(Mark mark) { next_ = mark; }

 private:
  std::span<const tags::Tag> tags_;
  std::size_t next_ = 0;
};

// The groups of a file, comments removed, each value decoded when it is read. The form of the
// file (its codes, values and final group) is either known to be sound already, or checked by
// form_fault() after a walk.
template <class Scanner>
class DecodedSource {
 public:
  DecodedSource(Scanner scanner, tags::Decoder decoder)
      : scanner_(scanner), decoder_(decoder), known_ascii_(scanner.known_ascii()) {}

  bool next(tags::Tag& tag, tags::Arena& arena, Use use) {
    constexpr std::int32_t comment = 999;
    if constexpr (requires { scanner_.next_real(tag); }) {
      if (use != Use::Kept && scanner_.next_real(tag)) {
        ends_file_ = false;
        return true;
      }
    }
    tags::RawGroup raw;
    do {
      const tags::Step step = scanner_.next(raw);
      if (step != tags::Step::Group) {
        faulty_ = faulty_ || step == tags::Step::Error;
        return false;
      }
      ends_file_ = raw.code == 0 && scanner_.ends_file(raw);
    } while (raw.code == comment);
    if (!non_ascii_ && !known_ascii_ && !raw.number &&
        !(raw.bytes ? raw.bytes->ascii() : is_ascii(raw.value)))
      non_ascii_ = true;
    const bool text = use == Use::Kept || (use == Use::Passing && !raw.number) || raw.code == 0;
    // Member by member, as RawGroup::set.
    tag.value = text ? decoder_.value(raw, arena) : std::string_view{};
    tag.code = raw.code;
    tag.line = raw.line;
    // The real's flag and value apart: one load of both would wait for the two stores.
    if (raw.number)
      tag.number = *raw.number;
    else
      tag.number.reset();
    return true;
  }

  // The first fault of form, reading on from where the walk stopped.
  std::optional<ReadError> form_fault() {
    for (tags::RawGroup raw; !faulty_;) {
      const tags::Step step = scanner_.next(raw);
      if (step == tags::Step::End) break;
      faulty_ = step == tags::Step::Error;
      if (!faulty_) ends_file_ = raw.code == 0 && scanner_.ends_file(raw);
    }
    if (faulty_) return scanner_.error();
    if (!ends_file_)
      return ReadError{scanner_.end_line(), ReadErrorKind::Truncated};
    return std::nullopt;
  }

  // Some value read so far has a byte of 0x80 or above.
  bool saw_non_ascii() const { return non_ascii_; }

  using Mark = typename Scanner::Mark;
  Mark mark() const { return scanner_.mark(); }
  void rewind(Mark mark) { scanner_.rewind(mark); }

 private:
  Scanner scanner_;
  tags::Decoder decoder_;
  bool known_ascii_;        // the scanner has no byte of 0x80 or above to give
  bool ends_file_ = false;  // the last group read ends the file
  bool faulty_ = false;
  bool non_ascii_ = false;
};

}  // namespace kavrin_io_dxf
