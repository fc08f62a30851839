#pragma once
// The PDF report: the report model laid out on pages of items (title, summary, position blocks
// with their drawings, the tables, the page frame), and those pages written as a PDF document.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_report/model/report.hpp"
#include "kavrin_report/pdf/flow.hpp"
#include "kavrin_report/request.hpp"

namespace kavrin_report::pdf {

// Paper sizes in points.
inline constexpr float kA4Width = 595.276f, kA4Height = 841.89f;
inline constexpr float kLetterWidth = 612.0f, kLetterHeight = 792.0f;

// The frame shows at most this many lines of the scope sentence.
inline constexpr std::size_t kScopeLines = 3;
// Flattened drawing points of one position panel, and of all panels of a report, in layout
// order; a panel that would pass either shows the note of an unreadable drawing.
inline constexpr std::size_t kPanelPoints = 1'000'000;
inline constexpr std::size_t kReportPoints = 50'000'000;

struct Pages {
  std::vector<Page> pages;
  float width = 0, height = 0;
};

// The points drawn by the panels of a report so far, against kReportPoints.
struct PointBudget {
  std::size_t used = 0;
  std::size_t report = kReportPoints;
  std::size_t panel = kPanelPoints;
};

// The report laid out on A4 or Letter pages, each page frame in front of its items.
model::ReportResult<Pages> layout(const model::Input& input, const model::Report& report,
                                  Paper paper);

// For each row, one text per listed column (counted from 1): a text cell's text, a number with
// at most six decimals in the locale's form, empty for an empty cell or a column past the end.
std::vector<Cells> rows_text(std::string_view locale,
                             const std::vector<std::vector<model::Cell>>& rows,
                             const std::vector<std::size_t>& columns);

// The block of one listed position at the flow's cursor: badge, title, files, the two drawings
// at one scale with the findings marked, the numbered findings and the quality lines.
model::ReportResult<kavrin_model::Ok> part_block(Flow& flow, const model::Input& input,
                                                 std::string_view locale, const model::Part& part,
                                                 PointBudget& budget);

// The creation date of a start time text "YYYY-MM-DDTHH:MM:SS…": fields clamped to their
// ranges; none when the text is shorter or a field is not digits.
std::optional<kavrin_pdf_out::DateTime> creation_date(std::string_view started);

// The laid-out pages as PDF bytes, with the report's title, creator, producer and creation date.
// `run` runs the jobs of drawing and compressing the pages, maybe side by side; the bytes are
// the same whatever runs them.
model::ReportResult<std::string> write(const Pages& pages, const model::Report& report,
                                       const kavrin_pdf_out::Runner& run = {});

}  // namespace kavrin_report::pdf
