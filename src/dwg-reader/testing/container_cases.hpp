#pragma once
// What the container tests of 2004 and 2007 share: the sections they write and the answer
// they expect of a damaged file.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kavrin_dwg/describe.hpp"
#include "testing/dwg_writer.hpp"

namespace kavrin_dwg::testing {

// The objects come first and take three pages of 0x40 bytes, the last one partly.
inline std::vector<kavrin_io_dwg::testing::NamedSection> container_sections() {
  std::string objects;
  for (int i = 0; i < 150; ++i) objects += static_cast<char>('a' + i % 26);
  return {{"AcDb:AcDbObjects", objects},
          {"AcDb:Header", "header variables"},
          {"AcDb:Classes", "classes"},
          {"AcDb:Handles", "handles"}};
}

// Whether the description of `bytes` is the answer "damaged" with `message`.
inline ::testing::AssertionResult damaged_as(std::string_view bytes, std::string_view message) {
  OwnLibrary library;
  const std::string answer = describe(bytes, library).joined();
  if (answer.find("\"error\":\"damaged\",\"message\":\"" + std::string(message) + "\"") !=
      std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << answer;
}

}  // namespace kavrin_dwg::testing
