/*
 * Makes table cells: an empty text gives the same cell as Cell(), while a number is stored even
 * when it is zero.
 */
#include "kavrin_report/model/cell.hpp"

namespace kavrin_report::model {

Cell Cell::from(std::string_view text) {
  Cell cell;
  if (!text.empty()) cell.value_ = std::string(text);
  return cell;
}

Cell Cell::of_number(double value) {
  Cell cell;
  cell.value_ = value;
  return cell;
}

}  // namespace kavrin_report::model
