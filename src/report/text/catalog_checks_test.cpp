// Checks of the catalogue texts themselves, run at every build so that loading them can never
// fail in a built program and no language lacks a placeholder, a plural form or a text.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kavrin_model/codes/registry.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_report/text/catalogs.hpp"
#include "kavrin_report/text/message.hpp"
#include "kavrin_text/unicode.hpp"

namespace {

using kavrin_report::text::catalogs;
using kavrin_report::text::locale_codes;

// The placeholders of a text as (name, kind), the kind "simple", "number" or "plural", and the
// selectors of each plural.
struct Shape {
  // Being a set, it counts a placeholder repeated with the same kind once, so a translation may
  // use a name more often than English does.
  std::set<std::pair<std::string, std::string>> placeholders;
  // Lists rather than sets, so that a selector given twice in one plural can still be noticed.
  std::vector<std::vector<std::string>> selectors;
};

std::string_view trimmed(std::string_view text) { return kavrin_text::trim_white_space(text); }

// Walks a text the message parser accepts; answers the position of the brace that closes a
// branch, or the end of the text.
std::size_t scan(std::string_view text, std::size_t at, Shape& shape) {
  // For "{n, plural, one {# file} other {# files}}" the walk records (n, plural) and then the
  // selectors "one" and "other", entering each branch by a recursive call. Plain text, "#"
  // included, is passed over.
  while (at < text.size()) {
    const std::size_t special = text.find_first_of("{}", at);
    if (special == std::string_view::npos) return text.size();
    // Inside a branch this hands the position of its closing brace back to the calling level,
    // which goes on one character later.
    if (text[special] == '}') return special;
    const std::size_t name_end = text.find_first_of(",}", special + 1);
    const std::string name(trimmed(text.substr(special + 1, name_end - special - 1)));
    if (text[name_end] == '}') {
      shape.placeholders.emplace(name, "simple");
      at = name_end + 1;
      continue;
    }
    const std::size_t kind_end = text.find_first_of(",}", name_end + 1);
    const std::string kind(trimmed(text.substr(name_end + 1, kind_end - name_end - 1)));
    shape.placeholders.emplace(name, kind);
    // In "{n, number}" kind_end is the closing brace, so the walk resumes after the placeholder;
    // in a plural it is the comma before the first selector.
    at = kind_end + 1;
    if (kind != "plural") continue;
    std::vector<std::string> selectors;
    for (;;) {
      at = text.find_first_not_of(" \t\n\f\r", at);
      if (text[at] == '}') break;
      const std::size_t open = text.find('{', at);
      selectors.emplace_back(trimmed(text.substr(at, open - at)));
      // The branch writes into the same shape, so placeholders that occur only inside a plural
      // branch are collected as well.
      at = scan(text, open + 1, shape) + 1;
    }
    // Added after the branches are walked, so the list of a nested plural comes before that of the
    // plural around it.
    shape.selectors.push_back(std::move(selectors));
    // Steps over the brace that closes the plural itself.
    ++at;
  }
  return text.size();
}

Shape shape_of(std::string_view text) {
  Shape shape;
  scan(text, 0, shape);
  return shape;
}

// Number and plural placeholders both get the count. The text value "x" holds no brace or "#", so
// such a character in the formatted result can't come from a parameter.
kavrin_report::text::Params dummy_params(const Shape& shape, double count) {
  kavrin_report::text::Params params;
  for (const auto& [name, kind] : shape.placeholders) {
    if (kind == "simple") {
      params.push_back({name, "x"});
    } else {
      params.push_back({name, count});
    }
  }
  return params;
}

TEST(CatalogTexts, AllSixHoldTheSameKeys) {
  const auto& english = catalogs()[0];
  // Index 0 is English, the reference. Looking both ways catches a key that was left untranslated
  // as well as one that was dropped from English only.
  for (std::size_t i = 1; i < locale_codes.size(); ++i) {
    std::vector<std::string> missing, extra;
    for (const auto& [key, text] : english) {
      if (!catalogs()[i].contains(key)) missing.push_back(key);
    }
    for (const auto& [key, text] : catalogs()[i]) {
      if (!english.contains(key)) extra.push_back(key);
    }
    EXPECT_TRUE(missing.empty()) << locale_codes[i] << " lacks " << missing.size() << ", first "
                                 << (missing.empty() ? "" : missing[0]);
    EXPECT_TRUE(extra.empty()) << locale_codes[i] << " has " << extra.size() << " keys English lacks";
  }
}

TEST(CatalogTexts, EveryTextFormatsWithItsParametersInEveryLanguage) {
  for (std::size_t i = 0; i < locale_codes.size(); ++i) {
    for (const auto& [key, text] : catalogs()[i]) {
      const Shape shape = shape_of(text);
      // The counts reach the different plural categories: in Polish 1 is one, 2 and 22 are few, 5
      // is many and 1.5 is other, while a million is many in French, Italian and Spanish.
      for (const double count : {0.0, 1.0, 2.0, 5.0, 22.0, 1.5, 1e6}) {
        const auto params = dummy_params(shape, count);
        kavrin_report::text::Parser parser(locale_codes[i], params);
        auto formatted = parser.run(text);
        // Must be fatal, since the next check reads the formatted value.
        ASSERT_TRUE(formatted.ok()) << locale_codes[i] << " " << key << ": "
                                    << formatted.error().display();
        // A brace or "#" left in the result means that message syntax was printed as text.
        EXPECT_EQ(formatted->text.find_first_of("{}#"), std::string::npos)
            << locale_codes[i] << " " << key << ": " << formatted->text;
      }
    }
  }
}

TEST(CatalogTexts, PlaceholdersAndPluralFormsMatchEnglish) {
  // One row per language, in the order of `locale_codes`: English, German, French, Italian,
  // Spanish, Polish. A new language needs its row here, because `categories[i]` is read for every
  // index.
  const std::set<std::string> categories[] = {
      {"one", "other"}, {"one", "other"}, {"one", "many", "other"},
      {"one", "many", "other"}, {"one", "many", "other"}, {"one", "few", "many", "other"},
  };
  for (const auto& [key, english] : catalogs()[0]) {
    const auto expected = shape_of(english).placeholders;
    for (std::size_t i = 0; i < locale_codes.size(); ++i) {
      const auto found = catalogs()[i].find(key);
      // A missing key is reported by AllSixHoldTheSameKeys, so it isn't reported again here.
      if (found == catalogs()[i].end()) continue;
      const Shape shape = shape_of(found->second);
      EXPECT_EQ(shape.placeholders, expected) << locale_codes[i] << " " << key;
      for (const auto& selectors : shape.selectors) {
        const std::set<std::string> named(selectors.begin(), selectors.end());
        // The set drops repeats: the selectors one, one, other give 2 names against 3 and fail.
        EXPECT_EQ(named.size(), selectors.size()) << locale_codes[i] << " " << key;
        for (const std::string& selector : named) {
          EXPECT_TRUE(categories[i].contains(selector))
              << locale_codes[i] << " " << key << ": selector " << selector;
        }
        // French, Italian and Spanish may leave out many, as it applies to few counts and other
        // then serves.
        EXPECT_TRUE(named.contains("one") && named.contains("other")) << locale_codes[i] << " " << key;
        // Polish must spell out all four forms, since everyday counts such as 2 (few) and 5 (many)
        // differ.
        if (locale_codes[i] == "pl") {
          EXPECT_EQ(named, categories[i]) << key;
        }
      }
    }
  }
}

TEST(CatalogTexts, CodeTextsNameExactlyTheRegisteredParameters) {
  const auto& registry = kavrin_model::codes::registry();
  std::set<std::string> codes, keys;
  for (const auto& [code, entry] : registry) codes.insert(code);
  for (const auto& [key, text] : catalogs()[0]) {
    // Cuts the five characters of "code.", so "code.geometry.volume" is compared as
    // "geometry.volume".
    if (key.starts_with("code.")) keys.insert(key.substr(5));
  }
  EXPECT_EQ(keys, codes);
  for (const auto& [code, entry] : registry) {
    const auto found = catalogs()[0].find("code." + code);
    // The comparison of the two sets above has already reported this code.
    if (found == catalogs()[0].end()) continue;
    const auto placeholders = shape_of(found->second).placeholders;
    // Placeholders are counted as pairs, so a name used both as a number and as a plural counts
    // twice.
    EXPECT_EQ(placeholders.size(), entry.params.size()) << code;
    for (const auto& [name, kind] : placeholders) {
      const auto param = entry.params.find(name);
      ASSERT_NE(param, entry.params.end()) << code << ": " << name << " is not a parameter";
      // A numeric parameter may appear as a number or a plural; any other has to be a simple
      // placeholder.
      EXPECT_EQ(param->second == "number", kind != "simple") << code << ": " << name;
    }
    // Only codes of the Diagnostic class may carry parameters in their text.
    if (entry.cls != kavrin_model::codes::Class::Diagnostic) {
      EXPECT_TRUE(placeholders.empty()) << code;
    }
  }
}

// Characters the report's font faces draw, and the two the PDF text cleaning maps.
bool drawable(char32_t c) {
  // Both ends of a range are included. Control characters lie outside all of them, so even a line
  // feed in a text fails the check.
  static constexpr std::pair<char32_t, char32_t> ranges[] = {
      // Latin
      {0x20, 0x7E}, {0xA0, 0xFF}, {0x131, 0x131}, {0x152, 0x153}, {0x2BB, 0x2BC}, {0x2C6, 0x2C6},
      {0x2DA, 0x2DA}, {0x2DC, 0x2DC}, {0x300, 0x301}, {0x303, 0x304}, {0x308, 0x309},
      {0x323, 0x323}, {0x2002, 0x2002}, {0x2009, 0x2009}, {0x200B, 0x200B}, {0x2013, 0x2014},
      {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2022, 0x2022}, {0x2026, 0x2026}, {0x2032, 0x2033},
      {0x2039, 0x203A}, {0x2044, 0x2044}, {0x20AC, 0x20AC}, {0x2122, 0x2122}, {0x2191, 0x2191},
      {0x2193, 0x2193}, {0x2212, 0x2212}, {0x2215, 0x2215}, {0xFEFF, 0xFEFF}, {0xFFFD, 0xFFFD},
      // Latin extended
      {0x100, 0x130}, {0x132, 0x151}, {0x154, 0x17F}, {0x18F, 0x18F}, {0x192, 0x192},
      {0x1A0, 0x1A1}, {0x1AF, 0x1B0}, {0x1CD, 0x1DC}, {0x1FA, 0x1FF}, {0x218, 0x21B},
      {0x237, 0x237}, {0x259, 0x259}, {0x2C7, 0x2C7}, {0x2DD, 0x2DD}, {0x1E80, 0x1E85},
      {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF9}, {0x2020, 0x2020}, {0x20A1, 0x20A1}, {0x20A4, 0x20A4},
      {0x20A6, 0x20A6}, {0x20A8, 0x20AB}, {0x20AD, 0x20AE}, {0x20B1, 0x20B2}, {0x20B4, 0x20B5},
      {0x20B8, 0x20BA}, {0x20BD, 0x20BD}, {0x20BF, 0x20BF}, {0x2113, 0x2113},
      // Greek
      {0x37E, 0x37E}, {0x384, 0x38A}, {0x38C, 0x38C}, {0x38E, 0x3A1}, {0x3A3, 0x3CE},
      // Cyrillic
      {0x400, 0x45F}, {0x490, 0x491}, {0x4B0, 0x4B1}, {0x2116, 0x2116},
      // mapped by the cleaning
      {0x202F, 0x202F}, {0x2192, 0x2192},
  };
  // Every range is tried in turn, so the groups need not be sorted by code point.
  for (const auto& [first, last] : ranges) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

TEST(CatalogTexts, EveryCharacterIsOneThePdfFacesDraw) {
  for (std::size_t i = 0; i < locale_codes.size(); ++i) {
    for (const auto& [key, text] : catalogs()[i]) {
      // Fatal, because the loop below decodes the text and moves on by the decoded lengths.
      ASSERT_TRUE(kavrin_text::is_valid_utf8(text)) << key;
      for (std::size_t at = 0; at < text.size();) {
        const auto c = kavrin_model::read_utf8(std::string_view(text).substr(at));
        EXPECT_TRUE(drawable(c.code_point))
            << locale_codes[i] << " " << key << ": U+" << std::hex << std::uppercase
            << static_cast<unsigned>(c.code_point);
        at += c.length;
      }
    }
  }
}

TEST(CatalogTexts, TranslationsDifferFromEnglishExceptWhereTheWordIsShared) {
  // Keys whose text is rightly the English one in that language.
  const std::map<std::string_view, std::set<std::string>> shared{
      {"de", {"report.anon.position", "report.anon.text", "report.col.position",
              "report.side_delta", "code.process.layer", "ui.detail.title", "ui.list.col_position"}},
      {"fr", {"report.side_delta", "report.severity.info", "code.geometry.volume",
              "code.geometry.circle_center_x", "code.geometry.circle_center_y"}},
      {"it", {"report.side_delta", "report.col.file", "code.process.layer",
              "code.geometry.volume"}},
      {"es", {"report.side_delta", "code.commercial.material", "ui.storage.entry"}},
      {"pl", {"report.side_delta"}},
  };
  // `shared.at` throws for a language without an entry, so a new language needs one, even if it is
  // empty.
  for (std::size_t i = 1; i < locale_codes.size(); ++i) {
    const auto& allowed = shared.at(locale_codes[i]);
    for (const auto& [key, text] : catalogs()[i]) {
      const auto english = catalogs()[0].find(key);
      if (english == catalogs()[0].end()) continue;
      // Works in both directions: a text equal to the English one must be listed, and a listed
      // text that no longer equals it fails too, which keeps the list current.
      EXPECT_EQ(text == english->second, allowed.contains(key)) << locale_codes[i] << " " << key;
    }
  }
}

}  // namespace
