/*
 * Maps a locale name to one of six message catalogues and looks texts up in them, with English as
 * the fallback. The stored JSON texts are parsed together at the first call of `catalogs`, and the
 * resulting table is shared for the rest of the run.
 */
#include "kavrin_report/text/catalogs.hpp"

#include <atomic>
#include <string>
#include <utility>

#include "kavrin_model/json/text_reader.hpp"

namespace kavrin_report::text {

std::string_view stored_en();
std::string_view stored_de();
std::string_view stored_fr();
std::string_view stored_it();
std::string_view stored_es();
std::string_view stored_pl();

namespace {

std::atomic<std::size_t> loads{0};

}  // namespace

// "de_DE.UTF-8" gives "de", but "de.UTF-8" has no separator, stays eight characters long and so
// gives English.
std::size_t locale_index(std::string_view locale) {
  const std::size_t end = locale.find_first_of("_-");
  const std::string_view part = locale.substr(0, end);
  if (part.size() != 2) return english;
  std::string lower(part);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::size_t i = 0; i < locale_codes.size(); ++i) {
    if (lower == locale_codes[i]) return i;
  }
  return english;
}

// The order must match `locale_codes`, since `catalogs` pairs the two by index.
std::string_view stored_catalog(std::size_t index) {
  switch (index) {
    case 0: return stored_en();
    case 1: return stored_de();
    case 2: return stored_fr();
    case 3: return stored_it();
    case 4: return stored_es();
    case 5: return stored_pl();
    default: kavrin_model::fatal("stored_catalog of an index past the six catalogues");
  }
}

kavrin_model::Result<Catalog, kavrin_model::json::Error> read_catalog(std::string_view text) {
  using kavrin_model::fail;
  using kavrin_model::json::Error;
  kavrin_model::json::TextReader reader(text);
  if (reader.shape() != kavrin_model::json::Shape::Object) {
    return fail(reader.invalid_type("a catalogue object"));
  }
  KAVRIN_TRY(reader.enter_object());
  Catalog catalog;
  for (bool first = true;; first = false) {
    KAVRIN_TRY_ASSIGN(key, reader.next_key(first));
    if (!key) break;
    std::string name(*key);
    // Checked before the insertion, because emplace would silently keep the first text.
    if (catalog.contains(name)) {
      return fail(reader.locate(Error{"key `" + name + "` given twice"}));
    }
    KAVRIN_TRY(reader.colon());
    KAVRIN_TRY_ASSIGN(message, reader.read_string("a message text"));
    catalog.emplace(std::move(name), std::move(message));
  }
  KAVRIN_TRY(reader.finish());
  return catalog;
}

const Catalogs& catalogs() {
  // Initialising a function-local static is thread-safe: callers racing at first use wait for one
  // load.
  static const Catalogs instance = [] {
    loads.fetch_add(1);
    Catalogs table;
    for (std::size_t i = 0; i < table.size(); ++i) {
      auto read = read_catalog(stored_catalog(i));
      if (!read.ok()) {
        kavrin_model::fatal("catalogues are checked at build: " + std::string(locale_codes[i]) +
                            ": " + read.error().display());
      }
      table[i] = std::move(read).value();
    }
    return table;
  }();
  return instance;
}

// The pointer refers into the given table and lives only as long as it; null means that English
// lacks the key too.
const std::string* text_of(const Catalogs& table, std::size_t index, std::string_view key) {
  for (const std::size_t at : {index, english}) {
    const auto found = table[at].find(key);
    if (found != table[at].end()) return &found->second;
  }
  return nullptr;
}

std::size_t catalog_loads() { return loads.load(); }

}  // namespace kavrin_report::text
