/*
 * Checks how a reader's answer about a PDF becomes a document in memory, and which error comes
 * back when it cannot. A test alters a default well-formed PdfAnswer, turns it into bytes and
 * passes it to interpret(); the first test goes through read() and a stub reader instead, and the
 * path test also calls strokes() directly. Refusals fall into two main groups: ReaderFailed for an
 * answer out of form or with impossible values, and TooLarge for a well-formed answer past a
 * budget. Expected lengths are in millimetres with y pointing up from the lower left corner of the
 * page as displayed, while the records are in page units.
 */
#include "kavrin_sheets/answer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kavrin_sheets/testing/answers.hpp"

namespace kavrin_sheets {
namespace {

using answer::interpret;
using testing::framed;
using testing::image_record;
using testing::kPdf;
using testing::path_record;
using testing::PdfAnswer;
using testing::text_record;

// Millimetres in one PDF point of 1/72 inch, so a page 595 points wide comes to about 209.9 mm.
constexpr double kPt = 25.4 / 72;

// Stands in for a real reader: it ignores the PDF, hands back the stored answer and counts how
// often it was asked. A stored nullopt plays a reader that gives no answer.
class Canned final : public Reader {
 public:
  explicit Canned(std::optional<std::string> answer) : answer_(std::move(answer)) {}
  std::optional<std::string> read(std::string_view) override {
    ++calls;
    return answer_;
  }
  int calls = 0;

 private:
  std::optional<std::string> answer_;
};

// Reduces an answer to its refusal, with nullopt meaning it was accepted, so that a table can hold
// both outcomes in one column.
std::optional<PdfError> error_of(const PdfAnswer& a) {
  auto d = interpret(kPdf, a.bytes());
  if (d.ok()) return std::nullopt;
  return d.error();
}

// Returns the first page of an answer that is expected to be accepted. EXPECT is used because
// ASSERT needs a function returning void; after a failure the caller goes on with an empty Page,
// so check a list's size before indexing into it.
Page page_of(const PdfAnswer& a) {
  auto d = interpret(kPdf, a.bytes());
  EXPECT_TRUE(d.ok()) << a.json();
  if (!d.ok() || d->pages.empty()) return {};
  return d->pages[0];
}

// The five bytes "%PDF-" must end within the first 1024 bytes: after 1019 spaces they end at byte
// 1024 and pass, after 1020 they end at byte 1025 and fail. The dash is part of the mark, so
// "%PDF" alone is refused. The call count shows that a refused PDF never reaches the reader.
TEST(SheetsRead, ChecksThePdfBeforeAskingTheReader) {
  const std::string good = PdfAnswer{}.bytes();
  struct Case {
    std::string pdf;
    std::optional<PdfError> error;
    int calls;
  } cases[] = {
      {"", PdfError::Empty, 0},
      {"%PDF", PdfError::NotPdf, 0},
      {std::string(1019, ' ') + "%PDF-1.4", std::nullopt, 1},
      {std::string(1020, ' ') + "%PDF-1.4", PdfError::NotPdf, 0},
      {std::string(1019, ' ') + "%PDF-", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    Canned reader(good);
    auto d = read(reader, c.pdf);
    EXPECT_EQ(d.ok() ? std::nullopt : std::optional(d.error()), c.error) << c.pdf.size();
    EXPECT_EQ(reader.calls, c.calls);
  }
  // A PDF that passes the check but gets no answer has its own error, distinct from the
  // ReaderFailed of a malformed answer.
  Canned silent(std::nullopt);
  auto d = read(silent, kPdf);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error(), PdfError::NoAnswer);
}

// An answer is a length N, then N bytes of JSON, then the raster. N may not run past the bytes
// present, and the JSON must fill its N bytes except for white space around it.
TEST(SheetsAnswer, Framing) {
  const std::string head = PdfAnswer{}.json();
  EXPECT_EQ(interpret(kPdf, "abc").error(), PdfError::ReaderFailed);
  std::string longer = framed(head);
  // N is stored with its low byte first, so raising the first byte by one asks for one byte more
  // than there is.
  longer[0] = static_cast<char>(longer[0] + 1);  // N one past the bytes
  EXPECT_EQ(interpret(kPdf, longer).error(), PdfError::ReaderFailed);
  EXPECT_EQ(interpret(kPdf, framed(head + " x")).error(), PdfError::ReaderFailed);
  // A huge N must be refused by comparing it with the bytes left, not by adding it to an offset
  // that might wrap.
  EXPECT_EQ(interpret(kPdf, "\xff\xff\xff\xff" + head).error(), PdfError::ReaderFailed);
  EXPECT_TRUE(interpret(kPdf, framed(" \n" + head + "\r\t ", "raster bytes")).ok());
  // The PDF is checked here too: a good answer does not rescue an empty PDF.
  EXPECT_EQ(interpret("", framed(head)).error(), PdfError::Empty);
}

// Status and format are matched exactly, including case. An "ok" answer needs pages and no error
// word; an "error" answer needs a word the reader may report, and may come without pages. "empty"
// is refused as such a word although PdfError::Empty exists, since that result comes from looking
// at the PDF itself.
TEST(SheetsAnswer, StatusFormatAndError) {
  struct Case {
    std::string format, status, error;
    bool pages;
    std::optional<PdfError> result;
  } cases[] = {
      {"kavrin.pdf/1", "ok", "null", true, std::nullopt},
      {"kavrin.pdf/1", "ok", "\"damaged\"", true, PdfError::ReaderFailed},
      {"kavrin.pdf/1", "ok", "", false, PdfError::ReaderFailed},
      {"kavrin.pdf/1", "Error", "\"encrypted\"", true, PdfError::ReaderFailed},
      {"kavrin.pdf/1", "error", "\"encrypted\"", true, PdfError::Encrypted},
      {"kavrin.pdf/1", "error", "\"damaged\"", false, PdfError::Damaged},
      {"kavrin.pdf/1", "error", "\"too_large\"", true, PdfError::TooLarge},
      {"kavrin.pdf/1", "error", "\"empty\"", true, PdfError::ReaderFailed},
      {"kavrin.pdf/1", "error", "", true, PdfError::ReaderFailed},
      {"kavrin.pdf/1", "error", "null", true, PdfError::ReaderFailed},
      {"kavrin.pdf/2", "error", "\"encrypted\"", true, PdfError::ReaderFailed},
      {"Kavrin.pdf/1", "ok", "", true, PdfError::ReaderFailed},
  };
  for (const Case& c : cases) {
    PdfAnswer a;
    a.format = c.format;
    a.status = c.status;
    a.error = c.error;
    a.with_pages = c.pages;
    EXPECT_EQ(error_of(a), c.result) << a.json();
  }
  // An empty page list is refused under "ok" just as a missing one is.
  PdfAnswer empty;
  empty.pages.clear();
  EXPECT_EQ(error_of(empty), PdfError::ReaderFailed);
  auto d = interpret(kPdf, PdfAnswer{}.bytes());
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->reader, "test reader 1.0");
  EXPECT_EQ(d->pages.size(), 1u);
}

// Under status "error" the pages are read by the record rules only.
TEST(SheetsAnswer, ErrorStatusChecksTheFormOfPagesOnly) {
  // A rotation of 45, the paint letter "N" and a path that draws before it moves would each be
  // refused under "ok". Here they are well-formed JSON of the right types, so the reader's own
  // error gets through.
  PdfAnswer a;
  a.status = "error";
  a.error = "\"encrypted\"";
  a.pages[0].rotate = "45";
  a.pages[0].paths = {path_record("N", {1, 5, 5})};
  EXPECT_EQ(error_of(a), PdfError::Encrypted);
  // This adds a second "box" key with three numbers, a fault of form, which outranks the reported
  // error.
  a.pages[0].extra = ",\"box\":[0,0,1]";
  EXPECT_EQ(error_of(a), PdfError::ReaderFailed);
  // The extra key is cleared first so that the rotation is the one fault left: 90.0 has the value
  // of 90 but is not written as an integer.
  a.pages[0].extra = "";
  a.pages[0].rotate = "90.0";
  EXPECT_EQ(error_of(a), PdfError::ReaderFailed);
}

// Each case alters a fresh answer holding one good text, so a refusal comes from that change
// alone. Unknown keys are skipped whatever their value, yet a repeated key is refused even when
// unknown. Integer fields go by how the number is written, so 9e1 fails for rotate although it
// equals 90, while unit takes any JSON number.
TEST(SheetsAnswer, RecordRules) {
  struct Case {
    const char* what;
    void (*change)(PdfAnswer&);
    bool ok;
  } cases[] = {
      {"unknown keys are read over", [](PdfAnswer& a) {
         a.extra = ",\"x\":{\"y\":[1,2,{\"z\":null}]}";
         a.pages[0].paths = {"{\"p\":\"S\",\"lw\":0.5,\"d\":[]}"};
       }, true},
      {"a named key twice", [](PdfAnswer& a) { a.extra = ",\"reader\":\"again\""; }, false},
      {"an unnamed key twice", [](PdfAnswer& a) { a.extra = ",\"x\":1,\"x\":1"; }, false},
      {"a page key twice", [](PdfAnswer& a) { a.pages[0].extra = ",\"unit\":1"; }, false},
      {"rotate as a float", [](PdfAnswer& a) { a.pages[0].rotate = "90.0"; }, false},
      {"rotate with an exponent", [](PdfAnswer& a) { a.pages[0].rotate = "9e1"; }, false},
      {"unit as an integer", [](PdfAnswer& a) { a.pages[0].unit = "2"; }, true},
      {"unit with an exponent", [](PdfAnswer& a) { a.pages[0].unit = "1e0"; }, true},
      {"a missing list", [](PdfAnswer& a) {
         a.pages[0].extra = ",\"skipped\":{}";
         a.pages[0].skipped = "";
       }, true},
      {"a box of five", [](PdfAnswer& a) { a.pages[0].extra = ",\"box\":[0,0,1,1,1]"; }, false},
      {"a text without h", [](PdfAnswer& a) {
         a.pages[0].texts = {"{\"s\":\"A\",\"m\":[1,0,0,1,0,0],\"w\":1}"};
       }, false},
      {"a null text", [](PdfAnswer& a) {
         a.pages[0].texts = {"{\"s\":null,\"m\":[1,0,0,1,0,0],\"w\":1,\"h\":1}"};
       }, false},
      {"a picture w of null", [](PdfAnswer& a) {
         a.pages[0].images = {"{\"m\":[1,0,0,1,0,0],\"w\":null,\"h\":null,\"grey\":null}"};
       }, true},
      {"a picture w past 32 bits", [](PdfAnswer& a) {
         // 4294967296 is 2^32, one more than an unsigned 32-bit width can hold; cutting it down
         // would give 0.
         a.pages[0].images = {"{\"m\":[1,0,0,1,0,0],\"w\":4294967296}"};
       }, false},
      {"a negative grey at", [](PdfAnswer& a) {
         // One raster byte makes the 1 × 1 grey fit at offset 0, which leaves the minus sign in -0
         // as the fault.
         a.raster = "x";
         a.pages[0].images = {"{\"m\":[1,0,0,1,0,0],\"grey\":{\"w\":1,\"h\":1,\"at\":-0}}"};
       }, false},
      {"a skipped count as a fraction", [](PdfAnswer& a) {
         a.pages[0].skipped = "{\"shading\":1.5}";
       }, false},
      {"a skipped name twice", [](PdfAnswer& a) {
         a.pages[0].skipped = "{\"shading\":1,\"shading\":2}";
       }, false},
  };
  for (const Case& c : cases) {
    PdfAnswer a;
    a.pages[0].texts = {testing::text_at("A", 10, 10)};
    c.change(a);
    EXPECT_EQ(!error_of(a).has_value(), c.ok) << c.what << ": " << a.json();
  }
}

TEST(SheetsAnswer, KeysInAnyOrder) {
  PdfAnswer a;
  a.pages.clear();
  // The texts come before the rotation and box they depend on, so they must be held until the
  // page's record has been read. The text at 0,0 ends up at y = 595 points because of the quarter
  // turn; placed too early, without the turn, it would stay at 0.
  a.extra = ",\"pages\":[{\"images\":[],\"texts\":[" + testing::text_at("A", 0, 0) +
            "],\"paths\":[],\"unit\":1,\"rotate\":90,\"box\":[0,0,595,842]}]";
  a.with_pages = false;
  auto d = interpret(kPdf, a.bytes());
  ASSERT_TRUE(d.ok());
  ASSERT_EQ(d->pages[0].texts.size(), 1u);
  EXPECT_DOUBLE_EQ(d->pages[0].texts[0].y, 595 * kPt);
}

// Pages met after "format" and "status" are built at once; the answer is the same in any order.
TEST(SheetsAnswer, OneAnswerWhateverTheKeyOrder) {
  // One page past the limit gives TooLarge, but only if the rest of the answer is in form. The
  // faults added below come after the pages and must still win, so the size refusal cannot be
  // returned before the JSON has been read to its end.
  PdfAnswer many;
  many.pages.assign(401, testing::PageSpec{});
  EXPECT_EQ(error_of(many), PdfError::TooLarge);
  many.extra = ",\"error\":\"damaged\"";  // after the pages: a malformed "ok" answer
  EXPECT_EQ(error_of(many), PdfError::ReaderFailed);
  many.extra = ",\"x\":1,\"x\":2";
  EXPECT_EQ(error_of(many), PdfError::ReaderFailed);

  PdfAnswer later;  // the pages before the status
  later.with_pages = false;
  later.status = "";
  // With the pages ahead of the status, it is not yet known on meeting them whether they are to be
  // built or merely checked for form.
  const std::string pages = "\"pages\":[" + testing::PageSpec{}.json() + "]";
  const std::string head = "{\"format\":\"kavrin.pdf/1\"," + pages + ",\"status\":\"ok\",\"reader\":\"r\"}";
  auto d = interpret(kPdf, framed(head));
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->pages.size(), 1u);
}

TEST(SheetsAnswer, PageFrame) {
  PdfAnswer a;
  // A turn of 90 is clockwise: width and height swap, the lower left corner of the box moves to
  // the upper left of the display, and a level text points down, which is 270 degrees counted
  // anticlockwise.
  a.pages[0].rotate = "90";
  a.pages[0].texts = {text_record("A", {10, 0, 0, 10, 0, 0})};
  Page p = page_of(a);
  EXPECT_DOUBLE_EQ(p.width, 842 * kPt);
  EXPECT_DOUBLE_EQ(p.height, 595 * kPt);
  EXPECT_EQ(p.turn, 90);
  ASSERT_EQ(p.texts.size(), 1u);
  EXPECT_DOUBLE_EQ(p.texts[0].x, 0);
  EXPECT_DOUBLE_EQ(p.texts[0].y, 595 * kPt);
  EXPECT_DOUBLE_EQ(p.texts[0].angle, 270);

  // Every rotation maps the box's corners onto the displayed page's corners.
  struct Case {
    const char* rotate;
    double px, py, x, y;
  } corners[] = {{"0", 100, 200, 0, 0},  {"90", 100, 200, 0, 300},
                 {"180", 100, 200, 300, 400}, {"270", 100, 200, 400, 0},
                 {"270", 400, 600, 0, 300}};
  // The box is 300 × 400 mm and starts at 100,200, so a forgotten origin shows up. For 270, x is
  // 600 - py and y is px - 100: the corner 100,200 goes to 400,0 and the corner 400,600 to 0,300.
  for (const Case& c : corners) {
    PdfAnswer b;
    b.pages[0].box = {100, 200, 400, 600};
    b.pages[0].rotate = c.rotate;
    b.pages[0].unit = "2.834645669291339";  // 1 mm
    b.pages[0].texts = {text_record("A", {1, 0, 0, 1, c.px, c.py})};
    Page q = page_of(b);
    ASSERT_EQ(q.texts.size(), 1u);
    EXPECT_NEAR(q.texts[0].x, c.x, 1e-9) << c.rotate;
    EXPECT_NEAR(q.texts[0].y, c.y, 1e-9) << c.rotate;
  }

  // A side may be 20000 mm long and no longer. Past that the page counts as malformed, hence
  // ReaderFailed and not TooLarge.
  PdfAnswer edge;
  edge.pages[0].unit = "2.834645669291339";  // 72 / 25.4: the scale is 1
  edge.pages[0].box = {0, 0, 20000, 100};
  EXPECT_FALSE(error_of(edge).has_value());
  edge.pages[0].box = {0, 0, 20001, 100};
  EXPECT_EQ(error_of(edge), PdfError::ReaderFailed);

  // The plus sign turns each lambda into a plain function pointer; without it the list would hold
  // five different types and the loop would not compile. The boxes tried are one of no width and
  // one with its y values reversed.
  for (auto change : {+[](testing::PageSpec& s) { s.rotate = "45"; },
                      +[](testing::PageSpec& s) { s.rotate = "-90"; },
                      +[](testing::PageSpec& s) { s.unit = "0"; },
                      +[](testing::PageSpec& s) { s.box = {10, 0, 10, 5}; },
                      +[](testing::PageSpec& s) { s.box = {0, 5, 10, 0}; }}) {
    PdfAnswer bad;
    change(bad.pages[0]);
    EXPECT_EQ(error_of(bad), PdfError::ReaderFailed) << bad.json();
  }
}

TEST(SheetsAnswer, Texts) {
  PdfAnswer a;
  // The first two records are dropped without an error: one is blank, the other has a matrix whose
  // first two numbers are 0, leaving its baseline without a direction. The third loses control
  // characters, a no-break space and an em space from its ends, and its width of -6 is taken as 6.
  a.pages[0].texts = {
      text_record(" \t", {10, 0, 0, 10, 0, 0}),
      text_record("dropped", {0, 0, 0, 12, 10, 10}),
      text_record("\x01 \xC2\xA0M8\xE2\x80\x83\x7f", {3, 4, 0, 5, 10, 20}, -6),
      text_record("up", {0, 12, -12, 0, 1, 1}),
  };
  Page p = page_of(a);
  ASSERT_EQ(p.texts.size(), 2u);
  EXPECT_EQ(p.texts[0].text, "M8");
  EXPECT_DOUBLE_EQ(p.texts[0].size, 5 * kPt);
  EXPECT_DOUBLE_EQ(p.texts[0].width, 6 * kPt);
  EXPECT_NEAR(p.texts[0].angle, std::atan2(4, 3) * 180 / M_PI, 1e-12);
  EXPECT_DOUBLE_EQ(p.texts[1].angle, 90);
  // The upright text at 90 degrees gains 270 from the page's turn, and 360 is brought back to 0.
  a.pages[0].rotate = "90";
  EXPECT_DOUBLE_EQ(page_of(a).texts[1].angle, 0);
}

// Text records in the form the readers write them are read in one go, any other form key by
// key: both give the same texts, and a record out of form is refused either way.
TEST(SheetsAnswer, TextRecordsReadAlikeInEveryForm) {
  const std::string plain = R"({"s":"M8 é","m":[2.5,0,0,2.5,10.25,-3],"w":1.5,"h":2})";
  PdfAnswer a;
  a.pages[0].texts = {plain};
  const Page expected = page_of(a);
  ASSERT_EQ(expected.texts.size(), 1u);
  for (const char* other : {
           R"({ "s" : "M8 é" , "m" : [ 2.5 , 0 , 0 , 2.5 , 10.25 , -3 ] , "w" : 1.5 , "h" : 2 })",
           R"({"h":2,"w":1.5,"m":[2.5,0,0,2.5,10.25,-3],"s":"M8 é"})",
           R"({"s":"M\u0038 \u00e9","m":[2.5,0,0,2.5,10.25,-3],"w":1.5,"h":2})",
           R"({"s":"M8 é","m":[25e-1,0,0,2.50,1025E-2,-3.0],"w":15e-1,"h":2e0})",
           R"({"s":"M8 é","m":[2.5,0,0,2.5,10.25,-3],"w":1.5,"h":2,"x":[1]})",
       }) {
    // Mixing the forms in one list checks that each way of reading leaves off exactly where the
    // next record starts.
    a.pages[0].texts = {other, plain, other};
    const Page p = page_of(a);
    ASSERT_EQ(p.texts.size(), 3u) << other;
    for (const Text& t : p.texts) EXPECT_EQ(t, expected.texts[0]) << other;
  }
  // In turn: a repeated key, a matrix of seven and of five numbers, a leading zero, a lone minus,
  // an object left open, a raw control character, and a UTF-8 sequence cut short by the closing
  // quote.
  for (const char* faulty : {
           R"({"s":"A","m":[1,0,0,1,0,0],"w":1,"h":1,"h":2})",
           R"({"s":"A","m":[1,0,0,1,0,0,7],"w":1,"h":1})",
           R"({"s":"A","m":[1,0,0,1,0],"w":1,"h":1})",
           R"({"s":"A","m":[1,0,0,1,0,01],"w":1,"h":1})",
           R"({"s":"A","m":[1,0,0,1,0,0],"w":-,"h":1})",
           R"({"s":"A","m":[1,0,0,1,0,0],"w":1,"h":1)",
           "{\"s\":\"A\x01\",\"m\":[1,0,0,1,0,0],\"w\":1,\"h\":1}",
           "{\"s\":\"A\xC3\",\"m\":[1,0,0,1,0,0],\"w\":1,\"h\":1}",
       }) {
    a.pages[0].texts = {plain, faulty};
    EXPECT_EQ(error_of(a), PdfError::ReaderFailed) << faulty;
  }
}

TEST(SheetsAnswer, Paths) {
  // The frame is a 100 × 100 box with scale 1 and no turn, so strokes come out in the numbers put
  // in. A path is a flat list of operators and their points: 0 moves, 1 draws a line, 2 a cubic
  // curve, 3 a quadratic one, and 4 closes back to the last move.
  answer::PageFrame frame{0, 0, 100, 100, 1, 0};
  auto run = [&](std::vector<double> d, std::vector<Stroke>& out) {
    return answer::strokes(frame, d, out);
  };
  std::vector<Stroke> s;
  // Two lines and the close give three strokes, the last running from 10,10 back to 0,0.
  ASSERT_TRUE(run({0, 0, 0, 1, 10, 0, 1, 10, 10, 4}, s));
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[2], (Stroke{10, 10, 0, 0}));
  // In turn: a line with no start point, a move cut short, a cubic with three of its six numbers,
  // an unknown operator, a fractional operator, and a close with nothing to close.
  for (auto bad : std::vector<std::vector<double>>{
           {1, 5, 5}, {0, 1}, {0, 1, 1, 2, 1, 1, 1}, {0, 1, 1, 5}, {0, 1, 1, 0.5, 1, 1}, {4}}) {
    std::vector<Stroke> out;
    EXPECT_FALSE(run(bad, out)) << bad.size();
  }
  // strokes() appends to the list it is given, so the list is cleared wherever a count must start
  // from nothing.
  s.clear();
  EXPECT_TRUE(run({0, 1, 1, 0, 2, 2}, s));
  EXPECT_TRUE(run({}, s));
  EXPECT_TRUE(run({0, 1, 1, 1.0, 1, 1, 4}, s));  // every segment of no length left out
  EXPECT_TRUE(s.empty());
  // A curve is split into 12 chords, and the last must end exactly on the curve's end point.
  ASSERT_TRUE(run({0, 0, 0, 2, 0, 10, 10, 10, 10, 0}, s));
  EXPECT_EQ(s.size(), 12u);
  EXPECT_EQ(s.back().x2, 10);
  EXPECT_EQ(s.back().y2, 0);
  s.clear();
  // A cubic at one point: rounding may leave a few chords of tiny length, never one of none.
  ASSERT_TRUE(run({0, 0.1, 0.7, 2, 0.1, 0.7, 0.1, 0.7, 0.1, 0.7}, s));
  EXPECT_LE(s.size(), 12u);
  // The list still holds what the previous curve left, so the bound is 24, twelve for each curve.
  ASSERT_TRUE(run({0, 5, 5, 3, 5, 5, 6, 6}, s));
  EXPECT_LE(s.size(), 24u);
  for (const Stroke& k : s) EXPECT_FALSE(k.x1 == k.x2 && k.y1 == k.y2);

  PdfAnswer a;
  // "F" and "B" each count as a fill, even with no points, while "S" adds its line to the strokes.
  // Paint letters are matched whole and by case.
  a.pages[0].paths = {path_record("F", {}), path_record("B", {}), path_record("S", {0, 0, 0, 1, 1, 1})};
  Page p = page_of(a);
  EXPECT_EQ(p.fills, 2u);
  EXPECT_EQ(p.strokes.size(), 1u);
  for (const char* letter : {"N", "s", "FS"}) {
    a.pages[0].paths = {path_record(letter, {})};
    EXPECT_EQ(error_of(a), PdfError::ReaderFailed) << letter;
  }
  a.pages[0].paths = {path_record("S", {1, 5, 5})};
  EXPECT_EQ(error_of(a), PdfError::ReaderFailed);
}

TEST(SheetsAnswer, Pictures) {
  PdfAnswer a;
  // The matrix carries the unit square onto the page: 100 × 50 from 10,20 covers 10 to 110 across
  // and 20 to 70 up. The second picture starts at y = 70 and runs down by 50, so it has the same
  // box but is mirrored, and the box must be put back in rising order.
  a.pages[0].images = {image_record({100, 0, 0, 50, 10, 20}, {}, 7, 3),
                       image_record({100, 0, 0, -50, 10, 70})};
  Page p = page_of(a);
  ASSERT_EQ(p.images.size(), 2u);
  EXPECT_DOUBLE_EQ(p.images[0].box[0], 10 * kPt);
  EXPECT_DOUBLE_EQ(p.images[0].box[1], 20 * kPt);
  EXPECT_DOUBLE_EQ(p.images[0].box[2], 110 * kPt);
  EXPECT_DOUBLE_EQ(p.images[0].box[3], 70 * kPt);
  EXPECT_TRUE(p.images[0].upright);
  EXPECT_EQ(p.images[0].w, 7u);
  EXPECT_EQ(p.images[0].h, 3u);
  EXPECT_FALSE(p.images[0].grey);
  EXPECT_FALSE(p.images[1].upright);  // mirrored
  EXPECT_EQ(p.images[1].box, p.images[0].box);

  // A grey needs w × h bytes from its offset, all inside the raster: 3 × 3 at offset 1 ends
  // exactly at byte 10, while 2 × 5 at offset 1 would need 11. In the last two rows plain 64-bit
  // arithmetic wraps, as 2^32 × 2^32 gives 0 and UINT64_MAX + 1 gives 0, so the range must be
  // checked without overflowing.
  struct Case {
    std::uint64_t w, h, at;
    std::size_t raster;
    bool ok;
  } greys[] = {{0, 5, 0, 10, false}, {2, 0, 0, 10, false}, {2, 5, 0, 10, true},
               {2, 5, 1, 10, false}, {3, 3, 1, 10, true},  {1ull << 32, 1ull << 32, 0, 10, false},
               {1, 1, UINT64_MAX, 10, false}};
  for (const Case& c : greys) {
    PdfAnswer b;
    b.raster = std::string(c.raster, '\x7f');
    // Both accepted greys end on the raster's last byte, so marking it shows that the copy began
    // and ended in the right place.
    b.raster[c.raster - 1] = 1;
    b.pages[0].images = {image_record({100, 0, 0, 50, 10, 20}, testing::GreyAt{c.w, c.h, c.at})};
    auto d = interpret(kPdf, b.bytes());
    EXPECT_EQ(d.ok(), c.ok) << c.w << "x" << c.h << "@" << c.at;
    if (d.ok()) {
      const Grey& g = *d->pages[0].images[0].grey;
      EXPECT_EQ(g.bytes.size(), c.w * c.h);
      EXPECT_EQ(g.bytes.back(), 1);
    }
  }
}

// A scan stored in page space and shown turned by the page's rotation: its raster is turned
// with the page, so it reads from the displayed top and counts as upright.
TEST(SheetsAnswer, PicturesOnRotatedPages) {
  struct Case {
    const char* rotate;
    const char* rows;  // as displayed
  } cases[] = {{"0", "abcdef"}, {"90", "daebfc"}, {"180", "fedcba"}, {"270", "cfbead"}};
  for (const Case& c : cases) {
    PdfAnswer a;
    a.pages[0].rotate = c.rotate;
    // 3 × 2 pixels over the whole page: rows a b c / d e f.
    const auto grey = a.add_grey(3, 2, {'a', 'b', 'c', 'd', 'e', 'f'});
    // The matrix covers the default 595 × 842 page, which makes it a scan. At 90 the rows abc, def
    // become da, eb, fc, and the picture's own w and h swap along with those of the grey.
    a.pages[0].images = {image_record({595, 0, 0, 842, 0, 0}, grey, 3, 2)};
    Page p = page_of(a);
    ASSERT_EQ(p.images.size(), 1u);
    const Image& image = p.images[0];
    EXPECT_TRUE(image.upright) << c.rotate;
    EXPECT_EQ(p.kind, PageKind::Scan);
    EXPECT_EQ(std::string(image.grey->bytes.begin(), image.grey->bytes.end()), c.rows);
    const bool sideways = c.rotate[0] == '9' || c.rotate[0] == '2';
    EXPECT_EQ(image.grey->w, sideways ? 2u : 3u);
    EXPECT_EQ(image.w, sideways ? 2u : 3u);
    EXPECT_EQ(image.h, sideways ? 3u : 2u);
  }
  // Turned by its own matrix on an unrotated page: not upright.
  PdfAnswer a;
  // This picture covers the same page, but its own x axis points up the page. Only the page's
  // rotation is undone, so it stays turned.
  a.pages[0].images = {image_record({0, 842, -595, 0, 595, 0})};
  EXPECT_FALSE(page_of(a).images[0].upright);
}

TEST(SheetsAnswer, PageKinds) {
  // 70 % and 69 % of a 100 × 100 page (unit 72/25.4: page units are mm).
  auto page = [](double share, bool text) {
    PdfAnswer a;
    a.pages[0].unit = "2.834645669291339";
    a.pages[0].box = {0, 0, 100, 100};
    if (share > 0) a.pages[0].images = {image_record({100, 0, 0, 100 * share, 0, 0})};
    if (text) a.pages[0].texts = {testing::text_at("A", 1, 1)};
    return page_of(a).kind;
  };
  // The 70 % bound is inclusive, and text on top of a large picture does not stop the page from
  // being a scan. Below the bound a picture makes the page Drawn, with or without text being
  // present.
  EXPECT_EQ(page(0.7, false), PageKind::Scan);
  EXPECT_EQ(page(0.7, true), PageKind::Scan);
  EXPECT_EQ(page(0.69, false), PageKind::Drawn);
  EXPECT_EQ(page(0, false), PageKind::Blank);
  EXPECT_EQ(page(0, true), PageKind::Drawn);
}

// Each limit at its value and one past it.
TEST(SheetsAnswer, Budget) {
  // Any refusal must be TooLarge; a slip in a test record that led to ReaderFailed would otherwise
  // pass for a limit being reached.
  auto fits = [](const PdfAnswer& a, const answer::Budget& b = {}) {
    auto d = interpret(kPdf, a.bytes(), b);
    if (d.ok()) return true;
    EXPECT_EQ(d.error(), PdfError::TooLarge);
    return false;
  };
  for (std::size_t n : {400, 401}) {
    PdfAnswer a;
    a.pages.assign(n, testing::PageSpec{});
    EXPECT_EQ(fits(a), n == 400) << "pages";
  }
  // The area is summed over the pages: two of 10000 × 5000 mm make exactly 100 square metres, and
  // the extra 0.001 mm of height adds 10 square millimetres. Both sides stay under the 20000 mm
  // bound, so that rule does not interfere.
  for (double h : {5000.0, 5000.001}) {
    PdfAnswer a;
    a.pages.assign(2, testing::PageSpec{});
    for (auto& p : a.pages) p.unit = "2.834645669291339", p.box = {0, 0, 10000, 5000};
    a.pages[1].box[3] = h;
    EXPECT_EQ(fits(a), h == 5000.0) << "area";
  }
  for (std::size_t n : {60000, 60001}) {
    PdfAnswer a;
    a.pages[0].texts.assign(n, testing::text_at("A", 1, 1));
    EXPECT_EQ(fits(a), n == 60000) << "texts";
  }
  for (std::size_t n : {400, 401}) {
    PdfAnswer a;
    a.pages[0].images.assign(n, image_record({1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(fits(a), n == 400) << "pictures";
  }
  for (std::size_t n : {256, 257}) {
    PdfAnswer a;
    std::string names = "{";
    // The names are numbered to keep them distinct, since a repeated one would be refused as
    // malformed.
    for (std::size_t i = 0; i < n; ++i) names += (i ? ",\"" : "\"") + std::to_string(i) + "\":1";
    a.pages[0].skipped = names + "}";
    EXPECT_EQ(fits(a), n == 256) << "skipped";
  }
  // The stroke and grey limits are a gigabyte and 200 MB; their counting is shown on a budget
  // scaled down: 12 chords of a curve and overlapping rasters each count.
  answer::Budget small;
  small.strokes = 25;
  small.grey_bytes = 20;
  // Strokes are summed over the pages too: two curves give 24 chords and the line on the second
  // page makes 25, which just fits. Three curves give 36 and are refused.
  for (std::size_t curves : {2, 3}) {
    PdfAnswer a;
    std::vector<double> d = {0, 0, 0};
    for (std::size_t i = 0; i < curves; ++i) d.insert(d.end(), {3, 50, 100, 100.0 * static_cast<double>(i + 1), 0});
    a.pages.assign(2, testing::PageSpec{});
    a.pages[0].paths = {path_record("S", d)};
    a.pages[1].paths = {path_record("S", {0, 0, 0, 1, 1, 1})};
    EXPECT_EQ(fits(a, small), curves == 2) << "strokes";
  }
  // The refusal is the one met first path by path: strokes past the budget before a later path
  // out of form, a path out of form before a later one past the budget.
  auto curves = [](std::size_t n) {
    std::vector<double> d = {0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) d.insert(d.end(), {3, 50, 100, 100.0 * static_cast<double>(i + 1), 0});
    return path_record("S", d);
  };
  // On the budget of 25 strokes, curves(3) is too large by itself at 36 and curves(2) fits at 24.
  // In the last row the unknown operator 5 comes before curves(1), which would have taken the
  // count to 36, so the form error is the one reported.
  const struct {
    std::vector<std::string> paths;
    PdfError refusal;
  } kOrders[] = {
      {{curves(3), R"({"p":"S"})"}, PdfError::TooLarge},
      {{curves(3), path_record("N", {0, 0, 0})}, PdfError::TooLarge},
      {{path_record("N", {0, 0, 0}), curves(3)}, PdfError::ReaderFailed},
      {{curves(2), R"({"p":"S"})"}, PdfError::ReaderFailed},
      {{curves(2), R"({"p":"S","d":[0,0,0,5]})", curves(1)}, PdfError::ReaderFailed},
  };
  for (const auto& c : kOrders) {
    PdfAnswer a;
    a.pages[0].paths = c.paths;
    const auto d = interpret(kPdf, a.bytes(), small);
    ASSERT_FALSE(d.ok()) << c.paths[0];
    EXPECT_EQ(d.error(), c.refusal) << c.paths[0] << " " << c.paths[1];
  }
  // The greys take 12 and 4 × h bytes: 20 in all fits for h = 2, and 24 does not for h = 3. Both
  // lie within the 20-byte raster, the second ending at byte 14 at most, so the refusal can come
  // from nothing but the sum, with shared bytes counted twice.
  for (std::uint64_t h : {2, 3}) {
    PdfAnswer a;
    a.raster = std::string(20, 'x');
    a.pages[0].images = {image_record({1, 0, 0, 1, 0, 0}, testing::GreyAt{4, 3, 0}),
                         image_record({1, 0, 0, 1, 0, 0}, testing::GreyAt{4, h, 2})};
    EXPECT_EQ(fits(a, small), h == 2) << "grey";
  }
}

}  // namespace
}  // namespace kavrin_sheets
