#include "kavrin_engine/sheets/sheets.hpp"

#include <gtest/gtest.h>

#include <map>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_sheets/testing/answers.hpp"

namespace kavrin_engine::sheets {
namespace {

namespace t = kavrin_sheets::testing;
using kavrin_model::contract::Status;

// Answers by PDF bytes; a PDF without an answer gets none.
class Reader final : public kavrin_sheets::Reader {
 public:
  std::map<std::string, std::string, std::less<>> answers;
  std::optional<std::string> read(std::string_view pdf) override {
    const auto found = answers.find(pdf);
    if (found == answers.end()) return std::nullopt;
    return found->second;
  }
};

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
  for (const auto& d : list) out.push_back(d.code.text());
  return out;
}
std::vector<std::string> kinds(const std::vector<kavrin_model::contract::Change>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.kind.text());
  return out;
}
std::vector<std::string> evidence(const Match& m) {
  std::vector<std::string> out;
  for (const auto& e : m.evidence) out.push_back(e.text());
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
  a.pages[0].paths = {t::path_record("S", {0, 50, 50, 1, 545, 50, 1, 545, 792, 1, 50, 792, 4})};
  return a;
}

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
  EXPECT_EQ(r.unreadable_b, (V{"empty.pdf", "four.pdf", "later.pdf"}));
  for (const Match& m : r.matches) {
    EXPECT_EQ(m.match_basis, MatchBasis::None);
    EXPECT_EQ(m.status, Status::Review);
  }
}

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
  EXPECT_EQ(r.matches[0].match_basis, MatchBasis::Bytes);
  EXPECT_EQ(evidence(r.matches[0]), V{"evidence.bytes_identical"});
  EXPECT_EQ(r.matches[0].status, Status::Same);
  EXPECT_EQ(r.matches[1].after, "d.pdf");
  EXPECT_EQ(r.matches[1].match_basis, MatchBasis::Bytes);
  EXPECT_EQ(r.matches[1].status, Status::Equivalent);
  EXPECT_EQ(r.matches[2].match_basis, MatchBasis::Name);
  EXPECT_EQ(evidence(r.matches[2]), (V{"evidence.renamed", "evidence.sheet_text"}));
  EXPECT_EQ(r.matches[2].status, Status::Equivalent);
}

TEST(SheetStep, TextChangeAndAddedPage) {
  Delivery d;
  d.put(true, "s.pdf", "a", drawn({"\xC3\x98" "10 H7", "PLATE"}));
  t::PdfAnswer b = drawn({"\xC3\x98" "10 H8", "PLATE"});
  b.pages.push_back(b.pages[0]);
  d.put(false, "s.pdf", "b", b);
  const SheetStepResult r = d.run();
  ASSERT_EQ(r.matches.size(), 1u);
  const Match& m = r.matches[0];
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

TEST(SheetStep, DocumentChecks) {
  Delivery d;
  t::PdfAnswer a = drawn({"Werkstoff: S235", "Material: S355", "Scale 1:1", "Scale 1:2"});
  a.pages[0].skipped = "{\"shading\":3,\"a\\nb\":1}";
  d.put(false, "s.pdf", "a", a);
  const SheetStepResult r = d.run(true, true);
  ASSERT_EQ(r.matches.size(), 1u);
  EXPECT_EQ(codes(r.matches[0].quality),
            (V{"sheet.content_skipped", "sheet.content_skipped", "sheet.title_ambiguous"}));
  EXPECT_EQ(kavrin_model::json::to_text(r.matches[0].quality[0].params), R"({"count":1.0,"what":"ab"})");
  EXPECT_EQ(r.matches[0].quality[2].source_refs.size(), 2u);
}

TEST(SheetStep, Shown) {
  EXPECT_EQ(shown("a\nb\x7f" "c\xC2\x85"), "abc");
  EXPECT_EQ(shown(std::string(300, 'x')).size(), 200u);
}

}  // namespace
}  // namespace kavrin_engine::sheets
