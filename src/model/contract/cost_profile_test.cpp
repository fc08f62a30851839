/*
 * Covers currencies, cost profiles and their rate rows, read from JSON by two routes: directly
 * from text, and from an already parsed json::Value. Both must give the same profile or the same
 * message, but only the text route adds a position and notices a repeated key. Writing has two
 * routes as well, with keys in declared order from to_text and in sorted order through
 * json::Value. The last test covers the white-space check on names.
 */
#include "kavrin_model/contract/cost_profile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kavrin_model::contract {
namespace {

using OptionalProfile = std::optional<CostProfile>;

// Goes through json::Value, which is what puts the keys in sorted order; to_text would keep the
// declared one.
std::string sorted_text(const OptionalProfile& profile) {
  std::string out;
  json::write_value(out, json::to_value(profile));
  return out;
}

// Reads by both routes and expects equal results, so tests that call it cover the two readers at
// once. The text must be valid JSON, because the parse result is dereferenced unchecked.
CostProfile read(std::string_view text) {
  auto from_text = json::from_text<CostProfile>(text);
  EXPECT_TRUE(from_text.ok()) << text << ": " << from_text.error().display();
  auto from_value = json::from_value<CostProfile>(*json::parse(text));
  EXPECT_TRUE(from_value.ok()) << text << ": " << from_value.error().display();
  // EXPECT_TRUE does not end the function, so a failed read has to leave here before the results
  // are dereferenced.
  if (!from_text.ok() || !from_value.ok()) return {};
  EXPECT_EQ(*from_text, *from_value) << text;
  return *from_text;
}

// AZZ takes in both ends of the accepted range.
TEST(Currency, TakesThreeLettersAToZUnchanged) {
  for (const char* text : {"EUR", "USD", "AZZ"}) {
    auto currency = Currency::from_text(text);
    ASSERT_TRUE(currency.ok()) << text;
    EXPECT_EQ(currency->text(), text);
  }
}

// Wrong lengths and wrong letters are both covered: "eur" and "E\tR" have three bytes and fail on
// a letter, while "\xC3\x89UR" shows three characters but has four bytes. In the message the tab
// is escaped and the bytes of the accented letter are left as they are.
TEST(Currency, RefusesWithTheQuotedText) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"eur", R"(not a currency: "eur")"},
      {"EURO", R"(not a currency: "EURO")"},
      {"EU", R"(not a currency: "EU")"},
      {"", R"(not a currency: "")"},
      {" EUR", R"(not a currency: " EUR")"},
      {"\xC3\x89UR", "not a currency: \"\xC3\x89UR\""},
      {"E\tR", R"(not a currency: "E\tR")"},
  };
  for (const Case& c : cases) {
    auto refused = Currency::from_text(c.text);
    ASSERT_FALSE(refused.ok()) << c.text;
    EXPECT_EQ(refused.error(), c.error);
  }
}

TEST(CostProfile, CompactTextKeepsDeclaredOrderAndValueSortsKeys) {
  // Integers read as floats and are written with ".0"; rows keep their order.
  const CostProfile profile = read(
      R"({"cutting":[{"material":"steel","thickness_mm":2,"feed_mm_min":3000,"pierce_s":0.5}],)"
      R"("materials":[{"name":"steel","density_kg_m3":7850},["steel",null,1.25]],)"
      R"("setup":12.5,"machine_per_hour":90,"currency":"EUR","id":"demo"})");
  EXPECT_EQ(json::to_text(profile),
            R"({"id":"demo","currency":"EUR","machine_per_hour":90.0,"setup":12.5,)"
            R"("surcharge_per_piece":null,"materials":[{"name":"steel","density_kg_m3":7850.0,)"
            R"("price_per_kg":null},{"name":"steel","density_kg_m3":null,"price_per_kg":1.25}],)"
            R"("cutting":[{"material":"steel","thickness_mm":2.0,"feed_mm_min":3000.0,"pierce_s":0.5}]})");
  EXPECT_EQ(sorted_text(profile),
            R"({"currency":"EUR","cutting":[{"feed_mm_min":3000.0,"material":"steel","pierce_s":0.5,)"
            R"("thickness_mm":2.0}],"id":"demo","machine_per_hour":90.0,"materials":[{"density_kg_m3":)"
            R"(7850.0,"name":"steel","price_per_kg":null},{"density_kg_m3":null,"name":"steel",)"
            R"("price_per_kg":1.25}],"setup":12.5,"surcharge_per_piece":null})");
  // Reading back what was written must give the same profile, by both routes.
  EXPECT_EQ(read(json::to_text(profile)), profile);
}

TEST(CostProfile, AbsentAndNullAmountsReadAlikeAndWriteNull) {
  const char* minimal = R"({"id":"","currency":"EUR","materials":[],"cutting":[]})";
  const CostProfile expected{"", *Currency::from_text("EUR"), {}, {}, {}, {}, {}};
  // The same profile with its amounts left out, given as null, and given by position. An array
  // cannot leave out a place, so its nulls have to be written.
  for (const char* text : {
           minimal,
           R"({"id":"","currency":"EUR","machine_per_hour":null,"setup":null,)"
           R"("surcharge_per_piece":null,"materials":[],"cutting":[]})",
           R"(["","EUR",null,null,null,[],[]])",
       }) {
    EXPECT_EQ(read(text), expected) << text;
  }
  EXPECT_EQ(json::to_text(expected),
            R"({"id":"","currency":"EUR","machine_per_hour":null,"setup":null,)"
            R"("surcharge_per_piece":null,"materials":[],"cutting":[]})");
  // Positions 3 to 5 are machine_per_hour, setup and surcharge_per_piece, so the null between 1
  // and 2 must empty setup alone and not shift the 2 into it.
  const CostProfile no_setup = read(R"(["p","USD",1,null,2,[["steel",null,null]],[]])");
  EXPECT_EQ(no_setup.setup, std::nullopt);
  EXPECT_EQ(no_setup.surcharge_per_piece, 2.0);
}

TEST(CostProfile, NegativeZeroAndNonFiniteAmounts) {
  const CostProfile zero =
      read(R"({"id":"z","currency":"EUR","setup":-0.0,"materials":[],"cutting":[]})");
  ASSERT_TRUE(zero.setup.has_value());
  // The sign is tested directly because -0.0 == 0.0 holds, and a plain comparison would pass even
  // if the sign were lost.
  EXPECT_TRUE(std::signbit(*zero.setup));
  EXPECT_NE(json::to_text(zero).find(R"("setup":-0.0)"), std::string::npos);

  // JSON has no form for NaN or infinity, so these amounts are set in memory and not read from
  // text.
  CostProfile odd = zero;
  odd.machine_per_hour = std::numeric_limits<double>::quiet_NaN();
  odd.setup = std::numeric_limits<double>::infinity();
  odd.cutting = {CuttingRate{"steel", 1, -std::numeric_limits<double>::infinity(), 0}};
  const std::string text = json::to_text(odd);
  // Looks for both keys in one piece, which pins the NaN and the positive infinity to null; the
  // next line does so for the negative infinity inside a cutting row.
  EXPECT_NE(text.find(R"("machine_per_hour":null,"setup":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("feed_mm_min":null)"), std::string::npos) << text;
  EXPECT_NE(sorted_text(odd).find(R"("machine_per_hour":null)"), std::string::npos);
}

TEST(CostProfile, OptionalProfileIsNullWhenAbsent) {
  EXPECT_EQ(json::to_text(OptionalProfile()), "null");
  EXPECT_EQ(sorted_text(OptionalProfile()), "null");
  // White space around the null is accepted.
  auto absent = json::from_text<OptionalProfile>(" null ");
  ASSERT_TRUE(absent.ok());
  EXPECT_EQ(*absent, std::nullopt);
}

// Positions mark where the reader stood. A missing field is reported at the closing brace (column
// 23 in the first case), an unknown key at the end of the key, and a wrong string or null at its
// own end. A map in place of a sequence is reported before it is entered: column 52 is the colon
// in front of the braces. The first case also lacks materials, yet only currency is named.
TEST(CostProfile, ReadingFaults) {
  // Each text holds one fault: the parsed-value reader gives the same message without position.
  struct Case {
    // The position is the part after "at line ", joined on below for the text route only.
    std::string text, message, position;
  } cases[] = {
      {R"({"id":"p","cutting":[]})", "missing field `currency`", "1 column 23"},
      {R"({"id":"p","Currency":"EUR","materials":[],"cutting":[]})",
       "unknown field `Currency`, expected one of `id`, `currency`, `machine_per_hour`, `setup`, "
       "`surcharge_per_piece`, `materials`, `cutting`",
       "1 column 20"},
      {R"({"id":"p","currency":"eur","materials":[],"cutting":[]})",
       R"(not a currency: "eur")", "1 column 26"},
      {R"({"id":"p","currency":"EUR","setup":"1","materials":[],"cutting":[]})",
       R"(invalid type: string "1", expected f64)", "1 column 38"},
      {R"(["p","EUR",null,null,null,[]])",
       "invalid length 6, expected struct CostProfile with 7 elements", "1 column 29"},
      {R"("p")", R"(invalid type: string "p", expected struct CostProfile)", "1 column 3"},
      {"5", "invalid type: integer `5`, expected struct CostProfile", "1 column 1"},
      {R"({"id":"p","currency":"EUR","materials":null,"cutting":[]})",
       "invalid type: null, expected a sequence", "1 column 43"},
      {R"({"id":"p","currency":"EUR","materials":[],"cutting":{}})",
       "invalid type: map, expected a sequence", "1 column 52"},
  };
  for (const Case& c : cases) {
    auto from_text = json::from_text<CostProfile>(c.text);
    ASSERT_FALSE(from_text.ok()) << c.text;
    EXPECT_EQ(from_text.error().display(), c.message + " at line " + c.position);
    auto from_value = json::from_value<CostProfile>(*json::parse(c.text));
    ASSERT_FALSE(from_value.ok()) << c.text;
    EXPECT_EQ(from_value.error().display(), c.message);
  }
  // A repeated key is refused in text, also when its second value is null; a parsed value has
  // already kept the last one.
  const char* repeated =
      R"({"id":"p","currency":"EUR","setup":1,"setup":null,"materials":[],"cutting":[]})";
  // Column 44 is the end of the second "setup" key, so the refusal comes before its null is read.
  EXPECT_EQ(json::from_text<CostProfile>(repeated).error().display(),
            "duplicate field `setup` at line 1 column 44");
  // The last value wins in the parsed document, so setup ends up absent and not 1.
  EXPECT_EQ(json::from_value<CostProfile>(*json::parse(repeated))->setup, std::nullopt);
}

// Rows are read inside a list, as they stand in a profile. A row may be an object or an array of
// full length; a bare string such as "steel" is neither. A null pierce_s is refused, while
// MaterialRate takes null for its density and price.
TEST(RateRows, ReadingFaults) {
  struct Case {
    std::string text, message;
  } material_cases[] = {
      {R"([{"Name":"steel"}])",
       "unknown field `Name`, expected one of `name`, `density_kg_m3`, `price_per_kg`"},
      {R"([{"name":"steel","density":7850}])",
       "unknown field `density`, expected one of `name`, `density_kg_m3`, `price_per_kg`"},
      {R"([["steel",null]])", "invalid length 2, expected struct MaterialRate with 3 elements"},
      {R"([{"density_kg_m3":1}])", "missing field `name`"},
      {R"(["steel"])", R"(invalid type: string "steel", expected struct MaterialRate)"},
  }, cutting_cases[] = {
      {R"([{"material":"s","thickness_mm":1,"feed_mm_min":1}])", "missing field `pierce_s`"},
      {R"([{"material":"s","feed_mm_min":1}])", "missing field `thickness_mm`"},
      {R"([{"material":"s","thickness_mm":1,"feed_mm_min":1,"pierce_s":null}])",
       "invalid type: null, expected f64"},
      {R"([["s",1,1]])", "invalid length 3, expected struct CuttingRate with 4 elements"},
      {R"(["s"])", R"(invalid type: string "s", expected struct CuttingRate)"},
  };
  // The row argument is there only for its type: decltype(row) picks the element type of the list,
  // so one lambda serves both tables.
  auto value_error = [](auto row, const std::string& text) {
    auto r = json::from_value<std::vector<decltype(row)>>(*json::parse(text));
    return r.ok() ? "ok" : r.error().display();
  };
  for (const Case& c : material_cases) EXPECT_EQ(value_error(MaterialRate{}, c.text), c.message);
  for (const Case& c : cutting_cases) EXPECT_EQ(value_error(CuttingRate{}, c.text), c.message);

  // Integers are taken for all three amounts, and a pierce time of zero is a valid value, unlike a
  // missing one.
  const auto zero = json::from_text<CuttingRate>(R"(["s",2,3000,0])");
  ASSERT_TRUE(zero.ok());
  EXPECT_EQ(*zero, (CuttingRate{"s", 2, 3000, 0}));
}

TEST(RateRows, NonWhiteSpaceByUnicode) {
  // The last text mixes one-byte and three-byte white space, so the scan must step by the length
  // of each character. An empty text counts as blank.
  for (const char* blank : {"", " ", "\t\n\r\v\f", "\xC2\xA0", " \xE3\x80\x80\xE2\x80\xA8 "}) {
    EXPECT_FALSE(has_non_white_space(blank)) << blank;
  }
  // U+200B ZERO WIDTH SPACE and U+001F are not White_Space; nor is a stray byte.
  for (const char* named : {"a", "  steel ", "\xC2\xA0x", "\xE2\x80\x8B", "\x1F", "\xC2"}) {
    // "\xE2\x80\x8B" differs from the listed "\xE2\x80\x8A" only in its last byte, and "\xC2"
    // alone is just the start of a listed form, so neither may be skipped as white space.
    EXPECT_TRUE(has_non_white_space(named)) << named;
  }
}

}  // namespace
}  // namespace kavrin_model::contract
