/*
 * Reads the cells of one worksheet part and hands them one by one to a sink. Workbook::read runs
 * the part through the XML tokenizer, which calls start, text and end on a SheetReader; the reader
 * gathers the open cell's pieces in its members and converts them when the cell closes. A callback
 * that returns false ends the parse, and stopped_ records whether the sink asked for that or the
 * input was bad.
 */
#include <fast_float/fast_float.h>

#include <unordered_map>

#include "xlsx_part.hpp"

namespace kavrin_engine::table::xlsx {

using kavrin_model::fail;
using kavrin_model::Status;

namespace {

// Largest one-based row and column numbers; zero-based positions end one below. The last column,
// XFD, is 24 * 676 + 6 * 26 + 4 = 16384.
constexpr std::uint32_t max_rows = 1'048'576;
constexpr std::uint32_t max_columns = 16'384;

struct Address {
  std::uint32_t row;
  std::uint32_t column;
};

// A cell reference such as "AB12": capital letters, then digits, within the largest sheet a
// workbook may have.
std::optional<Address> address(std::string_view text) {
  // Letters count in base 26 without a zero digit: "AB" is 1 * 26 + 2 = 28, so column index 27.
  // Checking the limit after each character also keeps both numbers far from overflowing 32 bits.
  std::uint32_t column = 0;
  std::uint32_t row = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= 'A' && text[i] <= 'Z'; ++i) {
    column = column * 26 + static_cast<std::uint32_t>(text[i] - 'A' + 1);
    if (column > max_columns) return std::nullopt;
  }
  if (column == 0 || i == text.size()) return std::nullopt;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    row = row * 10 + static_cast<std::uint32_t>(text[i] - '0');
    if (row > max_rows) return std::nullopt;
  }
  // "A0" must be refused here, since row - 1 would wrap around.
  if (row == 0) return std::nullopt;
  return Address{row - 1, column - 1};
}

std::optional<double> number(std::string_view text) {
  text = trim_xml_space(text);
  double value = 0;
  auto parsed = fast_float::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be consumed: for "1,5" parsing succeeds but stops at the comma, so the
  // pointer check refuses it.
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || text.empty())
    return std::nullopt;
  return value;
}

// Follows <sheetData>: rows, cells and their values, formulas and inline strings.
class SheetReader final : public xml::Handler {
 public:
  SheetReader(const Workbook& book, CellSink& sink) : book_(book), sink_(sink) {}

  bool stopped() const { return stopped_; }

  bool start(std::string_view name, std::span<const xml::Attribute> attributes) override {
    if (!in_data_) {
      in_data_ = name == "sheetData";
      return true;
    }
    if (name == "row") return start_row(attribute(attributes, "r"));
    if (name == "c") return start_cell(attributes);
    // Elements in a row but outside a cell are ignored.
    if (!in_cell_) return true;
    if (name == "v") {
      collecting_ = &value_;
      has_value_ = true;
    } else if (name == "f") {
      collecting_ = &formula_;
      // A shared formula is found by its si number, so one without a readable number makes the
      // sheet unreadable.
      if (attribute(attributes, "t") == "shared") {
        shared_ = unsigned_number(attribute(attributes, "si"));
        if (!shared_) return false;
      }
    } else if (name == "is") {
      has_inline_ = true;
    } else if (name == "rPh") {
      ++phonetic_;
    } else if (name == "t" && has_inline_ && phonetic_ == 0) {
      // Runs append to one buffer, so "in" and "line " give "inline "; text inside rPh is skipped.
      collecting_ = &inline_;
    }
    return true;
  }

  bool end(std::string_view name) override {
    if (name == "sheetData") in_data_ = false;
    if (!in_cell_) return true;
    if (name == "c") return end_cell();
    if (name == "rPh") --phonetic_;
    if (name == "v" || name == "f" || name == "t") collecting_ = nullptr;
    return true;
  }

  bool text(std::string_view data) override {
    if (collecting_) collecting_->append(data);
    return true;
  }

 private:
  bool start_row(std::string_view r) {
    if (!r.empty()) {
      std::optional<std::uint64_t> number = unsigned_number(r);
      if (!number || *number == 0 || *number > max_rows) return false;
      // r="10" gives row 9 and makes 10 the next row for a row without a number. Numbers may go
      // backwards; ordering is left to the sink.
      row_ = static_cast<std::uint32_t>(*number - 1);
    } else {
      if (next_row_ >= max_rows) return false;
      row_ = next_row_;
    }
    next_row_ = row_ + 1;
    next_column_ = 0;
    return true;
  }

  bool start_cell(std::span<const xml::Attribute> attributes) {
    std::string_view r = attribute(attributes, "r");
    if (!r.empty()) {
      std::optional<Address> at = address(r);
      if (!at) return false;
      // The cell's own reference wins over the number of the enclosing row.
      cell_ = {at->row, at->column};
    } else {
      if (next_column_ >= max_columns) return false;
      cell_ = {row_, next_column_};
    }
    next_column_ = cell_.column + 1;
    std::string_view style = attribute(attributes, "s");
    // A missing style means index 0; an unreadable one is an error.
    std::optional<std::uint64_t> s = style.empty() ? 0 : unsigned_number(style);
    if (!s) return false;
    style_ = *s;
    type_.assign(attribute(attributes, "t"));
    // The buffers are reused from cell to cell, so whatever is not reset here would leak into the
    // next one.
    value_.clear();
    formula_.clear();
    inline_.clear();
    has_value_ = has_inline_ = false;
    shared_.reset();
    phonetic_ = 0;
    in_cell_ = true;
    return true;
  }

  bool end_cell() {
    in_cell_ = false;
    collecting_ = nullptr;
    CellValue cell;
    cell.row = cell_.row;
    cell.column = cell_.column;
    // The cell that carries the text stores it under its number, and followers get that same text
    // unshifted: C5 receives "A4*2" from C4.
    if (shared_) {
      if (!formula_.empty()) {
        shared_formulas_[*shared_] = formula_;
      } else if (auto master = shared_formulas_.find(*shared_); master != shared_formulas_.end()) {
        cell.formula = master->second;
      }
    }
    if (cell.formula.empty()) cell.formula = formula_;
    if (!value_of(cell)) return false;
    if (!sink_.cell(cell)) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  // Fills the kind and value from the cell type and the stored value; false when they disagree.
  bool value_of(CellValue& cell) const {
    // An inline string element takes precedence over v; with neither, the cell keeps its initial
    // kind.
    if (type_ == "inlineStr") {
      if (has_inline_ || has_value_) {
        cell.kind = ValueKind::String;
        cell.text = has_inline_ ? inline_ : value_;
      }
      return true;
    }
    // A cell without v is accepted for the known types, as with a formula that has no stored
    // value; an unknown type is refused.
    if (!has_value_)
      return type_.empty() || type_ == "n" || type_ == "s" || type_ == "str" || type_ == "b" ||
             type_ == "e" || type_ == "d";
    if (type_.empty() || type_ == "n") {
      if (trim_xml_space(value_).empty()) return true;
      std::optional<double> n = number(value_);
      if (!n) return false;
      // The stored number is the same either way; only the style tells a date from a plain number.
      cell.kind = book_.shows_date(style_) ? ValueKind::DateTime : ValueKind::Number;
      cell.number = *n;
    } else if (type_ == "s") {
      std::optional<std::uint64_t> index = unsigned_number(value_);
      if (!index || *index >= book_.shared_strings()) return false;
      cell.kind = ValueKind::String;
      cell.text = book_.shared_string(static_cast<std::size_t>(*index));
    } else if (type_ == "str" || type_ == "e" || type_ == "d") {
      cell.kind = type_ == "str" ? ValueKind::String
                  : type_ == "e" ? ValueKind::Error
                                 : ValueKind::DateText;
      cell.text = value_;
    } else if (type_ == "b") {
      std::string_view v = trim_xml_space(value_);
      if (v != "0" && v != "1" && v != "false" && v != "true") return false;
      cell.kind = ValueKind::Boolean;
      cell.boolean = v == "1" || v == "true";
    } else {
      return false;
    }
    return true;
  }

  // Both references are borrowed and must outlive the reader.
  const Workbook& book_;
  CellSink& sink_;
  bool in_data_ = false;
  bool in_cell_ = false;
  bool stopped_ = false;
  std::uint32_t row_ = 0;
  std::uint32_t next_row_ = 0;
  std::uint32_t next_column_ = 0;
  Address cell_{0, 0};
  std::uint64_t style_ = 0;
  std::string type_;
  std::string value_;
  std::string formula_;
  std::string inline_;
  // Points at value_, formula_ or inline_ while character data belongs to it, otherwise null.
  std::string* collecting_ = nullptr;
  bool has_value_ = false;
  bool has_inline_ = false;
  int phonetic_ = 0;
  std::optional<std::uint64_t> shared_;
  // Lives as long as the reader, which is built anew for each sheet, so numbers from different
  // sheets cannot mix.
  std::unordered_map<std::uint64_t, std::string> shared_formulas_;
};

}  // namespace

Status<Error> Workbook::read(std::size_t sheet, CellSink& sink) const {
  if (sheet >= sheets_.size()) kavrin_model::fatal("sheet index out of range");
  SheetReader reader(*this, sink);
  Status<Error> status = parse_part(*archive_, sheets_[sheet].part, part_cap_, reader);
  // Checked before the status, because parse_part reports a stopped handler as Unreadable like any
  // damaged part.
  if (reader.stopped()) return fail(Error::Stopped);
  return status;
}

}  // namespace kavrin_engine::table::xlsx
