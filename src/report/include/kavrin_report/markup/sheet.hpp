#pragma once
// The mark-up sheet of one position: drawing B as delivered, drawing A moved onto it by the
// match's placement, a numbered box per geometry or process finding, and the note lines drawn
// under it. The SVG and DXF writers share it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kavrin_model/contract/match.hpp"
#include "kavrin_report/drawing/view.hpp"
#include "kavrin_report/model/error.hpp"
#include "kavrin_report/model/input.hpp"
#include "kavrin_report/model/report.hpp"

namespace kavrin_report::markup {

struct Mark {
  std::size_t number;  // from 1, in finding order
  drawing::Box box;
};

struct Sheet {
  const model::Part* part = nullptr;  // the position drawn
  std::vector<Mark> marks;
  std::vector<std::string> notes;  // notes[0] describes the sheet, notes[1] titles it
  const drawing::View* a = nullptr;  // drawing A, when it can be shown
  const drawing::View* b = nullptr;  // drawing B, when it can be shown
  std::optional<kavrin_model::contract::Transform> placement;  // carries A onto a shown B
  drawing::Point min{};  // the box of the shown drawings and the marks
  drawing::Point max{};
};

// The sheet of the position whose match identifier is `position`, from the drawings loaded into
// the input. Unavailable for an anonymous export, a position that the report does not list, or a
// position with neither drawing to show.
model::ReportResult<Sheet> sheet(const model::Input& input, const model::Report& report,
                                 std::string_view position);

}  // namespace kavrin_report::markup
