/*
 * Builds an .xlsx workbook from a report: a ZIP archive of XML parts put together as strings.
 * xlsx() first goes over the sheets to check their size and list them in the content types, the
 * workbook and its relationships, then adds the parts, calling sheet_xml() for each sheet.
 * sheet_xml() passes over the rows twice, since the column widths stand before the data, and row()
 * writes the cells. Sheet numbers, relationship ids and style numbers tie the parts together and
 * have to agree.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "fetch_ahead.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_report/tables/tables.hpp"
#include "kavrin_zip/writer.hpp"

namespace kavrin_report::tables {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kDocumentRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kWorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// Cells name a style by its place in cellXfs: 0 is plain, 1 bold, 2 bold on a solid fill. A style
// put in before these would shift the numbers used below. The solid fill is number 2 because Excel
// reserves the first two for none and gray125.
constexpr std::string_view kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts count=\"2\"><font>"
    "<sz val=\"10\"/><name val=\"Arial\"/></font><font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
    "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
    "</fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFE08A\"/><bgColor indexed=\"64\"/>"
    "</patternFill></fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
    "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"0\" "
    "fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" "
    "borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\"/></cellXfs></styleSheet>";

// Spreadsheet programs hold at most this many UTF-16 code units in a cell and rows in a sheet.
constexpr std::size_t kMaxCellUnits = 32767;
constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kTitleAndHeaderRows = 2;

// A text cut to what a cell holds, on a character boundary, ending in "…"; the text itself when
// it fits.
std::string_view cell_text(std::string_view text, std::string& cut) {
  if (text.size() <= kMaxCellUnits) return text;  // a UTF-8 byte is at most one UTF-16 unit
  // keep marks where to cut should the text prove too long, with one unit left for the ellipsis.
  // For 32768 letters it becomes 32766, and the result is 32766 letters and the ellipsis, 32767
  // units. The view returned points into text or into cut, so both must outlive it.
  std::size_t units = 0, at = 0, keep = std::string_view::npos;
  while (at < text.size()) {
    const kavrin_model::Utf8Char c = kavrin_model::read_utf8(text.substr(at));
    // Code points above U+FFFF take a surrogate pair in UTF-16.
    const std::size_t width = c.code_point > 0xFFFF ? 2 : 1;
    if (keep == std::string_view::npos && units + width > kMaxCellUnits - 1) keep = at;
    units += width;
    at += c.length;
    // Only now is it certain that the text doesn't fit: one of exactly 32767 units has set keep as
    // well, but is returned whole.
    if (units > kMaxCellUnits) {
      cut.assign(text.substr(0, keep));
      cut += "\xE2\x80\xA6";  // …
      return cut;
    }
  }
  return text;
}

std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and aren't counted: "P-2 ß" has 6 bytes and 5 code
  // points.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Text as cell content: & < > " as entities; controls other than TAB and LF, U+FFFE, U+FFFF and
// bytes that are not UTF-8, all of which XML forbids, as U+FFFD.
void escaped(std::string& out, std::string_view text) {
  while (!text.empty()) {
    const kavrin_model::Utf8Char c = kavrin_model::read_utf8(text);
    const char32_t cp = c.code_point;
    if (cp == '&') out += "&amp;";
    else if (cp == '<') out += "&lt;";
    else if (cp == '>') out += "&gt;";
    else if (cp == '"') out += "&quot;";
    else if (!c.valid || (cp < 0x20 && cp != '\t' && cp != '\n') || cp == 0xFFFE || cp == 0xFFFF)
      kavrin_model::append_utf8(out, 0xFFFD);
    else out += text.substr(0, c.length);
    text.remove_prefix(c.length);
  }
}

// The letters of a column counted from 0, found from last to first. There is no zero digit, hence
// the - 1: 25 gives Z, 26 gives AA and 702 gives AAA. A 64-bit index needs at most 14 letters, so
// the array has room.
void column_letters(std::string& out, std::size_t c) {
  char letters[16];
  std::size_t n = 0;
  for (;;) {
    letters[n++] = static_cast<char>('A' + c % 26);
    if (c < 26) break;
    c = c / 26 - 1;
  }
  while (n > 0) out += letters[--n];
}

void text_cell(std::string& out, std::string_view ref, std::string_view text, int style) {
  std::string cut;
  out += "<c r=\"";
  out += ref;
  // An inline string isn't read as a formula, so "=1+1" stays text; xml:space keeps spaces at its
  // ends.
  out += "\" s=\"" + std::to_string(style) + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
  // Cut before escaping, so that the limit counts characters as the cell holds them and no entity
  // is cut in two.
  escaped(out, cell_text(text, cut));
  out += "</t></is></c>";
}

// The width of a cell's content in characters, as the column widths count it.
std::size_t content_length(const model::Cell& cell) {
  if (const std::string* text = cell.text()) {
    std::string cut;
    return code_points(cell_text(*text, cut));
  }
  if (const double* number = cell.number(); number && std::isfinite(*number)) {
    std::string digits;
    // Formatted as row() writes it, so -0.25 counts as 5.
    kavrin_model::json::write_plain(digits, *number);
    return digits.size();
  }
  return 0;
}

// One row: its cells with their references; empty cells and numbers that are not finite are
// left out.
template <class Cells>
void row(std::string& out, std::size_t number, const Cells& cells, int style) {
  const std::string r = std::to_string(number);
  out += "<row r=\"" + r + "\">";
  std::string ref;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const model::Cell& cell = cells[c];
    // Gaps are allowed because each cell written carries its own reference, such as C5.
    if (cell.empty()) continue;
    ref.clear();
    column_letters(ref, c);
    ref += r;
    if (const std::string* text = cell.text()) {
      text_cell(out, ref, *text, style);
    } else if (const double* value = cell.number()) {
      if (!std::isfinite(*value)) continue;
      std::string digits;
      kavrin_model::json::write_plain(digits, *value);
      out += "<c r=\"" + ref + "\" s=\"" + std::to_string(style) + "\"><v>" + digits + "</v></c>";
    }
  }
  out += "</row>";
}

}  // namespace

std::string sheet_xml(const model::Sheet& sheet, std::string_view title, int title_style) {
  std::string out(kDeclaration);
  out += "<worksheet xmlns=\"";
  out += kMain;
  out += "\"><sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"2\" topLeftCell=\"A3\" "
         "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews><cols>";
  // At least one column, since the schema doesn't allow an empty cols element.
  const std::size_t columns = std::max<std::size_t>(sheet.header.size(), 1);
  // The longest content of each column, taken row by row: one pass over the table.
  std::vector<std::size_t> longest(columns, 0);
  for (std::size_t c = 0; c < sheet.header.size(); ++c) longest[c] = code_points(sheet.header[c]);
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    fetch_ahead(sheet.rows, r);
    const auto& cells = sheet.rows[r];
    // Cells beyond the header are still written by row(), but get no width of their own.
    for (std::size_t c = 0; c < std::min(columns, cells.size()); ++c)
      longest[c] = std::max(longest[c], content_length(cells[c]));
  }
  for (std::size_t c = 0; c < columns; ++c) {
    const std::string k = std::to_string(c + 1);
    // Widths run from 10 to 62: a longest content of 3 characters gives 10, one of 20 gives 22 and
    // one of 200 gives 62.
    out += "<col min=\"" + k + "\" max=\"" + k + "\" width=\"" +
           std::to_string(std::clamp<std::size_t>(longest[c], 8, 60) + 2) + "\" customWidth=\"1\"/>";
  }
  out += "</cols><sheetData>";
  std::vector<model::Cell> title_row;
  // Without a title, row 1 is still written but empty, so the header stays in row 2 and the frozen
  // pane fits. The title isn't measured for the widths, so a long one doesn't widen column A.
  if (!title.empty()) title_row.push_back(model::Cell::from(title));
  row(out, 1, title_row, title_style);
  std::vector<model::Cell> header;
  for (const std::string& text : sheet.header) header.push_back(model::Cell::from(text));
  row(out, 2, header, 1);
  for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
    fetch_ahead(sheet.rows, i);
    row(out, i + 3, sheet.rows[i], 0);
  }
  out += "</sheetData></worksheet>";
  return out;
}

model::ReportResult<std::string> xlsx(const model::Report& report) {
  std::string title = report.scope;
  if (report.incomplete_notice) title = *report.incomplete_notice + " " + title;
  if (report.anonymous_note) title += " " + *report.anonymous_note;
  // The condition is the whole of the || expression, so either reason alone gives the filled
  // style.
  const int title_style = report.incomplete_notice || report.filtered ? 2 : 0;

  std::string types(kDeclaration);
  types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
           "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  std::string workbook(kDeclaration);
  workbook += "<workbook xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + std::string(kDocumentRelationships) +
              "\"><sheets>";
  std::string relationships(kDeclaration);
  relationships += "<Relationships xmlns=\"" + std::string(kPackageRelationships) + "\">";
  for (std::size_t i = 0; i < report.sheets.size(); ++i) {
    const model::Sheet& sheet = report.sheets[i];
    // Title and header take two of the 1048576 rows, which leaves 1048574 for data. A sheet that
    // is too large ends the export before any sheet's XML is made.
    if (sheet.rows.size() > kMaxRows - kTitleAndHeaderRows)
      return kavrin_model::fail(model::ReportError::write("table too large for a workbook: " + sheet.name));
    // The same number, counted from 1, goes into the part name, the sheetId and the relationship
    // id; the loop that adds the sheets further down must count alike.
    const std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n + ".xml\" ContentType=\"" +
             std::string(kWorksheetType) + "\"/>";
    workbook += "<sheet name=\"" + sheet.name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    relationships += "<Relationship Id=\"rId" + n + "\" Type=\"" + std::string(kDocumentRelationships) +
                     "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
  }
  types += "</Types>";
  workbook += "</sheets></workbook>";
  // The id after the last sheet's can't clash with one of them: 7 sheets take rId1 to rId7, and
  // the styles get rId8.
  relationships += "<Relationship Id=\"rId" + std::to_string(report.sheets.size() + 1) + "\" Type=\"" +
                   std::string(kDocumentRelationships) + "/styles\" Target=\"styles.xml\"/></Relationships>";
  std::string package_relationships(kDeclaration);
  package_relationships += "<Relationships xmlns=\"" + std::string(kPackageRelationships) +
                           "\"><Relationship Id=\"rId1\" Type=\"" + std::string(kDocumentRelationships) +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

  kavrin_zip::Writer zip;
  // Turns an error of the ZIP writer into a ReportError, so that callers meet one error type.
  auto add = [&](std::string_view name, std::string_view part) -> model::ReportResult<kavrin_model::Ok> {
    auto added = zip.add(name, part);
    if (!added.ok()) return kavrin_model::fail(model::ReportError::write(std::move(added).error()));
    return kavrin_model::Ok{};
  };
  KAVRIN_TRY(add("[Content_Types].xml", types));
  KAVRIN_TRY(add("_rels/.rels", package_relationships));
  KAVRIN_TRY(add("xl/workbook.xml", workbook));
  KAVRIN_TRY(add("xl/_rels/workbook.xml.rels", relationships));
  KAVRIN_TRY(add("xl/styles.xml", std::string(kDeclaration) + std::string(kStyles)));
  for (std::size_t i = 0; i < report.sheets.size(); ++i) {
    // The sheet's XML is a temporary, gone after this call, so this loop doesn't gather the text
    // of all sheets.
    KAVRIN_TRY(add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                   sheet_xml(report.sheets[i], title, title_style)));
  }
  auto archive = std::move(zip).finish();
  if (!archive.ok()) return kavrin_model::fail(model::ReportError::write(std::move(archive).error()));
  return std::move(archive).value();
}

}  // namespace kavrin_report::tables
