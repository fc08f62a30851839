#pragma once
// One table cell of the report model: a text (never empty), a number or nothing.

#include <string>
#include <string_view>
#include <variant>

namespace kavrin_report::model {

class Cell {
 public:
  // Empty.
  Cell() = default;
  // Empty for the empty text, else the text: every text cell is made this way.
  static Cell from(std::string_view text);
  static Cell of_number(double value);

  const std::string* text() const { return std::get_if<std::string>(&value_); }
  const double* number() const { return std::get_if<double>(&value_); }
  bool empty() const { return std::holds_alternative<std::monostate>(value_); }
  bool operator==(const Cell&) const = default;

 private:
  std::variant<std::monostate, std::string, double> value_;
};

}  // namespace kavrin_report::model
