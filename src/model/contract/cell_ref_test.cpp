/*
 * Pins down which texts count as cell references, the exact refusal messages, and the column
 * conversion at the places where the number of letters grows.
 */
#include "kavrin_model/contract/cell_ref.hpp"

#include <gtest/gtest.h>

namespace kavrin_model::contract {
namespace {

TEST(CellRef, AcceptsLettersThenARowFromOne) {
  // AAAA123 shows that from_text sets no upper limit on the column; it checks the pattern alone.
  for (const char* text : {"A1", "XFD1048576", "AAAA123", "Z10"}) {
    auto cell = CellRef::from_text(text);
    ASSERT_TRUE(cell.ok()) << text;
    EXPECT_EQ(cell->text(), text);
  }
  struct Case {
    std::string text, message;
  } refused[] = {
      {"A0", R"(not a cell reference: "A0")"},     {"AB01", R"(not a cell reference: "AB01")"},
      {"a1", R"(not a cell reference: "a1")"},     {"A", R"(not a cell reference: "A")"},
      {"1", R"(not a cell reference: "1")"},       {"A1B", R"(not a cell reference: "A1B")"},
      {"$A$1", R"(not a cell reference: "$A$1")"}, {"", R"(not a cell reference: "")"},
      {"A1\n", R"(not a cell reference: "A1\n")"}, {"A\"1", R"(not a cell reference: "A\"1")"},
  };
  for (const Case& c : refused) {
    auto cell = CellRef::from_text(c.text);
    ASSERT_FALSE(cell.ok()) << c.text;
    EXPECT_EQ(cell.error(), c.message);
  }
}

TEST(CellRef, ColumnLettersBothWays) {
  // 25 to 26 and 701 to 702 are the steps where a letter is added. UINT32_MAX is the last column
  // that has an index.
  struct Case {
    std::uint32_t column;
    std::string letters;
  } cases[] = {{0, "A"},
               {25, "Z"},
               {26, "AA"},
               {701, "ZZ"},
               {702, "AAA"},
               {16383, "XFD"},
               {UINT32_MAX, "MWLQKWV"}};
  for (const Case& c : cases) {
    EXPECT_EQ(CellRef::column_letters(c.column), c.letters);
    EXPECT_EQ(CellRef::column_index(c.letters), c.column) << c.letters;
  }
  // MWLQKWW is one past the last column. The long run of A's would overflow 64 bits if
  // column_index read it to the end.
  for (const char* text : {"", "a", "A1", "MWLQKWW", "AAAAAAAAAAAAAAAAAAAAAA"}) {
    EXPECT_EQ(CellRef::column_index(text), std::nullopt) << text;
  }
  EXPECT_EQ(CellRef::at(27, 3)->text(), "AB3");
  // Row 0 is written as C0 and then refused by from_text.
  EXPECT_EQ(CellRef::at(2, 0).error(), R"(not a cell reference: "C0")");
}

}  // namespace
}  // namespace kavrin_model::contract
