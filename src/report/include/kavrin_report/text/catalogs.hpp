#pragma once
// The six message catalogues compiled into the program: dotted key -> message text, one map per
// language, English first and the fallback for every key.

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kavrin_model/json/error.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_report::text {

// The language codes by catalogue index.
inline constexpr std::array<std::string_view, 6> locale_codes{"en", "de", "fr", "it", "es", "pl"};
inline constexpr std::size_t english = 0;

using Catalog = std::map<std::string, std::string, std::less<>>;
using Catalogs = std::array<Catalog, locale_codes.size()>;

// The catalogue index of a locale text: its language part (up to the first "_" or "-"), ASCII
// letters lower-cased, when that is exactly one of the six codes; English otherwise.
std::size_t locale_index(std::string_view locale);

// The six catalogues, read from the stored texts at the first call (from any thread; the others
// wait), the same table afterwards. A stored text that does not read is fatal.
const Catalogs& catalogs();

// The text of `key` in catalogue `index`, else in English; null when neither holds it.
const std::string* text_of(const Catalogs& table, std::size_t index, std::string_view key);

// The stored JSON text of a catalogue, as compiled in.
std::string_view stored_catalog(std::size_t index);

// Reads one catalogue text: a single object of string values, no key twice.
kavrin_model::Result<Catalog, kavrin_model::json::Error> read_catalog(std::string_view text);

// How many times the stored texts were read in this process (one once `catalogs` was called).
std::size_t catalog_loads();

}  // namespace kavrin_report::text
