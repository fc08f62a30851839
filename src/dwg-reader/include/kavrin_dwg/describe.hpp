#pragma once
// The description of one DWG file as the answer "kavrin.dwg/1": its first bytes and release
// checked here, the drawing read by the library, walked into DXF groups, and the library's notes.

#include <string>
#include <string_view>

#include "kavrin_dwg/read.hpp"

namespace kavrin_dwg {

// The answer's bytes in three parts, so that the large groups are never copied: the answer is
// head + groups + tail (groups is empty in an error answer).
struct Answer {
  std::string head;
  std::string groups;
  std::string tail;

  std::string joined() const { return head + groups + tail; }
};

// Never refuses by failing: an unreadable file is an error answer.
Answer describe(std::string_view bytes, Library& library);

}  // namespace kavrin_dwg
