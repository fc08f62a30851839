// The text recogniser: the request check, the words kept, and the real program on painted text.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_readers/ocr.hpp"
#include "kavrin_sheets/ocr.hpp"
#include "painter.hpp"
#include "programs.hpp"

namespace kavrin_readers::ocr {
namespace {

// The pixel count is given apart from the header, so a case can make the two disagree. The pixels
// are all 0xff, which is white in a PGM whose maximum is 255.
std::string request(const std::string& header, std::size_t pixels) {
  return header + std::string(pixels, '\xff');
}

// Some refused cases carry just as many pixels as their header promises, so that the length is not
// what refuses them: 0 × 10 comes with none, and 41 × 97561 with all 4,000,001.
TEST(OcrPicture, HeaderAndSize) {
  struct Case {
    std::string bytes;
    bool ok;
  } cases[] = {
      {request("P5\n10 10\n255\n", 100), true},
      {request("P5 10\t10\r255 ", 100), true},      // any one white-space byte
      {request("P5\n10 10\n255\n", 99), false},     // a pixel short
      {request("P5\n10 10\n255\n", 101), false},    // a byte too many
      {request("P5\n0 10\n255\n", 0), false},       // width 0
      {request("P5\n10 10\n65535\n", 200), false},  // two bytes a pixel
      {request("P5\n10 10\n0255\n", 100), false},
      {request("P5\n010 10\n255\n", 100), true},    // up to five digits
      {request("P5\n000010 10\n255\n", 100), false},
      {request("P5\n10  10\n255\n", 100), false},   // two white-space bytes
      {request("P6\n10 10\n255\n", 300), false},
      {request("P5\n41 97561\n255\n", 4'000'001), false},  // one pixel over 4,000,000
      {request("P5\n2000 2000\n255\n", 4'000'000), true},
      {"", false},
  };
  for (const Case& c : cases) {
    const auto picture = check_picture(c.bytes);
    EXPECT_EQ(picture.has_value(), c.ok) << c.bytes.substr(0, 20);
    if (picture && c.ok) {
      // The pixels must be a view into the request that ends exactly where the request ends. For
      // the first case the header takes 13 bytes, and 13 + 100 is the whole size of 113.
      EXPECT_EQ(picture->pixels + std::uint64_t{picture->w} * picture->h,
                reinterpret_cast<const unsigned char*>(c.bytes.data() + c.bytes.size()));
    }
  }
}

// Seven words go in and five come out: the blank one and "edge" are left out, so the later ones
// move up and words[2] is "odd", words[3] "over" and words[4] the long one. "edge" runs from 100
// to 120 in a picture 100 wide, so both its sides are clipped to 100 and no width is left.
TEST(OcrWords, CleanedClippedAndRounded) {
  std::vector<Found> found = {
      {"H7", 96.25f, {10, 5, 30, 25}},
      {" \aAB ", 50, {-5, -5, 200, 200}},  // control removed, trimmed; box clipped to 100 × 50
      {"   ", 90, {0, 0, 10, 10}},          // empty: left out
      {"edge", 90, {100, 0, 120, 10}},      // empty once clipped
      {"odd", std::nanf(""), {0, 0, 10, 10}},
      {"over", 120, {0, 0, 10, 10}},
      {std::string(100, 'x'), 1, {0, 0, 10, 10}},
  };
  const auto words = keep_words(found, 100, 50);
  ASSERT_EQ(words.size(), 5u);
  // 96.25 is exact as a float: times 10 and plus a half it is 963, so the half is rounded up to
  // 96.3.
  EXPECT_EQ(words[0].confidence, 96.3);
  EXPECT_EQ(words[1].text, "AB");
  EXPECT_EQ(std::vector<std::uint32_t>(words[1].box, words[1].box + 4),
            (std::vector<std::uint32_t>{0, 0, 100, 50}));
  EXPECT_EQ(words[2].confidence, 0);
  EXPECT_EQ(words[3].confidence, 100);
  EXPECT_EQ(words[4].text, std::string(80, 'x'));
  std::string answer = ok_answer("tesseract", words);
  // The answer must also pass the check of the side that receives it, given the same picture size.
  ASSERT_TRUE(kavrin_sheets::ocr::interpret(answer, 100, 50));
  EXPECT_EQ(kavrin_sheets::ocr::interpret(answer, 100, 50)->size(), 5u);
  EXPECT_NE(answer.find("\"c\":96.3,"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\"b\":[0,0,100,50]"), std::string::npos) << answer;

  std::vector<Found> many(2'001, Found{"w", 50, {0, 0, 1, 1}});
  EXPECT_EQ(keep_words(many, 10, 10).size(), 2'000u);
}

// The letters and digits of a word, lower-cased: "-0.1" gives "01".
std::string key(const std::string& word) {
  std::string k;
  // The loop variable is unsigned because std::isalnum is undefined for negative values, which
  // bytes from 0x80 up would be where char is signed.
  for (unsigned char c : word) {
    if (std::isalnum(c)) k += static_cast<char>(std::tolower(c));
  }
  return k;
}

struct Reading {
  std::string status;
  std::vector<std::string> keys;
  std::vector<std::vector<double>> boxes;
};

// An answer that is not JSON gives an empty Reading, whose status "" then fails the caller's
// comparison with "ok".
Reading parse(const std::string& answer) {
  using kavrin_model::json::Value;
  Reading r;
  auto parsed = kavrin_model::json::parse(answer);
  if (!parsed) return r;
  const auto& head = *parsed->as_object();
  EXPECT_EQ(*head.find("format")->as_string(), "kavrin.ocr/1");
  // rfind from position 0 tests the start of the text only, since further languages may follow
  // "eng".
  EXPECT_EQ(head.find("reader")->as_string()->rfind("tesseract 5.3.0 eng", 0), 0u);
  r.status = *head.find("status")->as_string();
  if (const Value* words = head.find("words")) {
    for (const Value& w : *words->as_array()) {
      r.keys.push_back(key(*w.as_object()->find("t")->as_string()));
      std::vector<double> box;
      for (const Value& n : *w.as_object()->find("b")->as_array()) box.push_back(n.as_number()->as_f64());
      r.boxes.push_back(box);
    }
  }
  return r;
}

// A refused picture still gets a full answer from the program, with the reason in it; the two
// inputs are one pixel short and wholly empty.
TEST(OcrProgram, RefusesPicturesThatAreNoPgm) {
  for (const std::string& bytes : {request("P5\n10 10\n255\n", 99), std::string()}) {
    const auto answer = testing::ask_program(KAVRIN_OCR_PROGRAM, bytes);
    ASSERT_TRUE(answer.has_value());
    EXPECT_NE(answer->find("\"status\":\"error\",\"error\":\"picture\""), std::string::npos);
  }
}

// 600 × 150 is 90,000 white pixels. Finding nothing counts as success, with an empty list of
// words.
TEST(OcrProgram, BlankWindowHasNoWords) {
  const auto answer = testing::ask_program(KAVRIN_OCR_PROGRAM, request("P5\n600 150\n255\n", 90'000));
  ASSERT_TRUE(answer.has_value());
  const Reading r = parse(*answer);
  EXPECT_EQ(r.status, "ok");
  EXPECT_TRUE(r.keys.empty());
  EXPECT_TRUE(kavrin_sheets::ocr::interpret(*answer, 600, 150));
}

TEST(OcrProgram, ReadsPaintedDimensionText) {
  // The first literal is split because a hex escape takes in every hex digit after it, so the 1
  // and 0 would become part of \x98.
  const testing::Window window = testing::text_window({"\xc3\x98" "10", "H7", "-0.1"}, 3.5);
  const std::string pgm = testing::pgm(window.picture);
  const auto answer = testing::ask_program(KAVRIN_OCR_PROGRAM, pgm);
  ASSERT_TRUE(answer.has_value());
  const Reading r = parse(*answer);
  ASSERT_EQ(r.status, "ok");
  for (std::size_t painted : {1u, 2u}) {  // "H7" and "-0.1"
    const std::string want = key(window.words[painted]);
    // The size of the list stands for "not found", which the assertion below relies on before it
    // indexes boxes. Words are matched by key, so "-0.1" is looked for as "01" and a misread sign
    // or point does not fail the test. If two words share a key, the later one is compared.
    std::size_t found = r.keys.size();
    for (std::size_t i = 0; i < r.keys.size(); ++i) {
      if (r.keys[i] == want) found = i;
    }
    ASSERT_LT(found, r.keys.size()) << want << " in " << *answer;
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(r.boxes[found][k], window.boxes[painted][k], 3) << want << " side " << k;
    }
  }
  // A second run on the same picture has to give the same bytes.
  EXPECT_EQ(testing::ask_program(KAVRIN_OCR_PROGRAM, pgm), answer);
  const auto words = kavrin_sheets::ocr::interpret(*answer, window.picture.w, window.picture.h);
  ASSERT_TRUE(words);
  // No word may be lost between the raw JSON and the checked reading of it.
  EXPECT_EQ(words->size(), r.keys.size());
}

}  // namespace
}  // namespace kavrin_readers::ocr
