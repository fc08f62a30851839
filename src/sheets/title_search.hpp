#pragma once
// Reading a title block with the bare labels' values searched among the lines within reach, as
// title::read does, or among every line (the reference the tests hold it to).

#include <vector>

#include "kavrin_sheets/title.hpp"

namespace kavrin_sheets::title {

Title read_title(const std::vector<text::Line>& lines, bool scan_all);

}  // namespace kavrin_sheets::title
