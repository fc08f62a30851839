#include "kavrin_sheets/text.hpp"

#include <gtest/gtest.h>

#include <random>

#include "text_lines.hpp"

namespace kavrin_sheets::text {
namespace {

TEST(SheetsText, Plain) {
  const std::pair<const char*, const char*> cases[] = {
      {"  \xE2\x8C\x80" "10 \t  H7 ", "\xC3\x98" "10 H7"},
      {"\xE2\x88\x92" "0,1", "-0,1"},
      {"\xC3\xB8", "\xC3\x98"},
      {"\xE2\x88\x85" "5", "\xC3\x98" "5"},
      {"a\xE2\x80\x90" "b\xE2\x80\x91" "c\xE2\x80\x93" "d", "a-b-c-d"},
      {" \xC2\xA0\xE3\x80\x80\n", ""},
      {"a\xE2\x80\x94" "b", "a\xE2\x80\x94" "b"},
      {"a\xC2\x85" "b", "a b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(plain(in), out) << in;

  // A plain text stays as it is (lines of one item rely on it), ill-formed UTF-8 included:
  // random texts of bytes that begin, continue or break sequences, spaces and mapped characters.
  const char* bytes[] = {"\xE2", "\x80", "\x88", "\x92", "\xC3", "\xB8", "\xC2", "\x85", " ", "\t",
                         "a", "-", "\xE2\x88\x92", "\xC3\xB8", "\xE0", "\xA0", "\xF0", "\x9F"};
  std::mt19937 random(3);
  for (int k = 0; k < 20000; ++k) {
    std::string text;
    for (std::size_t n = random() % 9; n > 0; --n) text += bytes[random() % 18];
    const std::string once = plain(text);
    EXPECT_EQ(plain(once), once) << text;
  }
}

TEST(SheetsText, Numbers) {
  for (const char* yes : {"12,5mm", "+0.1", "45\xC2\xB0", "1.2.3", "5mmmm", "12\"", "-3'\"\xC2\xB0", "7"})
    EXPECT_TRUE(number(yes)) << yes;
  for (const char* no : {"-", "mm", "5 mm", "1e3", "", "+-1", "\xC2\xB0"}) EXPECT_FALSE(number(no)) << no;
}

TEST(SheetsText, Statements) {
  using S = Statement;
  const struct {
    const char *a, *b;
    Statement s;
  } cases[] = {
      {"\xC3\x98" "10 H7", "\xC3\x98" "10 H8", S::Fit},
      {"M8", "M10", S::Thread},
      {"M8x1.25", "M8x1", S::Thread},
      {"\xC3\x98" "20 M6", "\xC3\x98" "20 M7", S::Fit},
      {"\xC2\xB1 0.1", "\xC2\xB1 0.2", S::Tolerance},
      {"10 +0.1", "10 +0.2", S::Tolerance},
      {"Ra 3.2", "Ra 1.6", S::Surface},
      {"R5", "R6", S::Dimension},
      {"A3", "A4", S::Note},
      {"12x45\xC2\xB0", "10x45\xC2\xB0", S::Dimension},
      {"\xC3\x98" "10", "\xC3\x98" "12", S::Diameter},
      {"\xC3\x98 10", "\xC3\x98 12", S::Diameter},
      {"NOTE A", "NOTE B", S::Note},
      {"A  B", "B A", S::Note},
      {"same", "same", S::Note},
      {"H7 \xC3\x98" "10", "H8 \xC3\x98" "12", S::Fit},
      {"H19", "H20", S::Note},
  };
  for (const auto& c : cases) EXPECT_EQ(changed(c.a, c.b), c.s) << c.a << " / " << c.b;
  // "10" twice in A and once in B: one unmatched "10" on side A, which is a dimension; B's
  // "NOTE" a note: the smaller wins.
  EXPECT_EQ(changed("10 10", "10 NOTE"), S::Dimension);
  EXPECT_EQ(code_of(S::Fit), "sheet.fit");
  EXPECT_EQ(code_of(S::SheetNumber), "sheet.sheet_number");
  EXPECT_EQ(code_of(S::Note), "sheet.note");
}

Text item(std::string t, double x, double y, double size = 1, double angle = 0) {
  const double width = size * 0.6 * static_cast<double>(t.size());
  return Text{std::move(t), x, y, size, width, angle};
}

std::vector<std::string> texts_of(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const Line& l : lines) out.push_back(l.text);
  return out;
}

TEST(SheetsText, Lines) {
  using V = std::vector<std::string>;
  const double end = 2 * 0.6;  // of "M8" at size 1
  EXPECT_EQ(texts_of(lines({item("M8", 0, 0), item("x1.25", end + 0.1, 0)})), V{"M8x1.25"});
  EXPECT_EQ(texts_of(lines({item("M8", 0, 0), item("x1.25", end + 1, 0)})), V{"M8 x1.25"});
  EXPECT_EQ(texts_of(lines({item("M8", 0, 0), item("x1.25", end + 2, 0)})), (V{"M8", "x1.25"}));
  EXPECT_EQ(texts_of(lines({item("M8", 0, 0), item("x1.25", end - 0.3, 0)})), V{"M8x1.25"});
  EXPECT_EQ(lines({item("A", 0, 0), item("B", 1, 0, 1, 90)}).size(), 2u);
  EXPECT_EQ(lines({item("A", 0, 0), item("B", 0.7, 0, 1, 0.4)}).size(), 1u);
  // Across 0 and 360.
  EXPECT_EQ(lines({item("A", 0, 0, 1, 0), item("B", 0.7, 0, 1, 359.9999999)}).size(), 1u);
  EXPECT_EQ(lines({item("A", 0, 0, 3), item("B", 1.9, 0, 2)}).size(), 2u);
  EXPECT_EQ(lines({item("A", 0, 0, 3), item("B", 1.9, 0, 2.5)}).size(), 1u);

  const auto joined = lines({item("x1.25", end + 0.1, 0), item("M8", 0, 0)});
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].x, 0);
  EXPECT_EQ(joined[0].box, (Box{0, 0, end + 0.1 + 3, 1}));

  EXPECT_EQ(texts_of(lines({item("low", 0, 0), item("b", 50, 10), item("a", 50, 10),
                            item("left", 0, 10), item("top", 90, 20)})),
            (V{"top", "left", "a", "b", "low"}));

  // A page in reading order but for its last text (above the rest, or at an angle outside
  // 0..360) gives the lines it gives with that text first.
  std::vector<Text> page;
  for (int k = 0; k < 30; ++k)
    page.push_back(item("w" + std::to_string(k), (k % 5) * 10.0 + (k % 3) * 0.4, 100 - (k / 5) * 1.0));
  for (const Text& late : {item("late", 3, 200), item("near", 10.5, 100), item("turned", 3, 50, 1, -30)}) {
    std::vector<Text> last = page, first = page;
    last.push_back(late);
    first.insert(first.begin(), late);
    EXPECT_EQ(lines(last), lines(first)) << late.text;
  }
}

// The indexed search gives what trying every open line gives, on pages crowded enough that
// items compete for lines: a few angles (some near 0 and 360), sizes and baselines.
TEST(SheetsText, IndexedLinesAgreeWithTheScan) {
  std::mt19937 random(11);
  const double angles[] = {0, 0.3, 90, 179.8, 180, 359.7, 359.9999999, 45};
  const double sizes[] = {2, 2.5, 3, 3.5};
  for (int page = 0; page < 200; ++page) {
    std::vector<Text> texts;
    const int n = 5 + page % 60;
    for (int k = 0; k < n; ++k) {
      const double size = sizes[random() % 4];
      const std::string word(1 + random() % 4, static_cast<char>('A' + random() % 26));
      texts.push_back(Text{word, static_cast<double>(random() % 40), static_cast<double>(random() % 12) * 0.9,
                           size, size * 0.6 * static_cast<double>(word.size()), angles[random() % 8]});
    }
    if (page % 10 == 0) texts.push_back(Text{"odd", 1, 1, 2, 3, -30});  // outside 0..360
    EXPECT_EQ(join_lines(texts, false), join_lines(texts, true)) << page;
  }
}

}  // namespace
}  // namespace kavrin_sheets::text
