#pragma once
// The description of one DWG file as the answer "kavrin.dwg/1": its first bytes and release
// checked here, the drawing read by the library, walked into DXF groups, and the library's notes.

#include <string>
#include <string_view>
#include <vector>

#include "kavrin_dwg/read.hpp"

namespace kavrin_dwg {

// The answer's bytes in parts, so that the large groups are never copied: the answer is the
// head, the chunks of the groups in order (none in an error answer), and the tail.
struct Answer {
  std::string head;
  std::vector<std::string> groups;
  std::string tail;

  std::string joined() const;
};

// Never refuses by failing: an unreadable file is an error answer.
Answer describe(std::string_view bytes, Library& library);

}  // namespace kavrin_dwg
