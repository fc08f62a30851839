#pragma once
// One file of a delivery side that the run read as a table: what the table reader reported, what
// the interpretation found, and what the side made of it.

#include <optional>
#include <string>

#include "kavrin_engine/bom/bom.hpp"
#include "kavrin_engine/table/table.hpp"

namespace kavrin_engine {

struct TableFile {
  std::string name;
  std::optional<bom::Reading> interpretation;           // present when the table decoded
  table::TableFormat format = table::TableFormat::Csv;  // the reader's; before, the name's kind
  std::optional<std::string> encoding;                  // text tables
  std::optional<char> delimiter;                        // text tables
  bool macros = false;
  bool requested = false;  // a table setting names it, or a file role entry forces bom
  bool used = false;       // it became the side's main bill of materials or another one
  std::optional<table::ReadError> error;  // the table reader's failure
};

}  // namespace kavrin_engine
