#pragma once
// One drawing in a file of its own: a PDF page true to scale (or reduced to fit a paper size), or
// an SVG picture in millimetres.

#include <optional>
#include <string>
#include <string_view>

#include "kavrin_model/result.hpp"
#include "kavrin_pdf_out/document.hpp"
#include "kavrin_report/drawing/view.hpp"
#include "kavrin_report/model/error.hpp"

namespace kavrin_report::single {

enum class Choice { Svg, Drawing, A4, A3, Letter };

// The scale (1 for true size) and the page size in mm of a PDF.
struct Page {
  double scale;
  double width_mm, height_mm;
};

struct Rendered {
  std::string bytes;
  std::string_view ending;      // "pdf" or "svg"
  std::string_view media_type;  // "application/pdf" or "image/svg+xml"
  std::optional<Page> page;     // for a PDF
};

// The box to show, in mm.
struct Box {
  double min_x, min_y, max_x, max_y;
};

struct Pdf {
  std::string bytes;
  Page page;
};

kavrin_model::Result<Rendered, model::ReportError> write(const drawing::View& view, Choice choice);
kavrin_model::Result<Box, model::ReportError> extent(const drawing::View& view);
// `choice` is the page: Drawing or a paper size.
kavrin_model::Result<Pdf, model::ReportError> pdf(const drawing::View& view, Choice choice);
kavrin_model::Result<std::string, model::ReportError> svg(const drawing::View& view);

// Drawing millimetres (y up) to page points from the top-left corner (y down).
struct Mapping {
  double offset_x, offset_y;  // mm from the page's left and top edges to the box
  double scale;
  double min_x, max_y;        // of the box to show
  kavrin_pdf_out::Point operator()(double x, double y) const;
};

// The arc about (cx, cy) of radius r from angle `start` turning by `sweep` (radians) as one to
// four cubic pieces appended to `path`, every point through `map`; the last piece ends at `end`
// when one is given.
void arc(kavrin_pdf_out::Path& path, const Mapping& map, double cx, double cy, double r,
         double start, double sweep, const std::optional<drawing::Point>& end);

// The SVG path commands of a contour's segments (circles give none).
std::string path_data(const drawing::Contour& contour);

}  // namespace kavrin_report::single
