/*
 * Turns laid-out pages into the bytes of a PDF file. write loads the fonts, opens a document with
 * the faces, sets its properties from the report, checks the page size and then has each page's
 * items drawn in list order by the draw overload for their kind. The creation date is the run's
 * start time, not the time of writing, and is absent when that text cannot be parsed. A failing
 * step ends the write with an error, while a rectangle or line with a coordinate that is not
 * finite is left out.
 */
#include <cmath>
#include <limits>

#include "kavrin_report/pdf/document.hpp"
#include "kavrin_report/pdf/report.hpp"

namespace kavrin_report::pdf {

using kavrin_model::fail;
using model::ReportError;

namespace {

bool finite(float v) { return std::isfinite(v); }

// A page side the writer takes: positive, finite, normal, below the largest float.
bool page_side(float v) {
  // isnormal already turns away zero, subnormal values, infinity and NaN; the last test also
  // excludes the largest float itself.
  return std::isnormal(v) && v > 0 && v < std::numeric_limits<float>::max();
}

void draw(kavrin_pdf_out::Canvas& canvas, const Fonts&, const Rect& rect) {
  // Zero or negative sides become 0.01, so a flat rule still has an area to fill. NaN compares
  // false, so std::max returns it unchanged and the check below drops the rectangle.
  const float w = std::max(rect.w, 0.01f), h = std::max(rect.h, 0.01f);
  if (!finite(rect.x) || !finite(rect.y) || !finite(w) || !finite(h)) return;
  kavrin_pdf_out::Path path;
  path.move_to({rect.x, rect.y});
  path.line_to({rect.x + w, rect.y});
  path.line_to({rect.x + w, rect.y + h});
  path.line_to({rect.x, rect.y + h});
  path.close();
  std::optional<kavrin_pdf_out::Fill> fill;
  if (rect.fill) fill = kavrin_pdf_out::Fill{*rect.fill};
  std::optional<kavrin_pdf_out::Stroke> stroke;
  if (rect.stroke) {
    stroke.emplace();
    stroke->colour = rect.stroke->colour;
    stroke->width = rect.stroke->width;
  }
  canvas.draw_path(path, fill, stroke);
}

void draw(kavrin_pdf_out::Canvas& canvas, const Fonts&, const Path& line) {
  if (line.points.size() < 2) return;
  kavrin_pdf_out::Path path;
  path.reserve(line.points.size());
  path.move_to({line.points[0][0], line.points[0][1]});
  for (std::size_t i = 1; i < line.points.size(); ++i) {
    path.line_to({line.points[i][0], line.points[i][1]});
  }
  if (!path.finite()) return;
  kavrin_pdf_out::Stroke stroke;
  stroke.colour = line.colour;
  stroke.width = line.width;
  if (line.dashed) stroke.dash = {2.5f, 1.5f};
  canvas.draw_path(path, std::nullopt, stroke);
}

void draw(kavrin_pdf_out::Canvas& canvas, const Fonts& fonts, const Text& text) {
  draw_runs(canvas, fonts, {text.x, text.y}, text.size, text.text, text.bold, text.colour);
}

// The `digits` digits of `text` at `at` as a number, or none.
std::optional<int> field(std::string_view text, std::size_t at, std::size_t digits) {
  // Indexes the text directly, so the caller first makes sure it reaches at + digits, as
  // creation_date does with its minimum of 19.
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<kavrin_pdf_out::DateTime> creation_date(std::string_view started) {
  if (started.size() < 19) return std::nullopt;
  const auto year = field(started, 0, 4), month = field(started, 5, 2), day = field(started, 8, 2);
  const auto hour = field(started, 11, 2), minute = field(started, 14, 2);
  const auto second = field(started, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // Digits alone cannot give a negative number, so the time fields need an upper limit only, while
  // a month or day of 00 is raised to 1.
  return kavrin_pdf_out::DateTime{*year,
                                  std::clamp(*month, 1, 12),
                                  std::clamp(*day, 1, 31),
                                  std::min(*hour, 23),
                                  std::min(*minute, 59),
                                  std::min(*second, 59)};
}

model::ReportResult<std::string> write(const Pages& pages, const model::Report& report,
                                       const kavrin_pdf_out::Runner& run) {
  auto loaded = Fonts::load();
  if (!loaded) return fail(ReportError::write(loaded.error()));
  const Fonts& fonts = *loaded;
  KAVRIN_TRY_ASSIGN(document, document_with_faces());
  document.set_info({report.title, "Kavrin",
                     "Kavrin " + std::string(report.result.engine_version.text()),
                     creation_date(report.result.timings.started_utc.text())});
  if (!page_side(pages.width) || !page_side(pages.height)) {
    return fail(ReportError::write("page size"));
  }
  const auto added = document.add_pages(
      pages.pages.size(), pages.width, pages.height,
      [&](std::size_t i, kavrin_pdf_out::Canvas& canvas) {
        for (const Item& item : pages.pages[i]) {
          // The visitor picks draw by the item's type, so a new kind of item needs an overload
          // above with the same parameters or this will not compile.
          std::visit([&](const auto& drawn) { draw(canvas, fonts, drawn); }, item);
        }
      },
      run);
  if (!added) return fail(ReportError::write("page size"));
  auto bytes = document.finish();
  if (!bytes) return fail(ReportError::write(std::move(bytes).error()));
  return std::move(bytes).value();
}

}  // namespace kavrin_report::pdf
