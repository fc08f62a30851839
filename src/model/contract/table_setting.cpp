/*
 * Reads a JSON text as a list of table settings, or returns the reader's error.
 */
#include "kavrin_model/contract/table_setting.hpp"

namespace kavrin_model::contract {

Result<std::vector<TableSetting>, json::Error> table_settings_from_text(std::string_view text) {
  return json::from_text<std::vector<TableSetting>>(text);
}

}  // namespace kavrin_model::contract
