#pragma once
// A DWG reader for the bridge's tests that answers through the program's own describing, and
// keeps the last answer for the test to look at.
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_dwg/describe.hpp"
#include "kavrin_dwg/read.hpp"
#include "kavrin_io_dwg/read.hpp"

namespace kavrin_dwg::testing {

class Described final : public kavrin_io_dwg::Reader {
 public:
  std::optional<std::string> read(std::string_view bytes) override {
    OwnLibrary library;
    return answer = describe(bytes, library).joined();
  }
  std::string answer;
};

}  // namespace kavrin_dwg::testing
