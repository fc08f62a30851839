/*
 * Turns one DXF drawing into an SVG or PDF file. The output format is settled from the --out name
 * and --paper before the input is opened, so a wrong output is reported even when the drawing does
 * not exist. The file is then loaded, read into a view with the given unit and layers, rendered in
 * memory and written last. Each step returns its complaint at once, so a drawing that fails to
 * read or render leaves no output behind. When the rendering comes with a page, its scale and size
 * are printed on standard output.
 */
#include <cmath>
#include <cstdio>

#include "kavrin_cli/normalized.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_cli/tools.hpp"
#include "kavrin_engine/tools/reading.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_report/drawing/view.hpp"
#include "kavrin_report/single/single.hpp"

namespace kavrin::tools {

using kavrin_model::fail;
using kavrin_report::single::Choice;

namespace {

// Shared by an extension that is neither svg nor pdf and by --paper given for anything but a PDF.
const std::string kWrongOut = "--out names an .svg or a .pdf file; --paper goes with a PDF";

// The extension of the path's last component: after its last ".", none for a component that
// begins with its only dot, for "..", or for bytes that are not UTF-8.
std::string_view extension(std::string_view path) {
  const auto slash = path.rfind('/');
  // Only the last component counts, so a dot in a folder's name is no extension: "v1.2/part" gives
  // none.
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || last == "..") return {};
  const std::string_view out = last.substr(dot + 1);
  return kavrin_model::valid_utf8(out) ? out : std::string_view{};
}

// `paper` is null when --paper was not given; a PDF then gets the same page as with "--paper
// drawing". Extension and paper names are compared exactly, so "part.SVG" and "A4" are refused.
Outcome<Choice> choice_of(const std::string& out, const std::string* paper) {
  const std::string_view ending = extension(out);
  if (paper) {
    // The extension is checked before the paper's name, so --paper with an .svg gets the complaint
    // about --out whatever paper it names.
    if (ending != "pdf") return fail(usage(kWrongOut));
    if (*paper == "drawing") return Choice::Drawing;
    if (*paper == "a4") return Choice::A4;
    if (*paper == "a3") return Choice::A3;
    if (*paper == "letter") return Choice::Letter;
    return fail(usage("--paper is drawing, a4, a3 or letter"));
  }
  if (ending == "svg") return Choice::Svg;
  if (ending == "pdf") return Choice::Drawing;
  return fail(usage(kWrongOut));
}

Complaint writer_failed(const kavrin_report::model::ReportError& error, const std::string& path) {
  using Kind = kavrin_report::model::ReportError::Kind;
  // For this kind the error's text is a keyword, not a sentence: "unit" and "empty" have their own
  // messages, and any other keyword is reported as too large.
  if (error.kind == Kind::Unavailable) {
    if (error.text == "unit") return failed(path + ": the drawing states no unit; say it with --unit");
    if (error.text == "empty") {
      return failed(path + ": nothing to draw on the layers that are read; see facts, --layer and --others");
    }
    return failed(path + ": too large to convert");
  }
  return failed(error.display());
}

// "1:1" at true size, else "1:" and the reduction with three decimals.
std::string scale_text(double scale) {
  // A scale within 1e-12 of 1 counts as true size, so rounding in the division does not turn "1:1"
  // into "1:1.000".
  if (std::fabs(scale - 1) < 1e-12) return "1:1";
  char text[64];
  // A scale of 0.277 gives 1 / 0.277 = 3.6101, printed as "1:3.610".
  std::snprintf(text, sizeof text, "1:%.3f", 1 / scale);
  return text;
}

}  // namespace

Ending convert(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(given, reading(arguments));
  const std::string* out = given.args.value("--out");
  // The empty message makes the complaint the usage text alone.
  if (!out || given.args.files.size() != 1) return fail(usage(""));
  KAVRIN_TRY_ASSIGN(choice, choice_of(*out, given.args.value("--paper")));
  const std::string& path = given.args.files[0];
  KAVRIN_TRY_ASSIGN(file, one(path));
  auto value = kavrin_engine::tools::view(file.package, file.name, given.reading);
  if (!value.ok()) return fail(failed_tool(value.error(), path));
  auto view = kavrin_report::drawing::View::from_value(*value);
  if (!view.ok()) return fail(failed(view.error().display()));
  auto rendered = kavrin_report::single::write(*view, choice);
  if (!rendered.ok()) return fail(writer_failed(rendered.error(), path));
  KAVRIN_TRY(out::write(*out, rendered->bytes));
  // An SVG comes without a page, so this line is printed for PDFs only.
  if (const auto& page = rendered->page) {
    KAVRIN_TRY(out::say(*out + ": scale " + scale_text(page->scale) + " on " +
                        normalized::decimal(page->width_mm) + " x " +
                        normalized::decimal(page->height_mm) + " mm\n"));
  }
  return 0;
}

}  // namespace kavrin::tools
