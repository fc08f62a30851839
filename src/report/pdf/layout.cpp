/*
 * Lays a report out as finished pages of text and rectangles. layout() first wraps the scope and
 * the notices, because their height decides where the content of each page starts; sections() then
 * fills the flow below that line. The frame with title, notices and footer is built last, when the
 * number of pages is known, and goes in front of each page's content. A missing sheet or a failed
 * text lookup ends the layout with an error.
 */
#include "kavrin_model/utf8.hpp"
#include "kavrin_report/pdf/report.hpp"
#include "say.hpp"

namespace kavrin_report::pdf {

using kavrin_model::fail;
using model::ReportError;
using model::ReportResult;

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// The scope lines of the frame: at most kScopeLines, the last one ending in "…" when lines were
// left out, characters dropped from its end until it fits.
std::vector<std::string> scope_lines(const Fonts& fonts, std::string_view scope, float largest) {
  std::vector<std::string> lines = fonts.wrap(fonts.clean(scope), false, 7.5f, largest);
  if (lines.size() <= kScopeLines) return lines;
  lines.resize(kScopeLines);
  std::string& last = lines.back();
  // Measures with the ellipsis attached, so the finished line fits. If not even one character fits
  // beside it, the ellipsis stands alone.
  while (!last.empty() && fonts.width(last + std::string(kEllipsis), 7.5f) > largest) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to cut whole characters: for a final C3
    // A9 it passes A9 and cuts at C3.
    std::size_t end = last.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(last[end]) & 0xC0) == 0x80) --end;
    last.resize(end);
  }
  last += kEllipsis;
  return lines;
}

Cells header_of(const model::Sheet& sheet, const std::vector<std::size_t>& columns) {
  Cells head;
  for (std::size_t column : columns) {
    // Columns count from 1. One past the header gives an empty cell, so the later headings keep
    // their places; 0 wraps to the largest size_t and also ends up empty.
    head.push_back(column - 1 < sheet.header.size() ? sheet.header[column - 1] : std::string());
  }
  return head;
}

// Turns an absent sheet into a write error with the given message, so callers can use the pointer
// without a null test.
ReportResult<const model::Sheet*> required(const model::Report& report, std::string_view name,
                                           std::string_view missing) {
  const model::Sheet* sheet = report.sheet(name);
  if (sheet == nullptr) return fail(ReportError::write(std::string(missing)));
  return sheet;
}

// A part with both sides, no issues and either no findings or only commercial ones gets no block
// of its own; the commercial rows appear in the table built from the "Changes" sheet.
bool listed(const model::Part& part) {
  if (!part.issues.empty() || !part.before || !part.after) return true;
  for (const model::FindingLine& finding : part.findings) {
    if (finding.category != "commercial") return true;
  }
  return false;
}

// The sections in their order, laid out on the flow.
ReportResult<kavrin_model::Ok> sections(Flow& flow, const model::Input& input,
                                        const model::Report& report) {
  const std::string_view locale = report.locale;
  const float content = flow.width - 84.0f;
  flow.paragraph(report.title, true, colour::ink, 42.0f, content, 18.0f);
  flow.y += 6.0f;

  KAVRIN_TRY_ASSIGN(summary, required(report, "Summary", "no summary"));
  // The fractions add up to 1, so the columns fill the width of the rules. Their number must match
  // the columns asked for, because Flow::row() ignores whatever has no partner.
  flow.table({0.42f, 0.58f}, summary->header, rows_text(locale, summary->rows, {1, 2}), 8.5f);

  if (report.parts.empty()) {
    flow.y += 6.0f;
    KAVRIN_TRY_ASSIGN(none, say(locale, "report.no_contour_changes"));
    flow.paragraph(none, false, colour::ink, 42.0f, content, 9.0f);
  } else if (std::any_of(report.parts.begin(), report.parts.end(), listed)) {
    KAVRIN_TRY_ASSIGN(heading, say(locale, "report.parts_heading"));
    flow.heading(heading);
    if (input.anonymous) {
      KAVRIN_TRY_ASSIGN(omitted, say(locale, "report.excerpt_omitted"));
      flow.paragraph(omitted, false, colour::muted, 42.0f, content, 8.0f);
    }
    // Declared outside the loop, so the part blocks are handed the same budget and not a fresh one
    // each.
    PointBudget budget;
    for (const model::Part& part : report.parts) {
      if (listed(part)) KAVRIN_TRY(part_block(flow, input, locale, part, budget));
    }
  }

  KAVRIN_TRY_ASSIGN(changes, required(report, "Changes", "no changes"));
  KAVRIN_TRY_ASSIGN(commercial_text, say(locale, "ui.detail.commercial"));
  const model::Cell commercial = model::Cell::from(commercial_text);
  std::vector<std::vector<model::Cell>> bom;
  for (const auto& row : changes->rows) {
    // Rows are recognised by their translated label, so the sheet must hold exactly the text that
    // say() gives for this locale; a row with another wording is left out.
    if (row.size() >= 2 && row[1] == commercial) bom.push_back(row);
  }
  if (!bom.empty()) {
    // The same list picks headings and cells, which keeps them aligned, and its eight entries pair
    // with the eight fractions below.
    const std::vector<std::size_t> columns = {1, 3, 4, 5, 7, 8, 9, 13};
    KAVRIN_TRY_ASSIGN(heading, say(locale, "report.bom_heading"));
    flow.heading(heading);
    flow.table({0.09f, 0.15f, 0.10f, 0.10f, 0.10f, 0.155f, 0.155f, 0.15f},
               header_of(*changes, columns), rows_text(locale, bom, columns), 7.5f);
  }

  KAVRIN_TRY_ASSIGN(estimates_heading, say(locale, "report.estimates_heading"));
  flow.heading(estimates_heading);
  KAVRIN_TRY_ASSIGN(estimates, required(report, "Estimates", "no estimates"));
  std::vector<std::vector<model::Cell>> notes, estimated;
  // A row with fewer than two cells is a note and is printed as a paragraph; the others go to the
  // table. An empty row counts as a note and still takes up a line.
  for (const auto& row : estimates->rows) (row.size() < 2 ? notes : estimated).push_back(row);
  for (const Cells& note : rows_text(locale, notes, {1})) {
    flow.paragraph(note[0], false, colour::ink, 42.0f, content, 9.0f);
  }
  if (!estimated.empty()) {
    flow.y += 4.0f;
    flow.table({0.10f, 0.08f, 0.07f, 0.12f, 0.13f, 0.125f, 0.125f, 0.125f, 0.125f},
               estimates->header, rows_text(locale, estimated, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 6.5f);
  }

  KAVRIN_TRY_ASSIGN(issues, required(report, "Issues", "no issues"));
  const std::vector<std::size_t> issue_columns = {2, 3, 4};
  std::vector<std::vector<model::Cell>> unresolved;
  for (const auto& row : issues->rows) {
    // Only issues with an empty first cell are shown here, and the printed columns start at 2
    // because that cell has nothing to say.
    if (!row.empty() && row[0].empty()) unresolved.push_back(row);
  }
  if (!unresolved.empty()) {
    KAVRIN_TRY_ASSIGN(heading, say(locale, "report.unresolved_heading"));
    flow.heading(heading);
    flow.table({0.5f, 0.15f, 0.35f}, header_of(*issues, issue_columns),
               rows_text(locale, unresolved, issue_columns), 8.0f);
  }

  // The sheet has to exist even when it has no rows; only then is the section skipped without an
  // error.
  KAVRIN_TRY_ASSIGN(sources, required(report, "Sources", "no sources"));
  if (!sources->rows.empty()) {
    KAVRIN_TRY_ASSIGN(heading, say(locale, "report.sources_heading"));
    flow.heading(heading);
    flow.table({0.12f, 0.30f, 0.13f, 0.45f}, sources->header,
               rows_text(locale, sources->rows, {1, 2, 3, 4}), 7.5f);
  }
  return kavrin_model::Ok{};
}

}  // namespace

// Gives each row exactly one text per requested column, however short the row is. Text is copied,
// a number is formatted for the locale, and anything else becomes empty: columns {1, 3} on a
// two-cell row give the first cell and an empty text.
std::vector<Cells> rows_text(std::string_view locale,
                             const std::vector<std::vector<model::Cell>>& rows,
                             const std::vector<std::size_t>& columns) {
  std::vector<Cells> texts;
  texts.reserve(rows.size());
  for (const auto& row : rows) {
    Cells& cells = texts.emplace_back();
    cells.reserve(columns.size());
    for (std::size_t column : columns) {
      const model::Cell* cell = column >= 1 && column <= row.size() ? &row[column - 1] : nullptr;
      if (cell != nullptr && cell->text() != nullptr) {
        cells.push_back(*cell->text());
      } else if (cell != nullptr && cell->number() != nullptr) {
        cells.push_back(text::number(locale, 6, *cell->number()));
      } else {
        cells.emplace_back();
      }
    }
  }
  return texts;
}

ReportResult<Pages> layout(const model::Input& input, const model::Report& report, Paper paper) {
  auto loaded = Fonts::load();
  if (!loaded) return fail(ReportError::write(loaded.error()));
  // The flow keeps a pointer to these fonts, so `loaded` has to outlive it.
  const Fonts& fonts = *loaded;
  const float width = paper == Paper::Letter ? kLetterWidth : kA4Width;
  const float height = paper == Paper::Letter ? kLetterHeight : kA4Height;
  const float content = width - 84.0f;

  const std::vector<std::string> scope = scope_lines(fonts, report.scope, content);
  std::vector<std::vector<std::string>> notices;
  for (const auto* notice : {&report.incomplete_notice, &report.anonymous_note}) {
    // Narrower than the content by 12, since the text sits 6 units inside its background on either
    // side.
    if (*notice) notices.push_back(fonts.wrap(fonts.clean(**notice), true, 8.5f, width - 96.0f));
  }
  const float scope_bottom = 50.0f + 10.5f * static_cast<float>(scope.size());
  float notice_room = 0;
  // Must equal the steps of yb in the frame below, or the content would overlap the notices. Each
  // notice takes 12 per line, 6 of padding and a gap of 2; with two scope lines and a one-line
  // notice, the content starts at 71 + 20 + 10 = 101.
  for (const auto& lines : notices) notice_room += 12.0f * static_cast<float>(lines.size()) + 8.0f;
  Flow flow(fonts, width, height, scope_bottom + notice_room + 10.0f);
  KAVRIN_TRY(sections(flow, input, report));

  std::string reference;
  if (input.reference && !input.anonymous) {
    // Only the first wrapped line is kept, so a long reference fills at most half the content
    // width and stays clear of the other half. An anonymous report leaves it empty.
    reference = fonts.wrap(fonts.clean(*input.reference), false, 8.0f, 0.5f * content).front();
  }
  const std::string title = fonts.clean(report.title);
  const std::string footer = fonts.clean(
      "Kavrin " + std::string(report.result.engine_version.text()) + "  \xC2\xB7  " +
      std::string(report.result.run_id.text()) + "  \xC2\xB7  " +
      std::string(report.result.timings.started_utc.text()));
  // Taken after sections() has run, because each footer states the total.
  const std::size_t count = flow.pages.size();
  for (std::size_t i = 0; i < count; ++i) {
    Page frame;
    frame.push_back(Text{title, 42.0f, 36.0f, 9.0f, true, colour::ink});
    // Right-aligned by subtracting the measured width from the right margin; width() fits here
    // because the text is drawn in the regular weight.
    frame.push_back(Text{reference, (width - 42.0f) - fonts.width(reference, 8.0f), 36.0f, 8.0f,
                         false, colour::muted});
    frame.push_back(Rect{std::nullopt, colour::ink, 42.0f, 41.0f, content, 0.8f});
    for (std::size_t k = 0; k < scope.size(); ++k) {
      frame.push_back(Text{scope[k], 42.0f, 57.5f + 10.5f * static_cast<float>(k), 7.5f,
                           report.filtered, report.filtered ? colour::marker : colour::muted});
    }
    float yb = scope_bottom;
    for (const auto& lines : notices) {
      const float n = static_cast<float>(lines.size());
      // Goes into the list before its text, so that drawing in list order leaves the text on top.
      frame.push_back(Rect{std::nullopt, colour::notice, 42.0f, yb, content, 12.0f * n + 6.0f});
      for (std::size_t j = 0; j < lines.size(); ++j) {
        frame.push_back(Text{lines[j], 48.0f, yb + 12.0f + 12.0f * static_cast<float>(j), 8.5f,
                             true, colour::ink});
      }
      yb += 12.0f * n + 8.0f;
    }
    frame.push_back(Rect{std::nullopt, colour::hairline, 42.0f, height - 40.0f, content, 0.3f});
    frame.push_back(Text{footer, 42.0f, height - 28.0f, 7.5f, false, colour::muted});
    KAVRIN_TRY_ASSIGN(page_text, say(report.locale, "report.page",
                                     {{"page", i + 1}, {"pages", count}}));
    const std::string page = fonts.clean(page_text);
    frame.push_back(Text{page, (width - 42.0f) - fonts.width(page, 7.5f), height - 28.0f, 7.5f,
                         false, colour::muted});
    Page& items = flow.pages[i];
    // The content is moved behind the frame first, and only then does the frame replace the
    // emptied page; the other order would lose the content.
    frame.insert(frame.end(), std::make_move_iterator(items.begin()),
                 std::make_move_iterator(items.end()));
    items = std::move(frame);
  }
  return Pages{std::move(flow.pages), width, height};
}

}  // namespace kavrin_report::pdf
