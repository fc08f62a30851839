#pragma once
// The formats a run folder can hold, in their fixed order, with the file each one writes.

#include <array>
#include <string_view>

namespace kavrin {

struct RunFormat {
  std::string_view word;
  std::string_view file;
};

inline constexpr std::array<RunFormat, 5> kRunFormats{{{"json", "result.json"},
                                                       {"pdf", "report.pdf"},
                                                       {"pdf-letter", "report-letter.pdf"},
                                                       {"xlsx", "report.xlsx"},
                                                       {"csv", "changes.csv"}}};

}  // namespace kavrin
