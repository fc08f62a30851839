#pragma once
// The door of the reports: one request, its run specification and a drawing loader in; the
// bytes of one file, or a ReportError, out.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_pdf_out/document.hpp"
#include "kavrin_report/drawing/view.hpp"
#include "kavrin_report/model/error.hpp"
#include "kavrin_report/model/input.hpp"

namespace kavrin_report {

namespace contract = kavrin_model::contract;

enum class Paper { A4, Letter };

// The variants of a Format, defined apart so that their member initializers are complete where
// the variant is declared; name them Format::Pdf and so on.
namespace format {
struct Pdf {
  Paper paper = Paper::A4;
  bool operator==(const Pdf&) const = default;
};
struct Xlsx {
  bool operator==(const Xlsx&) const = default;
};
struct Csv {
  std::string table;  // the name of one table of the model
  bool operator==(const Csv&) const = default;
};
struct Json {
  bool operator==(const Json&) const = default;
};
struct Svg {
  std::string position;  // a match identifier
  bool operator==(const Svg&) const = default;
};
struct Dxf {
  std::string position;
  bool operator==(const Dxf&) const = default;
};
}  // namespace format

// The one file to produce; the variant index is the format's tag.
struct Format {
  using Pdf = format::Pdf;
  using Xlsx = format::Xlsx;
  using Csv = format::Csv;
  using Json = format::Json;
  using Svg = format::Svg;
  using Dxf = format::Dxf;
  std::variant<Pdf, Xlsx, Csv, Json, Svg, Dxf> variant;
  bool operator==(const Format&) const = default;
};

struct Request {
  contract::RunResult result;
  std::vector<model::Entry> decisions;
  std::string locale;
  model::Filter filter;
  std::optional<std::string> reference;
  Format format;
  bool anonymous = false;
};

// (side, file name) -> the file's view, or none when no view can be made of it. Borrowed for
// one call and called on the caller's thread, one call at a time.
using Loader =
    std::function<std::optional<drawing::View>(contract::Side side, const std::string& file)>;

// The drawings a report in `format` can show, in the order of the positions: A then B of each
// position with a file there; nothing for an anonymous report.
std::vector<std::pair<contract::Side, std::string>> drawings_needed(
    const contract::RunResult& result, const Format& format, bool anonymous);

// The input of a request, no drawings yet: the free texts from outside (search and reference)
// have every ill-formed UTF-8 sequence replaced by U+FFFD, since they reach every writer.
model::Input input_of(Request request, contract::RunSpec spec);

// Builds the model of the request, loads each needed drawing once per distinct side and file,
// and runs the format's writer; the PDF report's pages are drawn and compressed on `run`.
model::ReportResult<std::string> produce(Request request, contract::RunSpec spec,
                                         const Loader& loader,
                                         const kavrin_pdf_out::Runner& run = {});

// Builds the model of `input` and runs the writer of `format`.
model::ReportResult<std::string> export_report(const model::Input& input, const Format& format);

}  // namespace kavrin_report
