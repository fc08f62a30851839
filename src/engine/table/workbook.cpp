#include <algorithm>
#include <charconv>
#include <cmath>

#include "kavrin_engine/table/table.hpp"
#include "kavrin_engine/table/xlsx.hpp"
#include "kavrin_text/unicode.hpp"
#include "kavrin_zip/archive.hpp"

namespace kavrin_engine::table {

using kavrin_model::fail;
using kavrin_model::Result;

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The shortest text that reads back to the same number, in plain decimal notation: 12 for 12.0,
// 100000000000000000000 for 1e20, 0.0000001 for 1e-7.
std::string number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char text[400];  // the longest fixed form is that of -2.2250738585072014e-308
  auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, written.ptr);
}

Value value_of(const xlsx::CellValue& cell) {
  Value value;
  value.formula = !cell.formula.empty();
  switch (cell.kind) {
    case xlsx::ValueKind::Empty:
      break;
    case xlsx::ValueKind::Number:
      value.text = number_text(cell.number);
      if (std::isfinite(cell.number)) value.number = cell.number;
      break;
    case xlsx::ValueKind::DateTime:
      value.text = number_text(cell.number);
      break;
    case xlsx::ValueKind::String:
    case xlsx::ValueKind::DateText:
      value.text = kavrin_text::trim_white_space(cell.text);
      break;
    case xlsx::ValueKind::Boolean:
      value.text = cell.boolean ? "TRUE" : "FALSE";
      break;
    case xlsx::ValueKind::Error:
      value.text = kavrin_text::trim_white_space(cell.text);
      value.error = true;
      break;
  }
  return value;
}

// Gathers the kept cells of one sheet into rows. Cells that come in row and column order (the
// usual case) go straight into rows; once one does not, every cell is gathered loose and sorted
// at the end. Of two cells at one position the first read stays.
class SheetCollector final : public xlsx::CellSink {
 public:
  explicit SheetCollector(std::uint64_t& kept) : kept_(kept) {}

  bool too_large() const { return too_large_; }

  bool cell(const xlsx::CellValue& cell) override {
    Value value = value_of(cell);
    if (value.text.empty() && !value.formula) return true;
    if (++kept_ > max_cells) {
      too_large_ = true;
      return false;
    }
    place(cell.row, cell.column, std::move(value));
    return true;
  }

  std::vector<Row> rows() && {
    if (loose_.empty()) {
      end_row();
      return std::move(rows_);
    }
    std::stable_sort(loose_.begin(), loose_.end(), [](const Placed& a, const Placed& b) {
      return std::tie(a.row, a.column) < std::tie(b.row, b.column);
    });
    for (Placed& p : loose_) {
      if (!current_.cells.empty() && current_.number == p.row) {
        if (current_.cells.back().column != p.column)
          current_.cells.push_back({p.column, std::move(p.value)});
      } else {
        end_row();
        current_ = {{{p.column, std::move(p.value)}}, p.row};
      }
    }
    end_row();
    return std::move(rows_);
  }

 private:
  struct Placed {
    std::uint32_t row;
    std::uint32_t column;
    Value value;
  };

  void place(std::uint32_t row, std::uint32_t column, Value value) {
    if (loose_.empty()) {
      bool same_row = !current_.cells.empty() && current_.number == row;
      if (same_row && column > current_.cells.back().column) {
        current_.cells.push_back({column, std::move(value)});
        return;
      }
      if (same_row && column == current_.cells.back().column) return;
      if (!same_row && (current_.cells.empty() || row > current_.number)) {
        end_row();
        current_ = {{{column, std::move(value)}}, row};
        return;
      }
      end_row();
      for (Row& r : rows_) {
        for (Cell& c : r.cells) loose_.push_back({r.number, c.column, std::move(c.value)});
      }
      rows_.clear();
    }
    loose_.push_back({row, column, std::move(value)});
  }

  // Moves the current row into rows_ with storage of its exact size.
  void end_row() {
    if (current_.cells.empty()) return;
    rows_.push_back({std::vector<Cell>(std::make_move_iterator(current_.cells.begin()),
                                       std::make_move_iterator(current_.cells.end())),
                     current_.number});
    current_.cells.clear();
  }

  std::uint64_t& kept_;
  bool too_large_ = false;
  std::vector<Row> rows_;
  Row current_;
  std::vector<Placed> loose_;
};

// The archive as a whole: every entry locatable, the declared sizes within the limit, and every
// entry inflating correctly within one budget. Gives whether it holds a macro project.
Result<bool, ReadError> check_archive(const kavrin_zip::Archive& archive) {
  bool macros = false;
  std::uint64_t declared = 0;
  for (std::size_t i = 0; i < archive.size(); ++i) {
    if (!archive.open_entry(i, max_workbook_bytes).ok()) return fail(ReadError::Unreadable);
    std::string lower;
    kavrin_text::append_lower_full(lower, archive.entry(i).name);
    macros = macros || std::string_view(lower).ends_with("vbaproject.bin");
    declared = saturating_add(declared, archive.entry(i).uncompressed_size);
  }
  if (declared > max_workbook_bytes) return fail(ReadError::TooLarge);
  std::uint64_t budget = max_workbook_bytes;
  for (std::size_t i = 0; i < archive.size(); ++i) {
    auto reader = archive.open_entry(i, budget);
    if (!reader.ok()) return fail(ReadError::Unreadable);
    for (;;) {
      auto piece = reader->next();
      if (!piece.ok()) {
        bool over = piece.error() == kavrin_zip::ZipError::OverLimit;
        return fail(over ? ReadError::TooLarge : ReadError::Unreadable);
      }
      if (piece->empty()) break;
    }
    budget -= reader->produced();
  }
  return macros;
}

}  // namespace

Result<Content, ReadError> workbook(std::string_view bytes) {
  auto archive = kavrin_zip::Archive::open(bytes);
  if (!archive.ok()) return fail(ReadError::Unreadable);
  KAVRIN_TRY_ASSIGN(macros, check_archive(*archive));
  auto book = xlsx::Workbook::open(*archive, max_workbook_bytes);
  if (!book.ok()) return fail(ReadError::Unreadable);

  // Sheets sharing one part would inflate it again for each: their sum is held to the limit too.
  std::uint64_t sheet_bytes = 0;
  for (const xlsx::SheetEntry& sheet : book->sheets())
    sheet_bytes = saturating_add(sheet_bytes, archive->entry(sheet.part).uncompressed_size);
  if (sheet_bytes > max_workbook_bytes) return fail(ReadError::TooLarge);

  Content content;
  content.format = TableFormat::Xlsx;
  content.macros = macros;
  std::uint64_t kept = 0;
  for (std::size_t s = 0; s < book->sheets().size(); ++s) {
    SheetCollector collector(kept);
    if (!book->read(s, collector).ok())
      return fail(collector.too_large() ? ReadError::TooLarge : ReadError::Unreadable);
    content.sheets.push_back({std::move(collector).rows(), book->sheets()[s].name});
  }
  return content;
}

}  // namespace kavrin_engine::table
