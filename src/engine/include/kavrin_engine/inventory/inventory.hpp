#pragma once
// What a side reports of itself in the run result: its inventory and how its tables were read.

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_engine/inventory/table_file.hpp"
#include "kavrin_model/contract/inventory.hpp"
#include "kavrin_model/contract/table_reading.hpp"

namespace kavrin_engine::inventory {

using kavrin_model::contract::FileRole;
using kavrin_model::contract::Side;
using kavrin_model::contract::SideInventory;
using kavrin_model::contract::TableReading;

// The role of every name a side accounts for (its files and the names it set aside).
using Roles = std::map<std::string, FileRole, std::less<>>;

// How loading ended for one part drawing.
enum class Loading { Read, Missing, Unparsed, Unchecked, Failed };

struct DrawingLoad {
  std::string_view name;
  Loading loading = Loading::Read;
};

// files and by_role from the roles (part_drawing and bom always counted); unreadable: the names
// set aside, the drawings that did not parse or failed, the tables the reader refused; sorted,
// each once.
SideInventory side_inventory(const Roles& roles, std::span<const std::string> set_aside,
                             std::span<const DrawingLoad> drawings,
                             std::span<const TableFile> tables);

// One reading per table that decoded, in the order of `tables`.
std::vector<TableReading> readings(Side side, std::span<const TableFile> tables);

}  // namespace kavrin_engine::inventory
