/*
 * Writes what belongs to no single position: the titles of the seven tables, and the rows that
 * follow the pass over the positions. add_closing_rows has to run after that pass, because its
 * Estimates row depends on the any_estimate flag set there and the unresolved findings go behind
 * the Issues rows of the positions. Texts are looked up by key, and the first lookup that fails
 * ends the work with its error. Titles and row cells are tied together by column order alone, so
 * both must change together.
 */
#include "builder.hpp"

namespace kavrin_report::model {

namespace {

using kavrin_model::Ok;

std::string_view side_key(contract::Side side) {
  return side == contract::Side::A ? "ui.side.a" : "ui.side.b";
}

// How a table was read: heading row, rows, decimal sign, sheet, use, macros and the columns.
TextResult<std::string> reading(const Builder& builder, const contract::TableReading& table) {
  // Pieces are collected first and joined at the end, because several of them are optional. The
  // heading row, the row count and the decimal sign are always described.
  std::vector<std::string> parts;
  if (table.header_row) {
    KAVRIN_TRY_ASSIGN(header, builder.message("ui.map.header_row", {{"row", static_cast<double>(*table.header_row)}}));
    parts.push_back(std::move(header));
  } else {
    KAVRIN_TRY_ASSIGN(header, builder.message("ui.map.no_header"));
    parts.push_back(std::move(header));
  }
  KAVRIN_TRY_ASSIGN(rows, builder.message("ui.map.rows", {{"count", static_cast<double>(table.rows)}}));
  parts.push_back(std::move(rows));
  KAVRIN_TRY_ASSIGN(decimal_label, builder.message("ui.map.decimal"));
  // The key is built from the enum name, so a further decimal sign also needs its own text under
  // ui.decimal.
  KAVRIN_TRY_ASSIGN(decimal, builder.message("ui.decimal." + name(table.decimal)));
  parts.push_back(decimal_label + ": " + decimal);
  if (table.sheet) {
    KAVRIN_TRY_ASSIGN(sheet_label, builder.message("ui.map.sheet"));
    parts.push_back(sheet_label + ": " + *table.sheet);
  }
  if (!table.used) {
    KAVRIN_TRY_ASSIGN(not_used, builder.message("ui.map.not_used"));
    parts.push_back(std::move(not_used));
  }
  if (table.macros) {
    KAVRIN_TRY_ASSIGN(macros, builder.message("code.bom.macros_ignored"));
    parts.push_back(std::move(macros));
  }
  for (const contract::ReadColumn& column : table.columns) {
    // Columns that were not assigned to a field are left out of the description.
    if (!column.field) continue;
    const std::string field = name(*column.field);
    // The fields key and file have texts of their own. Any other field, say x, is looked up as
    // code.commercial.x.
    const std::string key = field == "key"    ? "ui.field.key"
                            : field == "file" ? "ui.field.file"
                                              : "code.commercial." + field;
    KAVRIN_TRY_ASSIGN(label, builder.message(key));
    // A column C with the heading Qty reads as the field's label followed by " = C (Qty)".
    parts.push_back(label + " = " + column.column + " (" + column.header + ")");
  }
  std::string joined;
  for (const std::string& part : parts) {
    // The separator goes in front of a piece only when something precedes it, so none stands at
    // the start or the end.
    if (!joined.empty()) joined += "; ";
    joined += part;
  }
  return joined;
}

// Adds one Sources row for each file name. The category cell stays empty, and the text of what_key
// fills the column on how the file was read.
TextResult<Ok> file_rows(Builder& builder, contract::Side side,
                         const std::vector<std::string>& names, std::string_view what_key) {
  // With no names, neither text is looked up, so an empty list cannot fail.
  if (names.empty()) return Ok{};
  KAVRIN_TRY_ASSIGN(side_text, builder.message(side_key(side)));
  KAVRIN_TRY_ASSIGN(what, builder.message(what_key));
  for (const std::string& file : names) {
    builder.sheet(Sources).rows.push_back(
        {Cell::from(side_text), Cell::from(file), Cell(), Cell::from(what)});
  }
  return Ok{};
}

// Keeps the order of the keys, which becomes the column order. One failed lookup discards the
// whole list.
TextResult<std::vector<std::string>> titles(const Builder& builder,
                                            std::initializer_list<std::string_view> keys) {
  std::vector<std::string> out;
  for (std::string_view key : keys) {
    KAVRIN_TRY_ASSIGN(title, builder.message(key));
    out.push_back(std::move(title));
  }
  return out;
}

}  // namespace

TextResult<Ok> add_closing_rows(Builder& builder) {
  const contract::RunResult& result = builder.report.result;
  for (const contract::Diagnostic& finding : result.unresolved) {
    // An unresolved finding belongs to no position, so its position cell is empty and there is no
    // list of issues to add it to.
    KAVRIN_TRY(issue_row(builder, Cell(), finding, nullptr));
  }
  // One of the two texts is always added as a row with a single cell, so the Estimates table has a
  // row even when no position has an estimate.
  KAVRIN_TRY_ASSIGN(closing, builder.message(builder.any_estimate ? "report.estimates_note"
                                                                  : "report.no_estimates"));
  builder.sheet(Estimates).rows.push_back({Cell::from(closing)});

  KAVRIN_TRY_ASSIGN(commercial, builder.message("ui.detail.commercial"));
  // Sources lists the tables first, then the unreadable files of A and B, then the unmatched files
  // of A and B.
  for (const contract::TableReading& table : result.tables) {
    KAVRIN_TRY_ASSIGN(side_text, builder.message(side_key(table.side)));
    KAVRIN_TRY_ASSIGN(how, reading(builder, table));
    builder.sheet(Sources).rows.push_back(
        {Cell::from(side_text), Cell::from(table.file), Cell::from(commercial), Cell::from(how)});
  }
  // The inventory of side A is optional and must be tested before use; that of side B is always
  // there.
  if (result.inventory.a) {
    KAVRIN_TRY(file_rows(builder, contract::Side::A, result.inventory.a->unreadable,
                         "report.severity.error"));
  }
  KAVRIN_TRY(file_rows(builder, contract::Side::B, result.inventory.b.unreadable,
                       "report.severity.error"));
  KAVRIN_TRY(file_rows(builder, contract::Side::A, result.unmatched.a, "ui.map.no_counterpart"));
  KAVRIN_TRY(file_rows(builder, contract::Side::B, result.unmatched.b, "ui.map.no_counterpart"));
  return Ok{};
}

// Builds each header in a local list and moves it into its sheet once complete. The titles do not
// depend on the positions or on the filter.
TextResult<Ok> add_headers(Builder& builder) {
  KAVRIN_TRY_ASSIGN(summary, titles(builder, {"report.col.item", "report.col.value"}));
  builder.sheet(Summary).header = std::move(summary);

  KAVRIN_TRY_ASSIGN(file, builder.message("report.col.file"));
  KAVRIN_TRY_ASSIGN(cut, builder.message("ui.metric.cut_length"));
  KAVRIN_TRY_ASSIGN(area, builder.message("ui.metric.net_area"));
  KAVRIN_TRY_ASSIGN(pierces, builder.message("ui.metric.pierces"));
  // Parts is put together from pieces because one text serves both sides: "File" becomes "File A"
  // and "File B" between the two looked-up groups.
  KAVRIN_TRY_ASSIGN(parts, titles(builder, {"report.col.position", "ui.list.col_status",
                                            "report.col.decision"}));
  KAVRIN_TRY_ASSIGN(parts_middle, titles(builder, {"ui.detail.evidence", "report.col.changes",
                                                   "report.col.issues"}));
  parts.push_back(file + " A");
  parts.push_back(file + " B");
  parts.insert(parts.end(), parts_middle.begin(), parts_middle.end());
  // The unit is part of the title because the cells below hold bare numbers. Side A comes before
  // side B, as in the row.
  for (const std::string& side : {std::string(" A"), std::string(" B")}) parts.push_back(cut + side + " (mm)");
  for (const std::string& side : {std::string(" A"), std::string(" B")}) parts.push_back(area + side + " (mm\u00B2)");
  parts.push_back(pierces + " A");
  parts.push_back(pierces + " B");
  builder.sheet(Parts).header = std::move(parts);

  KAVRIN_TRY_ASSIGN(source, builder.message("report.col.source"));
  KAVRIN_TRY_ASSIGN(changes, titles(builder, {"report.col.position", "report.col.category",
                                              "ui.list.col_finding", "report.col.before",
                                              "report.col.after", "report.col.unit",
                                              "report.col.delta"}));
  // The two source columns go between the delta and the basis, which is why the other titles come
  // in two groups.
  changes.push_back(source + " A");
  changes.push_back(source + " B");
  KAVRIN_TRY_ASSIGN(changes_end, titles(builder, {"report.col.basis", "report.col.severity",
                                                  "report.col.decision", "ui.action.note",
                                                  "report.col.id"}));
  changes.insert(changes.end(), changes_end.begin(), changes_end.end());
  builder.sheet(Changes).header = std::move(changes);

  KAVRIN_TRY_ASSIGN(issues, titles(builder, {"report.col.position", "ui.list.col_finding",
                                             "report.col.severity", "report.col.source",
                                             "report.col.id"}));
  builder.sheet(Issues).header = std::move(issues);
  KAVRIN_TRY_ASSIGN(sources, titles(builder, {"report.col.side", "report.col.file",
                                              "report.col.category", "report.col.reading"}));
  builder.sheet(Sources).header = std::move(sources);
  KAVRIN_TRY_ASSIGN(decisions, titles(builder, {"report.col.position", "ui.list.col_finding",
                                                "report.col.decision", "ui.action.note",
                                                "report.sum.report_version"}));
  builder.sheet(Decisions).header = std::move(decisions);
  KAVRIN_TRY_ASSIGN(estimates, titles(builder, {"report.col.position", "report.col.side"}));
  // The name of the currency code standard is the same in every language, so it is not looked up.
  // The cells below hold the currency code.
  estimates.push_back("ISO 4217");
  // The six figures must stand in the order in which estimate_rows walks through them.
  KAVRIN_TRY_ASSIGN(figures, titles(builder, {"report.figure.mass_kg", "report.figure.cut_time_min",
                                              "report.figure.material_cost",
                                              "report.figure.machine_cost",
                                              "report.figure.piece_cost",
                                              "report.figure.order_cost"}));
  estimates.insert(estimates.end(), figures.begin(), figures.end());
  builder.sheet(Estimates).header = std::move(estimates);
  return kavrin_model::Ok{};
}

}  // namespace kavrin_report::model
