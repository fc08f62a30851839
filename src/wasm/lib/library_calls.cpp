// Part libraries: the index of delivery b, the entry of one of its files, and the search of
// indexes for drawings like an entry.

#include <algorithm>
#include <string>
#include <vector>

#include "fields.hpp"
#include "kavrin_library/index.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_wasm/state.hpp"

namespace kavrin_wasm {

namespace json = kavrin_model::json;
namespace index = kavrin_library::index;
using kavrin_model::fail;

// The most hits a search gives, whatever it is asked for.
inline constexpr std::uint64_t kMostHits = 200;

ModuleState::Answer ModuleState::library_index(const Call& call) {
  KAVRIN_TRY_ASSIGN(name, fields::read<std::string>(call.op, "name"));
  KAVRIN_TRY_ASSIGN(b, delivery_b(call.b));
  return answer::wrap("index", json::to_text(index::build(b->package, name, kLimits)));
}

ModuleState::Answer ModuleState::library_describe(const Call& call) {
  KAVRIN_TRY_ASSIGN(file, fields::read<std::string>(call.op, "file"));
  KAVRIN_TRY_ASSIGN(b, delivery_b(call.b));
  const auto found = b->package.files().find(file);
  if (found == b->package.files().end()) return fail(answer::invalid("no such file"));
  return answer::wrap("entry", json::to_text(index::to_value(index::describe(file, found->second))));
}

ModuleState::Answer ModuleState::library_search(const Call& call) {
  KAVRIN_TRY_ASSIGN(libraries, fields::read<std::vector<index::Index>>(call.op, "libraries"));
  KAVRIN_TRY_ASSIGN(query, fields::read<index::Entry>(call.op, "query"));
  KAVRIN_TRY_ASSIGN(most, fields::read<std::uint64_t>(call.op, "most"));
  std::vector<const index::Index*> searched;
  searched.reserve(libraries.size());
  for (const index::Index& library : libraries) searched.push_back(&library);
  json::Array hits;
  for (const index::Hit& hit : index::search(searched, query, std::min(most, kMostHits))) {
    hits.push_back(index::to_value(hit));
  }
  return answer::wrap("hits", json::to_text(json::Value(std::move(hits))));
}

}  // namespace kavrin_wasm
