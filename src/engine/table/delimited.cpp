#include "byte_set.hpp"
#include "kavrin_engine/table/text_table.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine::table {

namespace {

bool all_white_space(std::string_view utf8) {
  while (!utf8.empty()) {
    kavrin_text::Utf8Char c = kavrin_text::read_utf8(utf8);
    if (!kavrin_text::is_white_space(c.code_point)) return false;
    utf8.remove_prefix(c.length);
  }
  return true;
}

constexpr ByteSet quoted_stops("\"\r");

ByteSet stops_outside(char delimiter) {
  const char stops[] = {delimiter, '"', '\r', '\n'};
  return ByteSet(std::string_view(stops, sizeof stops));
}

// The quote state machine over the text, turning records into rows as they end.
class Splitter {
 public:
  explicit Splitter(char delimiter) : delimiter_(delimiter), stops_(stops_outside(delimiter)) {}

  kavrin_model::Result<Sheet, ReadError> split(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (inside_) {
        if (c == '"') {
          bool doubled = i + 1 < text.size() && text[i + 1] == '"';
          if (doubled) append("\"");
          inside_ = doubled;
          i += doubled ? 2 : 1;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
          append("\n");
          i += 2;
        } else {
          std::size_t end = quoted_stops.find(text, i + 1);
          append(text.substr(i, end - i));
          i = end;
        }
      } else if (c == '"' && blank_) {
        field_.clear();
        quoted_ = true;
        inside_ = true;
        ++i;
      } else if (c == delimiter_) {
        if (!end_field()) return kavrin_model::fail(ReadError::TooLarge);
        ++i;
      } else if (c == '\n' || c == '\r') {
        if (!end_field()) return kavrin_model::fail(ReadError::TooLarge);
        end_record();
        i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      } else {
        std::size_t end = stops_.find(text, i + 1);
        append(text.substr(i, end - i));
        i = end;
      }
    }
    if (!field_.empty() || quoted_ || column_ > 0) {
      if (!end_field()) return kavrin_model::fail(ReadError::TooLarge);
      end_record();
    }
    return std::move(sheet_);
  }

 private:
  void append(std::string_view piece) {
    field_ += piece;
    if (blank_) blank_ = all_white_space(piece);
  }

  // Stores the field (a quoted one as it stands, another trimmed); false past the cell limit.
  bool end_field() {
    if (++fields_ > max_cells) return false;
    std::string_view kept =
        quoted_ ? std::string_view(field_) : kavrin_text::trim_white_space(field_);
    if (!kept.empty()) cells_.push_back({column_, Value{{}, std::string(kept)}});
    ++column_;
    field_.clear();
    quoted_ = false;
    blank_ = true;
    return true;
  }

  // Stores the record's cells in storage of their exact size.
  void end_record() {
    if (!cells_.empty()) {
      sheet_.rows.push_back({std::vector<Cell>(std::make_move_iterator(cells_.begin()),
                                               std::make_move_iterator(cells_.end())),
                             record_});
    }
    cells_.clear();
    ++record_;
    column_ = 0;
  }

  char delimiter_;
  ByteSet stops_;  // what ends a run of ordinary characters outside quotes
  Sheet sheet_;
  std::uint64_t fields_ = 0;
  std::uint32_t record_ = 0;  // fields_ bounds it, and column_ too
  std::vector<Cell> cells_;
  std::uint32_t column_ = 0;
  std::string field_;
  bool quoted_ = false;
  bool inside_ = false;
  bool blank_ = true;  // the field so far is empty or white space
};

}  // namespace

kavrin_model::Result<Sheet, ReadError> delimited(std::string_view text, char delimiter) {
  return Splitter(delimiter).split(text);
}

}  // namespace kavrin_engine::table
