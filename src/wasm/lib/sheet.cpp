// The view of one page of a PDF sheet of a delivery, in the view format of drawings: its strokes
// as open polylines, its texts as labels, and its largest grey picture as output bytes.

#include <cstddef>

#include "kavrin_model/json/write.hpp"
#include "kavrin_sheets/answer.hpp"
#include "kavrin_wasm/answer.hpp"
#include "kavrin_wasm/readers.hpp"
#include "kavrin_wasm/state.hpp"

namespace kavrin_wasm {

namespace json = kavrin_model::json;
using kavrin_sheets::PdfError;

namespace {

// Limits what is drawn, not what is counted: for a page of 500,000 strokes the answer says 500000
// under "strokes" while its paths cover the first 400,000.
constexpr std::size_t kMostStrokes = 400'000;

bool ends_in_pdf(std::string_view name) {
  // Without this test the subtraction below would wrap around for a short name, and substr would
  // throw.
  if (name.size() < 4) return false;
  const std::string_view end = name.substr(name.size() - 4);
  const char* pdf = ".pdf";
  for (std::size_t i = 0; i < 4; ++i) {
    // Folds ASCII capitals alone, so "s.PDF" passes: 'P' is 80, and 80 + 32 is 'p'.
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] + 32) : end[i];
    if (c != pdf[i]) return false;
  }
  return true;
}

void point(std::string& out, double x, double y) {
  out += '[';
  json::write_f64(out, x);
  out += ',';
  json::write_f64(out, y);
  out += ']';
}

const char* kind_name(kavrin_sheets::PageKind kind) {
  switch (kind) {
    case kavrin_sheets::PageKind::Drawn: return "vector";
    case kavrin_sheets::PageKind::Scan: return "scan";
    case kavrin_sheets::PageKind::Blank: return "blank";
  }
  return "vector";
}

// Neighbouring strokes that meet exactly make one polyline.
std::vector<std::vector<std::pair<double, double>>> polylines(
    const std::vector<kavrin_sheets::Stroke>& strokes) {
  std::vector<std::vector<std::pair<double, double>>> lines;
  const std::size_t count = std::min(strokes.size(), kMostStrokes);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& s = strokes[i];
    // Looks only at the end of the newest line and compares exactly. (0,0)-(10,0) followed by
    // (10,0)-(10,5) gives one line of three points; a stroke that touches an older line, or
    // touches with its far end, starts a new one. Each line begins with two points, so the inner
    // back() always has an element.
    if (!lines.empty() && lines.back().back() == std::pair{s.x1, s.y1}) {
      lines.back().emplace_back(s.x2, s.y2);
    } else {
      lines.push_back({{s.x1, s.y1}, {s.x2, s.y2}});
    }
  }
  return lines;
}

}  // namespace

std::string ModuleState::sheet(std::uint32_t handle, std::string_view file, std::int64_t page) {
  // Cleared before any check, so that a request that fails does not leave the picture of an
  // earlier one to be taken.
  output_.clear();
  const Delivery* delivery = find(handle);
  if (!delivery) return answer::stale("no such delivery");
  const auto found = delivery->package.files().find(file);
  if (found == delivery->package.files().end()) return answer::none("missing");
  const std::string& bytes = found->second;
  // Name and content must both fit: PDF bytes under a name such as "s.txt" are answered as
  // unreadable.
  if (!ends_in_pdf(file) || kavrin_sheets::answer::check_pdf(bytes)) return answer::none("unreadable");
  // Tested after the file itself, so a missing or unsuitable file is reported as such even when no
  // reader is set.
  if (!(readers_ & kPdfReader)) return answer::none("reader");

  PdfQuestions reader(host_);
  auto read = kavrin_sheets::read(reader, bytes);
  if (!read) {
    const PdfError error = read.error();
    // These two errors concern the reader and get the same answer as having none; the other errors
    // are put down to the file.
    return answer::none(error == PdfError::ReaderFailed || error == PdfError::NoAnswer ? "reader"
                                                                                       : "unreadable");
  }
  const auto& pages = read->pages;
  // Pages count from 1. Both bounds are checked before the index is formed, as page 0 would
  // otherwise give index -1.
  if (page < 1 || static_cast<std::uint64_t>(page) > pages.size()) return answer::none("missing");
  const kavrin_sheets::Page& shown = pages[static_cast<std::size_t>(page - 1)];

  std::string out = R"({"sheet":{"kind":")";
  out += kind_name(shown.kind);
  out += R"(","page":)";
  json::write_i64(out, page);
  out += R"(,"pages":)";
  json::write_u64(out, pages.size());
  out += R"(,"picture":)";
  const kavrin_sheets::Image* picture = nullptr;
  // Starting below zero lets a picture with an empty box be chosen when there is no larger one.
  // The >= below makes the later of two equal areas win.
  double largest = -1;
  for (const auto& image : shown.images) {
    if (!image.grey) continue;
    const double area = (image.box[2] - image.box[0]) * (image.box[3] - image.box[1]);
    if (area >= largest) {
      largest = area;
      picture = &image;
    }
  }
  if (picture) {
    out += R"({"box":[)";
    for (std::size_t i = 0; i < 4; ++i) {
      if (i) out += ',';
      json::write_f64(out, picture->box[i]);
    }
    out += R"(],"height":)";
    json::write_u64(out, picture->grey->h);
    out += R"(,"width":)";
    json::write_u64(out, picture->grey->w);
    out += '}';
    // The pixels leave as raw output bytes; the text carries only the box and the size needed to
    // read them.
    output_.assign(picture->grey->bytes.begin(), picture->grey->bytes.end());
  } else {
    out += "null";
  }
  out += R"(,"strokes":)";
  json::write_u64(out, shown.strokes.size());
  out += R"(,"view":{"bbox_mm":[0,0,)";
  json::write_f64(out, shown.width);
  out += ',';
  json::write_f64(out, shown.height);
  out += R"(],"paths":[)";
  bool first = true;
  for (const auto& line : polylines(shown.strokes)) {
    if (!first) out += ',';
    first = false;
    out += R"({"closed":false,"depth":0,"layer":"","process":"cut","segments":[)";
    // A line of n points gives n - 1 segments, each from the point before to this one. As each
    // line has at least two points, no path is empty.
    for (std::size_t i = 1; i < line.size(); ++i) {
      if (i > 1) out += ',';
      out += R"({"a":)";
      point(out, line[i - 1].first, line[i - 1].second);
      out += R"(,"b":)";
      point(out, line[i].first, line[i].second);
      out += R"(,"t":"line"})";
    }
    out += "]}";
  }
  out += R"(],"texts":[)";
  first = true;
  for (const auto& text : shown.texts) {
    if (!first) out += ',';
    first = false;
    out += R"({"at":)";
    point(out, text.x, text.y);
    out += R"(,"content":)";
    json::write_string(out, text.text);
    out += R"(,"height":)";
    json::write_f64(out, text.size);
    out += R"(,"layer":"","rotation_deg":)";
    json::write_f64(out, text.angle);
    out += '}';
  }
  out += R"(],"unit":"mm"}}})";
  return out;
}

}  // namespace kavrin_wasm
