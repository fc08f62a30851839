/*
 * Ties the reference, key or part number of a bill of materials row to the name of a file on one
 * side. resolve turns a written path into a known name; file_of and stands_for build on it and
 * turn to name stems when the reference does not settle the matter. The maps they read are filled
 * by the SideData constructor.
 */
#include <algorithm>

#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_text/unicode.hpp"
#include "ascii_fold.hpp"

namespace kavrin_engine {
namespace {

bool is_sheet_or_model(std::optional<FileRole> role) {
  return role == FileRole::DrawingPdf || role == FileRole::ModelStep;
}

// A row's key or part number as stems are written: trimmed, lower-cased.
std::string as_stem(std::string_view text) {
  std::string lower;
  kavrin_text::append_lower_full(lower, kavrin_text::trim_white_space(text));
  return lower;
}

}  // namespace

std::string SideData::resolve(std::string_view reference) const {
  std::string cleaned(reference);
  std::replace(cleaned.begin(), cleaned.end(), '\\', '/');
  std::string_view rest = cleaned;
  while (rest.starts_with("./")) rest.remove_prefix(2);
  std::string result(rest);
  if (roles_.contains(result)) return result;

  // With docs/list.csv as the main bill, sub/x.dxf is also tried as docs/sub/x.dxf.
  if (main_bom_) {
    const std::size_t slash = main_bom_->file.rfind('/');
    if (slash != std::string::npos) {
      std::string beside = main_bom_->file.substr(0, slash + 1) + result;
      if (roles_.contains(beside)) return beside;
    }
  }
  // Case is ignored last, and only if a single name folds to this text; otherwise the cleaned
  // reference comes back as it is.
  const auto folded = folded_.find(ascii_folded(result));
  if (folded != folded_.end() && folded->second.count == 1) return std::string(folded->second.name);
  return result;
}

std::optional<std::string> SideData::only_drawing_with_stem(std::string_view text) const {
  const auto it = stems_.find(as_stem(text));
  if (it == stems_.end() || it->second.size() != 1) return std::nullopt;
  return it->second.front();
}

std::optional<std::string> SideData::file_of(const bom::Row& row) const {
  if (row.file.kind == bom::Text::Kind::Text) {
    std::string resolved = resolve(row.file.value);
    // A name the side does not have has no role and is returned here too; only a sheet or model
    // sends the search on to the stems.
    if (!is_sheet_or_model(role(resolved))) return resolved;
  }
  if (auto drawing = only_drawing_with_stem(row.key)) return drawing;
  if (row.part_number.kind == bom::Text::Kind::Text)
    return only_drawing_with_stem(row.part_number.value);
  return std::nullopt;
}

bool SideData::stands_for(const bom::Row& row, std::string_view file) const {
  const std::optional<FileRole> file_role = role(file);
  if (!is_sheet_or_model(file_role)) return false;
  if (row.file.kind == bom::Text::Kind::Text) {
    const std::string resolved = resolve(row.file.value);
    // A reference to a sheet or model is final: a matching stem cannot overrule it.
    if (is_sheet_or_model(role(resolved))) return resolved == file;
  }
  std::string stem = name_stem(file);
  const auto count = sheet_stems_.find(std::pair{*file_role, stem});
  if (count == sheet_stems_.end() || count->second != 1) return false;
  if (stem == as_stem(row.key)) return true;
  return row.part_number.kind == bom::Text::Kind::Text && stem == as_stem(row.part_number.value);
}

}  // namespace kavrin_engine
