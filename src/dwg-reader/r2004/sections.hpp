#pragma once
// The container of the 2004 family: the file header at 0x80, the page map and the section map,
// and the sections the drawing description needs, each assembled from its data pages.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../reading.hpp"

namespace kavrin_dwg::r2004 {

struct Sections {
  std::string header;   // "AcDb:Header"
  std::string classes;  // "AcDb:Classes"
  std::string handles;  // "AcDb:Handles"
  std::string objects;  // "AcDb:AcDbObjects"
};

// Whether two of the byte ranges [first, second) that pages were placed at overlap.
inline bool overlap(std::vector<std::pair<std::uint64_t, std::uint64_t>>& placed) {
  std::sort(placed.begin(), placed.end());
  for (std::size_t i = 1; i < placed.size(); ++i)
    if (placed[i].first < placed[i - 1].second) return true;
  return false;
}

// The four sections, each assembled by `assemble` from the description of its name in
// `descriptions`; shared by the containers of 2004 and 2007.
template <class Descriptions, class Assemble>
Read<Sections> named_sections(const Descriptions& descriptions, Assemble assemble) {
  Sections sections;
  const std::pair<std::string_view, std::string*> wanted[] = {
      {"AcDb:Header", &sections.header},
      {"AcDb:Classes", &sections.classes},
      {"AcDb:Handles", &sections.handles},
      {"AcDb:AcDbObjects", &sections.objects},
  };
  for (const auto& want : wanted) {
    const auto found = std::find_if(descriptions.begin(), descriptions.end(),
                                    [&](const auto& d) { return d.name == want.first; });
    if (found == descriptions.end())
      return failure(FailureKind::BadSection, "no section " + std::string(want.first));
    KAVRIN_TRY_ASSIGN(data, assemble(*found));
    *want.second = std::move(data);
  }
  return sections;
}

// Reads the four sections of `file`; together they may take at most `cap` bytes.
Read<Sections> read_sections(std::string_view file, std::uint64_t cap);

}  // namespace kavrin_dwg::r2004
