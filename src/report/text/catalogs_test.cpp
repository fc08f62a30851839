#include "kavrin_report/text/catalogs.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kavrin_model/json/write.hpp"
#include "kavrin_report/text/message.hpp"

namespace {

using kavrin_report::text::Catalog;
using kavrin_report::text::catalogs;
using kavrin_report::text::locale_codes;

std::string read_file(const std::string& name) {
  std::ifstream in(std::string(KAVRIN_REPORT_CATALOGS) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stored form: one key per line, one space of indentation, keys in map (byte) order,
// non-ASCII characters as they are, a final line feed.
std::string stored_form(const Catalog& catalog) {
  std::string out = "{\n";
  bool first = true;
  for (const auto& [key, text] : catalog) {
    if (!first) out += ",\n";
    first = false;
    out += ' ';
    kavrin_model::json::write_string(out, key);
    out += ": ";
    kavrin_model::json::write_string(out, text);
  }
  out += "\n}\n";
  return out;
}

std::set<std::string> known_keys() {
  std::set<std::string> keys;
  const std::string list = read_file("keys.txt");
  std::size_t start = 0;
  for (std::size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_TRUE(keys.insert(list.substr(start, end - start)).second);
  }
  EXPECT_EQ(start, list.size()) << "keys.txt ends with a line feed";
  return keys;
}

// Thread-safe first use: this test must be the first caller in its process (CTest runs each
// test on its own), so the count shows that eight racing callers read the texts once.
TEST(Catalogs, EightThreadsAtFirstUseReadTheStoredTextsOnce) {
  std::vector<const void*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &catalogs(); });
  }
  for (auto& thread : threads) thread.join();
  for (const void* table : seen) EXPECT_EQ(table, seen[0]);
  EXPECT_EQ(kavrin_report::text::catalog_loads(), 1u);
}

TEST(Catalogs, EachFileIsInTheStoredFormAndCompiledInAsItIs) {
  for (std::size_t i = 0; i < locale_codes.size(); ++i) {
    const std::string name = std::string(locale_codes[i]) + ".json";
    const std::string file = read_file(name);
    EXPECT_EQ(kavrin_report::text::stored_catalog(i), file) << name;
    auto read = kavrin_report::text::read_catalog(file);
    ASSERT_TRUE(read.ok()) << name << ": " << read.error().display();
    // Re-writing gives the same bytes only when the keys were strictly ascending.
    EXPECT_EQ(stored_form(*read), file) << name;
    EXPECT_EQ(*read, catalogs()[i]) << name;
  }
}

TEST(Catalogs, ReaderRefusesWhatWouldLoseOrMistakeAText) {
  const char* refused[] = {
      "{\n \"a\": \"x\",\n \"a\": \"y\"\n}\n",  // the generic value would keep "y" silently
      "{\"a\": 1}", "[\"a\"]", "{\"a\": \"x\"} {}", "{\"a\": \"x\"",
  };
  for (const char* text : refused) {
    EXPECT_FALSE(kavrin_report::text::read_catalog(text).ok()) << text;
  }
  auto twice = kavrin_report::text::read_catalog("{\"a\": \"x\", \"a\": \"y\"}");
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.error().message, "key `a` given twice");
}

TEST(Catalogs, EveryKeyIsAKnownNameInTheKeyGrammar) {
  const std::set<std::string> known = known_keys();
  const std::regex grammar(R"([a-z0-9_]+(\.[a-z0-9_]+)*)");
  const std::regex tool_page(R"(tool(\.[a-z0-9_-]+)+)");
  const std::regex table_name(R"(ui\.export\.table\.[A-Z][a-z]+)");
  for (const std::string& key : known) {
    EXPECT_TRUE(std::regex_match(key, grammar) || std::regex_match(key, tool_page) ||
                std::regex_match(key, table_name))
        << key;
  }
  for (std::size_t i = 0; i < locale_codes.size(); ++i) {
    for (const auto& [key, text] : catalogs()[i]) {
      EXPECT_TRUE(known.contains(key)) << locale_codes[i] << ": " << key;
    }
  }
}

// The page adds texts of its own (ui., desktop., hero.); the families the reports read are
// complete in English.
TEST(Catalogs, EnglishHoldsEveryKeyTheReportsUse) {
  std::map<std::string, std::size_t> families;
  for (const auto& [key, text] : catalogs()[0]) ++families[key.substr(0, key.find('.'))];
  const std::map<std::string, std::size_t> expected{
      {"code", 160}, {"completeness", 3}, {"cost", 14}, {"report", 90}, {"status", 6}, {"summary", 2}};
  for (const auto& [family, count] : expected) EXPECT_EQ(families[family], count) << family;
  EXPECT_GE(families["ui"], 38u);
}

TEST(Catalogs, AKeyMissingInOneLanguageFallsBackToEnglish) {
  kavrin_report::text::Catalogs table;
  table[0] = {{"k", "{n, plural, one {# file} other {# files}}"}, {"only.en", "x"}};
  table[1] = {{"k", "{n, plural, one {# Datei} other {# Dateien}}"}};
  using kavrin_report::text::text_of;
  EXPECT_EQ(*text_of(table, 1, "k"), "{n, plural, one {# Datei} other {# Dateien}}");
  EXPECT_EQ(*text_of(table, 1, "only.en"), "x");
  EXPECT_EQ(text_of(table, 1, "nowhere"), nullptr);
  EXPECT_EQ(text_of(table, 0, "nowhere"), nullptr);
  // A fallback text is formatted in the requested language (message does this with the index
  // it looked up in).
  const kavrin_report::text::Params params{{"n", 1234.5}};
  kavrin_report::text::Parser german("de", params);
  auto formatted = german.run(*text_of(table, 5, "k"));
  ASSERT_TRUE(formatted.ok());
  EXPECT_EQ(formatted->text, "1.234,5 files");
}

TEST(LocaleIndex, LanguagePartUpToTheFirstUnderscoreOrHyphen) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"de-CH", "de"}, {"de_DE.UTF-8", "de"}, {"DE", "de"},   {"De", "de"},
      {"es-419", "es"}, {"pl_PL", "pl"},      {"fr", "fr"},   {"it-IT", "it"},
      {"pt", "en"},     {"zh_Hant_TW", "en"}, {"C", "en"},    {"POSIX", "en"},
      {"", "en"},       {"de.UTF-8", "en"},   {"-de", "en"},  {"deu", "en"},
  };
  for (const auto& [locale, code] : cases) {
    EXPECT_EQ(locale_codes[kavrin_report::text::locale_index(locale)], code) << locale;
  }
}

}  // namespace
