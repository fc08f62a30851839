#pragma once
// Which number formats of a workbook show a date or a time.

#include <cstdint>
#include <string_view>

namespace kavrin_engine::table::xlsx {

// The built-in formats 14 to 22 and 45 to 47, and the East Asian date formats 27 to 36 and 50
// to 58.
bool is_builtin_date_format(std::uint64_t id);

// A format code shows a date or time when, outside quoted text, escaped characters and
// bracketed sections, it holds one of the letters d, m, y, h or s, or when it has an elapsed
// time section such as [h].
bool is_date_format(std::string_view code);

}  // namespace kavrin_engine::table::xlsx
