#pragma once
// Joining text items into lines, by the indexed search that text::lines uses or by trying every
// open line (the reference the tests hold it to).

#include <vector>

#include "kavrin_sheets/text.hpp"

namespace kavrin_sheets::text {

std::vector<Line> join_lines(const std::vector<Text>& texts, bool scan_all);

}  // namespace kavrin_sheets::text
