#pragma once
// A streaming reader of XLSX and XLSM workbooks over a ZIP archive held in memory. Opening reads
// the package relationships, the workbook part with its sheet list, the styles (which number
// formats show dates) and the shared strings; each sheet's cells are then delivered one by one
// while its part is inflated and tokenized piece by piece, so a sheet is never held whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/result.hpp"
#include "kavrin_zip/archive.hpp"

namespace kavrin_engine::table::xlsx {

enum class Error {
  Unreadable,  // a part is missing, damaged, malformed or over the output cap
  Stopped,     // the cell sink asked to stop
};

enum class ValueKind {
  Empty,
  Number,    // `number`
  String,    // `text`: a shared, inline or formula string
  Boolean,   // `boolean`
  DateTime,  // `number`: the serial day number of a cell whose number format shows a date
  DateText,  // `text`: an ISO 8601 date-time stored as text
  Error,     // `text`: the error's display text, such as #DIV/0!
};

struct CellValue {
  std::uint32_t row = 0;  // from 0
  std::uint32_t column = 0;
  ValueKind kind = ValueKind::Empty;
  double number = 0;
  bool boolean = false;
  std::string_view text;     // as stored, not trimmed
  std::string_view formula;  // the formula text, a shared formula's for its followers; may be empty
};

class CellSink {
 public:
  // False stops the reading of the sheet.
  virtual bool cell(const CellValue& cell) = 0;

 protected:
  ~CellSink() = default;
};

struct SheetEntry {
  std::string name;
  std::size_t part = 0;  // the archive entry holding the sheet
};

class Workbook {
 public:
  // Every part is inflated to at most `part_cap` bytes. The archive must outlive the workbook.
  static kavrin_model::Result<Workbook, Error> open(const kavrin_zip::Archive& archive,
                                                    std::uint64_t part_cap);

  // In workbook order.
  const std::vector<SheetEntry>& sheets() const { return sheets_; }

  // Delivers the cells of one sheet in the order the part holds them.
  kavrin_model::Status<Error> read(std::size_t sheet, CellSink& sink) const;

  std::size_t shared_strings() const { return string_ends_.size(); }
  std::string_view shared_string(std::size_t index) const;
  bool shows_date(std::uint64_t style) const {
    return style < date_styles_.size() && date_styles_[static_cast<std::size_t>(style)];
  }

 private:
  Workbook(const kavrin_zip::Archive& archive, std::uint64_t part_cap)
      : archive_(&archive), part_cap_(part_cap) {}

  const kavrin_zip::Archive* archive_;
  std::uint64_t part_cap_;
  std::vector<SheetEntry> sheets_;
  std::string strings_;                     // the shared strings, one after another
  std::vector<std::uint32_t> string_ends_;  // where each shared string ends in strings_
  std::vector<bool> date_styles_;           // by cell style index: the number format shows a date
};

}  // namespace kavrin_engine::table::xlsx
