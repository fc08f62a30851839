#pragma once
// A PDF reader double: answers by the PDF's bytes; a PDF without an answer gets none.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_sheets/model.hpp"

namespace kavrin_sheets::testing {

class AnswersByBytes final : public kavrin_sheets::Reader {
 public:
  std::map<std::string, std::string, std::less<>> answers;
  std::optional<std::string> read(std::string_view pdf) override {
    const auto found = answers.find(pdf);
    if (found == answers.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace kavrin_sheets::testing
