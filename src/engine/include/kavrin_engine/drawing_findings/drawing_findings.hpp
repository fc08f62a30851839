#pragma once
// The quality findings of one side's drawing of a position: what went wrong reading and
// measuring the file.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_engine/findings/diagnostic.hpp"
#include "kavrin_engine/side/side_data.hpp"

namespace kavrin_engine {

// Appends the findings for `file` (none without a file) to `quality`: one error or review
// finding for a drawing that was not read; for a read one its measurement issues, its reader
// problems, its uninterpreted entity types, then the DWG integrity and remark notes. True when
// the drawing was read and can be compared.
bool drawing_findings(Side side, const std::map<std::string, Loaded, std::less<>>& loaded,
                      std::optional<std::string_view> file, std::vector<Diagnostic>& quality);

// The same for a drawing of the side; a released one is looked at whole.
bool drawing_findings(const SideData& side, std::optional<std::string_view> file,
                      std::vector<Diagnostic>& quality);

}  // namespace kavrin_engine
