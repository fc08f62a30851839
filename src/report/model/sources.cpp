/*
 * Turns the source references of a finding into one line of text for a single revision or for
 * both. source() keeps the references of one side and passes each to the described() overload for
 * its kind; both_sources() calls source() for A and then B and labels what comes back.
 */
#include <string>
#include <variant>

#include "kavrin_report/model/words.hpp"

namespace kavrin_report::model {

namespace {

constexpr std::string_view dot = " \u00B7 ";

std::string described(const contract::SourceRef::File& ref) { return ref.file; }

std::string described(const contract::SourceRef::DxfEntity& ref) {
  std::string text = ref.file;
  // An absent part takes its dot with it: file "p.dxf" with handle "2F" and no layer reads "p.dxf
  // · #2F".
  if (ref.layer) text.append(dot).append(*ref.layer);
  if (ref.handle) text.append(dot).append("#").append(*ref.handle);
  return text;
}

std::string described(const contract::SourceRef::TableCell& ref) {
  std::string text = ref.file;
  if (ref.sheet) text.append(dot).append(*ref.sheet);
  return text.append(dot).append(ref.cell.text());
}

std::string described(const contract::SourceRef::PdfRegion& ref) {
  return std::string(ref.file).append(dot).append(std::to_string(ref.page));
}

std::string described(const contract::SourceRef::StepFace& ref) {
  std::string text = std::string(ref.file).append(dot);
  for (std::size_t i = 0; i < ref.component_path.size(); ++i) {
    if (i > 0) text += '/';
    text += ref.component_path[i];
  }
  return text;
}

}  // namespace

std::string source(std::span<const contract::SourceRef> refs, contract::Side side) {
  std::string text;
  bool first = true;
  for (const contract::SourceRef& ref : refs) {
    // The overload is picked at compile time, so a new kind of reference needs a `side` and its
    // own described(). The return inside leaves just this visit, and the loop goes on.
    std::visit(
        [&](const auto& kind) {
          if (kind.side != side) return;
          if (!first) text += " | ";
          first = false;
          text += described(kind);
        },
        ref.variant);
  }
  return text;
}

std::string both_sources(std::span<const contract::SourceRef> refs) {
  std::string text;
  for (const auto& [side, label] :
       {std::pair{contract::Side::A, "A: "}, std::pair{contract::Side::B, "B: "}}) {
    const std::string of_side = source(refs, side);
    // A side without references gets no label, as in "B: p.dxf" alone.
    if (of_side.empty()) continue;
    if (!text.empty()) text += "  |  ";
    text.append(label).append(of_side);
  }
  return text;
}

}  // namespace kavrin_report::model
