/*
 * Checks the way from a grey picture to placed words: cutting the window, writing the request,
 * reading the answer, and finding the line at a target. Answers come from a helper or are written
 * out as JSON where their exact form matters. A scripted recogniser stands in for a real one, so
 * the tests can also see what was sent to it.
 */
#include "kavrin_sheets/ocr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kavrin_sheets/testing/answers.hpp"

namespace kavrin_sheets::ocr {
namespace {

using testing::ocr_answer;
using testing::OcrWord;

TEST(SheetsOcr, Request) {
  Window w{{1, 2, 3, 4, 5, 6}, 3, 2, {}};
  const std::string r = request(w);
  EXPECT_EQ(r, std::string("P5\n3 2\n255\n") + std::string("\x01\x02\x03\x04\x05\x06"));
  // 11 bytes of header and 6 pixels.
  EXPECT_EQ(r.size(), 17u);
}

TEST(SheetsOcr, Windows) {
  Grey g{1000, 2000, std::vector<std::uint8_t>(2'000'000)};
  // The period of 251 does not divide the row length of 1000, so neighbouring rows differ and a
  // window taken one row off would show.
  for (std::size_t i = 0; i < g.bytes.size(); ++i) g.bytes[i] = static_cast<std::uint8_t>(i % 251);
  const Box picture{0, 0, 100, 200};  // 10 pixels a millimetre
  auto w = window(g, picture, {20, 150, 30, 155});
  ASSERT_TRUE(w);
  EXPECT_EQ(w->w, 100u);
  EXPECT_EQ(w->h, 50u);
  EXPECT_EQ(w->box, (Box{20, 150, 30, 155}));
  EXPECT_EQ(w->bytes[0], g.bytes[450 * 1000 + 200]);  // row (200 - 155) × 10, column 200
  // Byte 101 of a window 100 pixels wide is its second row, second column.
  EXPECT_EQ(w->bytes[101], g.bytes[451 * 1000 + 201]);

  auto cut = window(g, picture, {95, -10, 120, 5});
  ASSERT_TRUE(cut);
  // The right edge of 120 is cut to the picture's 100, leaving columns 950 to 999. The lower edge
  // of -10 is cut to 0, leaving rows 1950 to 1999.
  EXPECT_EQ(cut->w, 50u);
  EXPECT_EQ(cut->h, 50u);
  EXPECT_EQ(cut->box, (Box{95, 0, 100, 5}));
  // Both side edges are limited to column 1000, so no width is left.
  EXPECT_FALSE(window(g, picture, {101, 10, 120, 20}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto undefined = window(g, picture, {nan, 190, inf, 1e300});  // edges taken as 0 and the end
  ASSERT_TRUE(undefined);
  EXPECT_EQ(undefined->w, 1000u);
  // The upper edge of 1e300 falls far above the picture and becomes row 0; the lower edge of 190
  // is row (200 - 190) × 10 = 100.
  EXPECT_EQ(undefined->h, 100u);
  EXPECT_FALSE(window(g, {0, 0, 0, 200}, {0, 0, 1, 1}));
  EXPECT_FALSE(window(Grey{3, 3, {1, 2}}, picture, {0, 0, 1, 1}));

  Grey big{2001, 2000, std::vector<std::uint8_t>(2001u * 2000u)};
  EXPECT_TRUE(window(big, {0, 0, 2001, 2000}, {0, 0, 2000, 2000}));
  // One column more takes the window from 4,000,000 to 4,002,000 pixels, past the limit.
  EXPECT_FALSE(window(big, {0, 0, 2001, 2000}, {0, 0, 2001, 2000}));
}

TEST(SheetsOcr, UnusableAnswers) {
  const OcrWord good{"A", 90, {0, 0, 5, 5}};
  // The word itself is good; only the number of copies makes the answer unusable.
  std::vector<OcrWord> many(2001, good);
  const std::string cases[] = {
      ocr_answer({good}, "kavrin.ocr/1", "error"),
      ocr_answer({good}, "kavrin.ocr/2"),
      ocr_answer(many),
      ocr_answer({{"A", 90, {5, 0, 5, 5}}}),
      ocr_answer({{"A", 90, {0, 5, 5, 5}}}),
      ocr_answer({{"A", 90, {0, 0, 11, 5}}}),
      ocr_answer({{"A", 90, {-1, 0, 5, 5}}}),
      ocr_answer({{"A", 100.5, {0, 0, 5, 5}}}),
      ocr_answer({{"A", -1, {0, 0, 5, 5}}}),
      R"({"format":"kavrin.ocr/1","status":"ok","status":"ok"})",
      R"({"format":"kavrin.ocr/1"})",
      R"({"format":"kavrin.ocr/1","status":"ok"} x)",
      R"({"format":"kavrin.ocr/1","status":"ok","words":[{"t":"A","c":90,"b":[0,0,1]}]})",
      R"({"format":"kavrin.ocr/1","status":"ok","words":[{"t":"A","c":90,"b":[0,0,1,1],"t":"B"}]})",
      R"(["kavrin.ocr/1"])",
      R"(["kavrin.ocr/1","ok",[],1])",
      R"(["kavrin.ocr/1","ok",[["A",90]]])",
      R"(["kavrin.ocr/1","ok",[["A",90,[0,0,1,1],1]]])",
  };
  // Read as a picture of 10 × 10 pixels, so a right edge of 11 is out of range, while an edge of
  // exactly 10 would pass.
  for (const std::string& answer : cases) EXPECT_FALSE(interpret(answer, 10, 10)) << answer;
}

TEST(SheetsOcr, Words) {
  // Keys the format does not name are read over, even one called error; only the status decides.
  // Missing words mean an empty list, not a refusal.
  auto none = interpret(R"({"format":"kavrin.ocr/1","status":"ok","reader":"x","error":1})", 1, 1);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto arrays = interpret(R"(["kavrin.ocr/1","ok",[["A",95,[0,1,2,3]]]])", 10, 10);
  ASSERT_TRUE(arrays);
  ASSERT_EQ(arrays->size(), 1u);
  EXPECT_EQ((*arrays)[0].confidence, 0.95);
  EXPECT_EQ((*arrays)[0].pixel_box, (std::array<double, 4>{0, 1, 2, 3}));
  EXPECT_TRUE(interpret(R"(["kavrin.ocr/1","ok"])", 1, 1));

  auto words = interpret(ocr_answer({{" \aAB ", 95, {0, 0, 1, 1}},
                                     {std::string(100, 'x'), 50, {0, 0, 1, 1}},
                                     {"   ", 50, {0, 0, 1, 1}},
                                     {"\xC3\x98" "10\xC2\x85", 50, {0, 0, 1, 1}}}),
                         10, 10);
  ASSERT_TRUE(words);
  // Four words go in; the one of spaces only is dropped without refusing the rest.
  ASSERT_EQ(words->size(), 3u);
  EXPECT_EQ((*words)[0].text, "AB");
  EXPECT_EQ((*words)[0].confidence, 0.95);
  EXPECT_EQ((*words)[1].text, std::string(80, 'x'));
  // The bytes C2 85 are the control character U+0085 in UTF-8 and are removed. The literals are
  // split so that the digits 10 are not read as part of the hex escape.
  EXPECT_EQ((*words)[2].text, "\xC3\x98" "10");
}

// Gives back the set answer, or none while it is unset, and keeps a copy of the request, since the
// view it is handed may not outlive the call.
class Scripted final : public Recogniser {
 public:
  std::optional<std::string> answer;
  std::string asked;
  std::optional<std::string> read(std::string_view pgm) override {
    asked = pgm;
    return answer;
  }
};

TEST(SheetsOcr, ReadPlacesWords) {
  Window w{std::vector<std::uint8_t>(200), 20, 10, {100, 50, 102, 51}};  // 0.1 mm a pixel
  Scripted r;
  EXPECT_FALSE(read(r, w));
  // The request was sent although no answer came back; the first ten characters reach just into
  // the line with the highest grey value.
  EXPECT_EQ(r.asked.substr(0, 10), "P5\n20 10\n2");
  r.answer = "{}";
  // An empty object is valid JSON but lacks the required format and status.
  EXPECT_FALSE(read(r, w));
  r.answer = ocr_answer({{"H7", 80, {2, 1, 6, 9}}});
  auto placed = read(r, w);
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->size(), 1u);
  const Box& b = (*placed)[0].box;
  // Left is 100 + 2 × 0.1. The lower edge comes from the pixel box's bottom, 51 - 9 × 0.1 = 50.1,
  // and the upper from its top, 51 - 1 × 0.1 = 50.9.
  EXPECT_NEAR(b[0], 100.2, 1e-9);
  EXPECT_NEAR(b[1], 50.1, 1e-9);
  EXPECT_NEAR(b[2], 100.6, 1e-9);
  EXPECT_NEAR(b[3], 50.9, 1e-9);
}

TEST(SheetsOcr, LineAt) {
  // The pixel box stays empty because line_at goes by the page box alone.
  auto word = [](std::string t, double c, Box b) { return PlacedWord{Word{t, c, {}}, b}; };
  std::vector<PlacedWord> words = {
      word("H7", 0.9, {20, 10, 26, 14}),   word("\xC3\x98" "10", 0.8, {5, 10, 15, 14}),
      word("-0.1", 0.7, {30, 10.5, 40, 14}), word("below", 0.9, {5, 4, 20, 8}),
      word("unsure", 0.3, {45, 10, 55, 14}),
  };
  // Only H7 is under the target, so its height, 10 to 14, sets the line.
  auto reading = line_at(words, {21, 11, 22, 12}, 0.4);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->words, (std::vector<std::string>{"H7"}));
  // Sorted by left edge, not by list order. The word "unsure" has its middle at 12 but a
  // confidence under 0.4, so it is left out without spoiling the reading.
  EXPECT_EQ(reading->line_words, (std::vector<std::string>{"\xC3\x98" "10", "H7", "-0.1"}));
  // The least confidence on the line, though that word is not under the target.
  EXPECT_EQ(reading->confidence, 0.7);
  EXPECT_EQ(reading->line_box, (Box{5, 10, 40, 14}));
  EXPECT_EQ(reading->words_box, (Box{20, 10, 26, 14}));
  EXPECT_FALSE(line_at(words, {50, 11, 51, 12}, 0.4));  // an unsure hit
  EXPECT_FALSE(line_at(words, {100, 11, 101, 12}, 0.4));
  EXPECT_FALSE(line_at(words, {26, 11, 27, 12}, 0.4));  // touching is no overlap
}

}  // namespace
}  // namespace kavrin_sheets::ocr
