/*
 * Runs the sheet step end to end over small in-memory packages and checks the matches it returns.
 * A test fills a Delivery with named files and scripted reader answers, the Delivery makes a
 * Context of itself, and the step gets both, so no real PDF is parsed. An answer is found by the
 * exact bytes of a file, so files with equal bytes share one. Matches come back sorted by file
 * name, and most indices in the tests rest on that order. The overlay shortcut and shown are
 * called directly instead.
 */
#include "kavrin_engine/sheets/sheets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_sheets/testing/answers.hpp"
#include "kavrin_sheets/testing/answers_by_bytes.hpp"
#include "parts.hpp"

namespace kavrin_engine::sheets {
namespace {

namespace t = kavrin_sheets::testing;
using kavrin_model::contract::Status;

using Reader = kavrin_sheets::testing::AnswersByBytes;

// Both sides of one delivery with the answers the reader will give. A Context made from it holds
// pointers to its packages and spec, so the Delivery has to outlive the Context.
struct Delivery {
  package::Package a, b;
  Reader reader;
  RunSpec spec;

  // A PDF file whose reader answer is `answer` (its bytes are made unique by the tag).
  void put(bool side_a, const std::string& name, const std::string& tag, const t::PdfAnswer& answer) {
    const std::string pdf = "%PDF-1.7 " + tag;
    reader.answers[pdf] = answer.bytes();
    put_bytes(side_a, name, pdf);
  }
  void put_bytes(bool side_a, const std::string& name, std::string bytes) {
    (side_a ? a : b).add(name, std::move(bytes), package::Limits{});
  }
  Context context(bool single = false) const {
    Context c;
    for (const auto& [names, package] : {std::pair{&c.sheets_a, &a}, std::pair{&c.sheets_b, &b}})
      for (const auto& [name, bytes] : package->files()) names->push_back(name);
    if (single) c.sheets_a.clear();
    c.spec = &spec;
    c.package_a = &a;
    c.package_b = &b;
    c.single_side = single;
    return c;
  }
  SheetStepResult run(bool with_reader = true, bool single = false) {
    return sheets::run(context(single), with_reader ? &reader : nullptr, nullptr);
  }
};

std::vector<std::string> codes(const std::vector<kavrin_model::contract::Diagnostic>& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.emplace_back(d.code.text());
  return out;
}
std::vector<std::string> kinds(const kavrin_model::contract::ChangeList& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.emplace_back(c.kind.text());
  return out;
}
std::vector<std::string> evidence(const Match& m) {
  std::vector<std::string> out;
  for (const auto& e : m.evidence) out.emplace_back(e.text());
  return out;
}
using V = std::vector<std::string>;

// A drawn A4 page of lines of text (in points) and a frame of line work.
t::PdfAnswer drawn(std::vector<std::string> lines, std::string rotate = "0") {
  t::PdfAnswer a;
  a.pages[0].rotate = rotate;
  double y = 700;
  for (const std::string& l : lines) {
    a.pages[0].texts.push_back(t::text_at(l, 100, y));
    y -= 40;
  }
  // The frame is the same for every drawn page. The open second shape has unequal legs, so a page
  // turned by a quarter or a half does not look like the upright one.
  a.pages[0].paths = {t::path_record("S", {0, 50, 50, 1, 545, 50, 1, 545, 792, 1, 50, 792, 4}),
                      t::path_record("S", {0, 60, 60, 1, 200, 300, 1, 200, 90})};  // no symmetry
  return a;
}

// With no reader the step can judge only the bytes. The marker "%PDF-" has five characters: after
// 1019 spaces it ends at byte 1024 and is taken, after 1020 it ends at 1025 and is refused, and
// "%PDF" alone lacks the hyphen.
TEST(SheetStep, WithoutAReader) {
  Delivery d;
  d.put_bytes(false, "empty.pdf", "");
  d.put_bytes(false, "four.pdf", "%PDF");
  d.put_bytes(false, "late.pdf", std::string(1019, ' ') + "%PDF-1.4");
  d.put_bytes(false, "later.pdf", std::string(1020, ' ') + "%PDF-1.4");
  const SheetStepResult r = d.run(false, true);
  ASSERT_EQ(r.matches.size(), 4u);
  EXPECT_EQ(codes(r.matches[0].quality), V{"file.pdf_empty"});
  EXPECT_EQ(codes(r.matches[1].quality), V{"file.pdf_not_pdf"});
  EXPECT_EQ(codes(r.matches[2].quality), V{"file.pdf_unchecked"});
  EXPECT_EQ(codes(r.matches[3].quality), V{"file.pdf_not_pdf"});
  // late.pdf is not in the list: unchecked is not the same as unreadable.
  EXPECT_EQ(r.unreadable_b, (V{"empty.pdf", "four.pdf", "later.pdf"}));
  for (const Match& m : r.matches) {
    EXPECT_EQ(m.match_basis, MatchBasis::None);
    // A single side without severe findings would be Same, so Review here comes from the severity
    // of the diagnostics.
    EXPECT_EQ(m.status, Status::Review);
  }
}

// Each refusal of the reader maps to one code. The files are named after the expected code, so the
// sort by name puts file.limit_exceeded first and silent.pdf last, which the indices 0 and 4 below
// rely on.
TEST(SheetStep, ReadErrors) {
  Delivery d;
  const struct {
    const char* error;
    const char* code;
  } cases[] = {{"\"too_large\"", "file.limit_exceeded"},
               {"\"encrypted\"", "file.pdf_encrypted"},
               {"\"damaged\"", "file.pdf_damaged"},
               {"\"empty\"", "file.pdf_reader_failed"}};
  for (const auto& c : cases) {
    t::PdfAnswer refused;
    refused.status = "error";
    refused.error = c.error;
    d.put(false, std::string(c.code) + ".pdf", c.code, refused);
  }
  d.put_bytes(false, "silent.pdf", "%PDF-1.7 no answer");
  const SheetStepResult r = d.run(true, true);
  ASSERT_EQ(r.matches.size(), 5u);
  EXPECT_EQ(codes(r.matches[0].quality), V{"file.limit_exceeded"});
  EXPECT_EQ(kavrin_model::json::to_text(r.matches[0].quality[0].params), R"({"limit":"pdf_pages"})");
  EXPECT_EQ(codes(r.matches[4].quality), V{"file.pdf_reader_failed"});
  EXPECT_EQ(r.unreadable_b.size(), 5u);
}

// Three pairs found in three ways: equal names, equal bytes under different names, and equal stems
// once folder, letter case and extension are set aside.
TEST(SheetStep, PairsByBytesNameAndStem) {
  Delivery d;
  const t::PdfAnswer sheet = drawn({"PLATE", "S235JR"});
  d.put(true, "a.pdf", "one", sheet);
  d.put(false, "a.pdf", "one", sheet);
  d.put(true, "c.pdf", "two", sheet);
  d.put(false, "d.pdf", "two", sheet);
  d.put(true, "x/Part-1.PDF", "three", drawn({"PART 1"}));
  d.put(false, "y/part-1.pdf", "four", drawn({"PART 1"}));
  const SheetStepResult r = d.run();
  ASSERT_EQ(r.matches.size(), 3u);
  EXPECT_EQ(r.matches[0].after, "a.pdf");
  // Found by name, yet the basis is Bytes, because the step compares the contents of a keyed pair
  // before it states one.
  EXPECT_EQ(r.matches[0].match_basis, MatchBasis::Bytes);
  EXPECT_EQ(evidence(r.matches[0]), V{"evidence.bytes_identical"});
  EXPECT_EQ(r.matches[0].status, Status::Same);
  EXPECT_EQ(r.matches[1].after, "d.pdf");
  EXPECT_EQ(r.matches[1].match_basis, MatchBasis::Bytes);
  // The bytes agree but the names differ, which is enough to turn Same into Equivalent.
  EXPECT_EQ(r.matches[1].status, Status::Equivalent);
  EXPECT_EQ(r.matches[2].match_basis, MatchBasis::Name);
  EXPECT_EQ(evidence(r.matches[2]), (V{"evidence.renamed", "evidence.sheet_text"}));
  EXPECT_EQ(r.matches[2].status, Status::Equivalent);
}

// A key held by one lone file of each side pairs them; a key held twice pairs nothing, and drawn
// content pairs what the keys leave when the documents are at least half alike.
TEST(SheetStep, PairsByDrawingNumberAndDrawnContent) {
  Delivery d;
  d.put(true, "p/q.pdf", "q-a", drawn({"BRACKET", "S235JR", "t = 3"}));
  d.put(false, "q.pdf", "q-b", drawn({"BRACKET", "S235JR", "t = 3"}));  // the stem q twice on B
  d.put(false, "r/q.pdf", "r-b", drawn({"COVER", "AlMg3"}));
  d.put(true, "n1.pdf", "n-a", drawn({"Zeichnungsnummer: DN-7", "SHAFT"}));
  d.put(false, "shaft-new.pdf", "n-b", drawn({"Zeichnungsnummer: dn-7", "SHAFT", "REWORKED"}));
  // The two pages state AB-1 and AB-2, so the document as a whole has no number and cannot meet
  // frame-b.pdf on AB-1. Drawn content does not join them either: only one page can pair, and its
  // score is divided by the two pages of the larger document.
  t::PdfAnswer two_numbers = drawn({"Zeichnungsnummer: AB-1", "FRAME"});
  two_numbers.pages.push_back(drawn({"Zeichnungsnummer: AB-2", "FRAME"}).pages[0]);
  d.put(true, "multi.pdf", "m-a", two_numbers);
  d.put(false, "frame-b.pdf", "m-b", drawn({"Zeichnungsnummer: AB-1", "WELDMENT"}));
  const SheetStepResult r = d.run();
  std::map<std::string, MatchBasis> pairs;
  for (const Match& m : r.matches) pairs[m.before.value_or("-") + " " + m.after.value_or("-")] = m.match_basis;
  ASSERT_EQ(pairs.size(), 5u) << [&] {
    std::string keys;
    for (const auto& [key, value] : pairs) keys += key + "; ";
    return keys;
  }();
  EXPECT_EQ(pairs.at("p/q.pdf q.pdf"), MatchBasis::Geometry);
  EXPECT_EQ(pairs.at("n1.pdf shaft-new.pdf"), MatchBasis::Name);
  for (const char* alone : {"- r/q.pdf", "multi.pdf -", "- frame-b.pdf"}) EXPECT_EQ(pairs.at(alone), MatchBasis::None) << alone;
}

// The step passes over the overlay of equal rasters; what it takes for them is what the overlay
// finds, with and without its shift search.
TEST(SheetStep, EqualRastersOverlayAsTheSearchFindsThem) {
  kavrin_sheets::ink::Grid g;
  g.cols = 160;
  g.rows = 120;
  g.cell_mm = 0.5;
  g.cells.assign(g.cols * g.rows, 0.0f);
  for (std::uint64_t y = 4; y < g.rows; y += 12)  // a repeating pattern: other shifts fit too
    for (std::uint64_t x = 0; x < g.cols; ++x) g.cells[y * g.cols + x] = 1;
  // 7919 shares no factor with the 19,200 cells, so the 400 marks fall on 400 different cells (0,
  // 7919, 15838, 4557 and on). They break the repetition of the lines, so a shifted copy no longer
  // fits fully.
  for (std::uint64_t k = 0; k < 400; ++k) g.cells[(k * 7919) % g.cells.size()] = 1;
  for (const auto& settings : {kavrin_sheets::ink::kLineWork, kavrin_sheets::ink::kPictures}) {
    const auto searched = kavrin_sheets::ink::overlay(g, g, settings);
    const auto taken = overlaid(g, g, settings);
    EXPECT_TRUE(searched.differences.empty());
    EXPECT_EQ(taken.differences.size(), searched.differences.size());
    EXPECT_EQ(taken.shift_x_mm, searched.shift_x_mm);
    EXPECT_EQ(taken.shift_y_mm, searched.shift_y_mm);
    EXPECT_EQ(taken.displacement_mm, searched.displacement_mm);
    EXPECT_EQ(taken.agreement, searched.agreement);
  }
}

TEST(SheetStep, TextChangeAndAddedPage) {
  Delivery d;
  // The literal is split because a hex escape takes in every hex digit that follows; unsplit, the
  // 10 would become part of the escape.
  d.put(true, "s.pdf", "a", drawn({"\xC3\x98" "10 H7", "PLATE"}));
  t::PdfAnswer b = drawn({"\xC3\x98" "10 H8", "PLATE"});
  // The second page copies the first. One of the two pairs with A's only page and the other is
  // left over as an added sheet.
  b.pages.push_back(b.pages[0]);
  d.put(false, "s.pdf", "b", b);
  const SheetStepResult r = d.run();
  ASSERT_EQ(r.matches.size(), 1u);
  const Match& m = r.matches[0];
  // Modified also shows that sheet.text_only is not severe: a diagnostic of severity Review or
  // Error would have decided the status first.
  EXPECT_EQ(m.status, Status::Modified);
  EXPECT_EQ(kinds(m.process), V{"sheet.fit"});
  EXPECT_EQ(kinds(m.geometry), V{"sheet.added"});
  EXPECT_EQ(evidence(m), V{"evidence.sheet_text"});
  EXPECT_EQ(codes(m.quality), V{"sheet.text_only"});
  ASSERT_EQ(m.process[0].source_refs.size(), 2u);
  const auto* on_b = std::get_if<SourceRef::PdfRegion>(&m.process[0].source_refs[1].variant);
  ASSERT_TRUE(on_b);
  EXPECT_EQ(on_b->side, Side::B);
  EXPECT_EQ(on_b->page, 1u);
  EXPECT_EQ(m.process[0].confidence_reason.text(), "confidence.text_position");
}

TEST(SheetStep, TurnedPageAndSingleSide) {
  Delivery d;
  d.put(true, "s.pdf", "a", drawn({"PLATE 1", "S235JR", "t = 3"}));
  d.put(false, "s.pdf", "b", drawn({"PLATE 1", "S235JR", "t = 3"}, "90"));
  const SheetStepResult r = d.run();
  ASSERT_EQ(r.matches.size(), 1u);
  EXPECT_EQ(codes(r.matches[0].quality), V{"sheet.turned"});
  EXPECT_EQ(kavrin_model::json::to_text(r.matches[0].quality[0].params), R"({"degrees":90.0})");
  EXPECT_TRUE(r.matches[0].process.empty());

  const SheetStepResult single = d.run(true, true);
  ASSERT_EQ(single.matches.size(), 1u);
  EXPECT_EQ(single.matches[0].match_basis, MatchBasis::None);
  EXPECT_EQ(single.matches[0].status, Status::Same);
  EXPECT_EQ(single.matches[0].before, std::nullopt);
}

// Material is stated as S235 and S355 and the scale as 1:1 and 1:2, but a single
// sheet.title_ambiguous is expected, with two references.
TEST(SheetStep, DocumentChecks) {
  Delivery d;
  t::PdfAnswer a = drawn({"Werkstoff: S235", "Material: S355", "Scale 1:1", "Scale 1:2"});
  // The skipped content is a JSON object whose second key holds an escaped line break. It comes
  // out as ab, with the control character dropped, and ahead of shading although it was written
  // after it.
  a.pages[0].skipped = "{\"shading\":3,\"a\\nb\":1}";
  d.put(false, "s.pdf", "a", a);
  const SheetStepResult r = d.run(true, true);
  ASSERT_EQ(r.matches.size(), 1u);
  EXPECT_EQ(codes(r.matches[0].quality),
            (V{"sheet.content_skipped", "sheet.content_skipped", "sheet.title_ambiguous"}));
  EXPECT_EQ(kavrin_model::json::to_text(r.matches[0].quality[0].params), R"({"count":1.0,"what":"ab"})");
  EXPECT_EQ(r.matches[0].quality[2].source_refs.size(), 2u);
}

// The row belongs to parts/s.pdf through its key S, so folder, extension and letter case do not
// count. Revision and thickness differ and are reported; the material differs in case only and has
// no column listed, and gives nothing.
TEST(SheetStep, TitleBlockAgainstTheTable) {
  Delivery d;
  t::PdfAnswer sheet = drawn({"Rev: B", "Material: S235JR", "Dicke: t = 3"});
  sheet.pages.push_back(sheet.pages[0]);
  d.put(false, "parts/s.pdf", "a", sheet);
  bom::Bom table;
  bom::Row row;
  row.number = 2;
  row.key = "S";
  row.revision = {bom::Text::Kind::Text, "A"};
  row.material = {bom::Text::Kind::Text, "s235jr"};
  row.thickness = {bom::Number::Kind::Number, 2.5};
  table.rows = {row};
  table.columns = {{bom::Field::Key, 0}, {bom::Field::Revision, 1}, {bom::Field::Thickness, 3}};
  Context c = d.context(true);
  // The context points to the table instead of copying it, so the row added further down is seen
  // by the second run without a new context.
  c.bom_b = BomTable{"bom.csv", &table};
  const SheetStepResult r = sheets::run(c, &d.reader, nullptr);
  ASSERT_EQ(r.matches.size(), 1u);
  const auto& q = r.matches[0].quality;
  ASSERT_EQ(codes(q), (V{"xref.sheet_revision", "xref.sheet_thickness"}));
  EXPECT_EQ(kavrin_model::json::to_text(q[0].params), R"({"sheet":"B","table":"A"})");
  EXPECT_EQ(kavrin_model::json::to_text(q[1].params), R"({"sheet":"t = 3","table":"2.5"})");
  // Page 1, page 2, then the table cell.
  ASSERT_EQ(q[0].source_refs.size(), 3u);
  EXPECT_EQ(std::get<SourceRef::PdfRegion>(q[0].source_refs[0].variant).page, 1u);
  EXPECT_EQ(std::get<SourceRef::PdfRegion>(q[0].source_refs[1].variant).page, 2u);
  EXPECT_TRUE(std::holds_alternative<SourceRef::TableCell>(q[0].source_refs[2].variant));
  // Without a cell of its own the pages still come in order.
  ASSERT_EQ(q[1].source_refs.size(), 3u);

  // A second row naming the document: no finding at all.
  table.rows.push_back(row);
  table.rows.back().number = 3;
  EXPECT_TRUE(sheets::run(c, &d.reader, nullptr).matches[0].quality.empty());
}

// A scanned A4 page: a grey raster over the whole page, a frame drawn into it, and dark squares.
t::PdfAnswer scan(const std::vector<std::pair<int, int>>& squares, std::uint32_t w = 600,
                  std::uint32_t h = 848) {
  std::vector<std::uint8_t> px(std::size_t{w} * h, 255);
  // Pixels are stored row by row, one byte each, 0 for black. A caller keeps the page at least 500
  // by 651 pixels, which the rules below reach, and starts each square at least ten pixels before
  // the right and lower edges.
  auto dark = [&](std::uint32_t x, std::uint32_t y) { px[std::size_t{y} * w + x] = 0; };
  for (std::uint32_t x = 30; x < w - 30; ++x)
    for (std::uint32_t k = 0; k < 3; ++k) dark(x, 30 + k), dark(x, h - 33 + k);
  for (std::uint32_t y = 30; y < h - 30; ++y)
    for (std::uint32_t k = 0; k < 3; ++k) dark(30 + k, y), dark(w - 33 + k, y);
  for (std::uint32_t y = 100; y < 700; y += 50)
    for (std::uint32_t x = 60; x < 500; ++x) dark(x, y);
  for (const auto& [sx, sy] : squares)
    for (int y = sy; y < sy + 10; ++y)
      for (int x = sx; x < sx + 10; ++x) dark(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  t::PdfAnswer a;
  const t::GreyAt grey = a.add_grey(w, h, px);
  a.pages[0].images = {t::image_record({595, 0, 0, 842, 0, 0}, grey, w, h)};
  return a;
}

// Answers "10" for the first picture it is shown and "12" for the next, over the whole window.
class Recogniser final : public kavrin_sheets::ocr::Recogniser {
 public:
  int calls = 0;
  bool silent = false;
  // The answer depends on the count of calls, not on the picture, so a test needs a fresh object
  // for each run. The head of the binary PGM gives the size for the box of the answer; it is
  // copied first because sscanf needs a terminated string.
  std::optional<std::string> read(std::string_view pgm) override {
    ++calls;
    if (silent) return std::nullopt;
    unsigned w = 0, h = 0;
    std::sscanf(std::string(pgm.substr(0, 32)).c_str(), "P5\n%u %u", &w, &h);
    return t::ocr_answer({{calls == 1 ? "10" : "12", 90, {0, 0, double(w), double(h)}}});
  }
};

// The scans differ in one square at (300, 400), lying on the rule of row 400. The recogniser is
// called twice, reads 10 and then 12, and the difference becomes a change of text beside the
// change of picture.
TEST(SheetStep, ScanPairWithAReading) {
  Delivery d;
  d.put(true, "scan.pdf", "a", scan({}));
  d.put(false, "scan.pdf", "b", scan({{300, 400}}));
  Recogniser ocr;
  const SheetStepResult r = sheets::run(d.context(), &d.reader, &ocr);
  ASSERT_EQ(r.matches.size(), 1u);
  const Match& m = r.matches[0];
  EXPECT_EQ(m.status, Status::Review);  // a scan always asks for a look ("sheet.scan")
  // One sheet.scan for each side from the checks of the single documents, then the registration of
  // the pair, and text_only last, since process is no longer empty.
  EXPECT_EQ(codes(m.quality), (V{"sheet.scan", "sheet.scan", "sheet.scan_registered", "sheet.text_only"}));
  EXPECT_EQ(kinds(m.geometry), V{"sheet.picture"});
  EXPECT_EQ(kinds(m.process), V{"sheet.read_text"});
  EXPECT_EQ(m.process[0].confidence_reason.text(), "confidence.character_recognition");
  EXPECT_EQ(evidence(m), (V{"evidence.sheet_picture", "evidence.sheet_recognition"}));
  EXPECT_EQ(ocr.calls, 2);

  // A recogniser without an answer costs only the reading: the picture change stays. With
  // recognition_failed last, no text_only followed it, so process stayed empty.
  Recogniser silent;
  silent.silent = true;
  const Match failed = sheets::run(d.context(), &d.reader, &silent).matches[0];
  EXPECT_EQ(kinds(failed.geometry), V{"sheet.picture"});
  EXPECT_EQ(codes(failed.quality).back(), "sheet.recognition_failed");
}

// One page has a raster and the other a picture without one. Both count as scans in one diagnostic
// of two pages with dpi 0.0, although the first alone has 2480 pixels over 595.2756 points, about
// 300 dpi.
TEST(SheetStep, ScanChecks) {
  Delivery d;
  t::PdfAnswer two = scan({}, 2480, 3508);
  two.pages[0].images[0] = t::image_record({595.2756, 0, 0, 842, 0, 0}, t::GreyAt{2480, 3508, 0}, 2480, 3508);
  two.pages.push_back(two.pages[0]);
  two.pages[1].images = {t::image_record({595, 0, 0, 842, 0, 0})};  // no raster
  d.put(false, "s.pdf", "a", two);
  const SheetStepResult r = d.run(true, true);
  const auto& q = r.matches[0].quality;
  ASSERT_EQ(codes(q), (V{"sheet.picture_unread", "sheet.scan"}));
  EXPECT_EQ(kavrin_model::json::to_text(q[1].params), R"({"dpi":0.0,"pages":2.0})");
  EXPECT_EQ(std::get<SourceRef::PdfRegion>(q[0].source_refs[0].variant).page, 2u);
}

TEST(SheetStep, FormatKindsAndUnreadableText) {
  Delivery d;
  t::PdfAnswer a3 = drawn({"PLATE"});
  a3.pages[0].box = {0, 0, 842, 1191};  // 297 × 420 mm
  d.put(true, "format.pdf", "a", drawn({"PLATE"}));
  d.put(false, "format.pdf", "b", a3);
  d.put(true, "kinds.pdf", "c", drawn({"PLATE", "S235JR", "t = 3"}));
  d.put(false, "kinds.pdf", "d", scan({}));
  d.put(true, "lettering.pdf", "e", drawn({"A1", "B2", "C3", "D4", "E5"}));
  d.put(false, "lettering.pdf", "f", drawn({}));
  const SheetStepResult r = d.run();
  ASSERT_EQ(r.matches.size(), 3u);
  const Match& format = r.matches[0];
  ASSERT_EQ(codes(format.quality), V{"sheet.format_changed"});
  // 842 points are 842 × 25.4 / 72 = 297.04 mm, shown as 297. The scale stays 1.0 because the
  // drawing is not enlarged with the sheet.
  EXPECT_EQ(kavrin_model::json::to_text(format.quality[0].params),
            "{\"a\":\"210 \xC3\x97 297 mm\",\"b\":\"297 \xC3\x97 420 mm\",\"scale\":1.0}");
  // A scan against a vector page: paired by place, compared as pictures at 0.5 mm, no text read.
  const Match& kinds = r.matches[1];
  EXPECT_EQ(evidence(kinds), V{"evidence.sheet_picture"});
  const V kind_codes = codes(kinds.quality);
  const auto registered = std::find(kind_codes.begin(), kind_codes.end(), "sheet.scan_registered");
  ASSERT_NE(registered, kind_codes.end());
  EXPECT_EQ(*(registered - 1), "sheet.kinds_differ");
  const auto params = kavrin_model::json::to_text(kinds.quality[static_cast<std::size_t>(registered - kind_codes.begin())].params);
  EXPECT_NE(params.find("\"cell\":0.5"), std::string::npos) << params;
  EXPECT_TRUE(kinds.process.empty());
  const Match& lettering = r.matches[2];
  // Five texts on A and none on B are taken as text that cannot be compared, not as five removals,
  // so process stays empty.
  EXPECT_EQ(codes(lettering.quality).back(), "sheet.text_unreadable");
  EXPECT_TRUE(lettering.process.empty());
}

// Too many equal lines at one place to compare as text: noted, and the line work still compared.
TEST(SheetStep, TextPastTheCandidateBudget) {
  Delivery d;
  t::PdfAnswer crowded = drawn({});
  crowded.pages[0].texts.assign(5000, t::text_at("10", 300, 400));
  t::PdfAnswer b = crowded;
  b.pages[0].paths.push_back(t::path_record("S", {0, 100, 100, 1, 200, 100}));
  // 5,000 × 5,000 equal lines at one place are 25 million candidates of the first round.
  d.put(true, "s.pdf", "a", crowded);
  d.put(false, "s.pdf", "b", b);
  const Match m = d.run().matches[0];
  EXPECT_EQ(codes(m.quality), V{"sheet.text_unreadable"});
  EXPECT_EQ(kinds(m.geometry), V{"sheet.line_work"});
}

// Sheet B printed at 1.5 times: a difference found in A's frame is shown where it is on B.
TEST(SheetStep, RegionsCarriedOntoAScaledPage) {
  Delivery d;
  const t::PdfAnswer a = drawn({"PLATE 1", "S235JR", "t = 3", "DRAWN BY X"});
  t::PdfAnswer b = a;
  b.pages[0].unit = "1.5";
  b.pages[0].paths.push_back(t::path_record("S", {0, 400, 100, 1, 450, 100}));
  d.put(true, "s.pdf", "a", a);
  d.put(false, "s.pdf", "b", b);
  const Match m = d.run().matches[0];
  EXPECT_EQ(codes(m.quality), V{"sheet.format_changed"});
  ASSERT_EQ(kinds(m.geometry), V{"sheet.line_work"});
  const auto& on_b = std::get<SourceRef::PdfRegion>(m.geometry[0].source_refs[1].variant);
  // 1.5 × 25.4 / 72 is about 0.529 mm, so the path from 400 to 450 lies between 211.7 and 238.1 mm
  // on B; on A, without the factor, it starts at 141.1 mm.
  const double mm = 1.5 * 25.4 / 72;  // of one page unit on B
  EXPECT_NEAR(on_b.box[0], 400 * mm, 1.0);
  EXPECT_NEAR(on_b.box[2], 450 * mm, 1.0);
  EXPECT_NEAR(on_b.box[1], 100 * mm, 1.0);
  const auto& on_a = std::get<SourceRef::PdfRegion>(m.geometry[0].source_refs[0].variant);
  EXPECT_NEAR(on_a.box[0], 400 * mm / 1.5, 1.0);
}

// The line break, the delete character and U+0085, two bytes in UTF-8, all count as controls and
// go. Longer text is cut to 200 characters.
TEST(SheetStep, Shown) {
  EXPECT_EQ(shown("a\nb\x7f" "c\xC2\x85"), "abc");
  EXPECT_EQ(shown(std::string(300, 'x')).size(), 200u);
}

}  // namespace
}  // namespace kavrin_engine::sheets
