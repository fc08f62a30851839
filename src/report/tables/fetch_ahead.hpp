#pragma once
// Writing a large table waits on memory more than it works: each row's cells and each longer
// text lie apart on the heap. Asking for the rows a few steps ahead hides most of that wait.

#include <cstddef>
#include <string>
#include <vector>

#include "kavrin_report/model/cell.hpp"

namespace kavrin_report::tables {

inline void fetch(const void* at) {
#if (defined(__GNUC__) || defined(__clang__)) && !defined(__wasm__)
  __builtin_prefetch(at);
  asm volatile("" : : "r"(at));  // the compiler would otherwise take the fetch for dead code
#else
  (void)at;
#endif
}

// Called before row `i` is written: fetches the cells of a row further on, and the texts of a
// nearer row, whose cells were fetched some rows before.
inline void fetch_ahead(const std::vector<std::vector<model::Cell>>& rows, std::size_t i) {
  constexpr std::size_t kCellsAhead = 8, kTextsAhead = 4;
  constexpr std::size_t kLine = 64;
  if (i + kCellsAhead < rows.size()) {
    const std::vector<model::Cell>& cells = rows[i + kCellsAhead];
    const char* begin = reinterpret_cast<const char*>(cells.data());
    const char* end = reinterpret_cast<const char*>(cells.data() + cells.size());
    for (const char* at = begin; at < end; at += kLine) fetch(at);
  }
  if (i + kTextsAhead < rows.size()) {
    for (const model::Cell& cell : rows[i + kTextsAhead])
      if (const std::string* text = cell.text()) fetch(text->data());
  }
}

}  // namespace kavrin_report::tables
