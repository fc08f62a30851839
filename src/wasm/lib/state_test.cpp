/*
 * Drives the module state through its public calls, with a fake host in place of the page, and
 * checks the JSON text that comes back. Most tests build small deliveries, let the module propose
 * a specification for them and hand that text to the call under test together with the same
 * handles. A specification is tied to the contents it was made from, so the order is deliveries
 * first, then the proposal, then the call. Answers come in three forms that the tests keep apart:
 * a result, a "none" with a short reason, and a refusal with a reason and a detail. Binary output
 * travels apart from the text and is fetched with take_output.
 */
#include "kavrin_wasm/state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state_fixture.hpp"
#include "kavrin_sheets/testing/answers.hpp"
#include "kavrin_model/json/value.hpp"
#include "kavrin_model/json/codec.hpp"
#include "zip_builder.hpp"

namespace kavrin_wasm {
namespace {

using namespace kavrin_wasm::testing;
using kavrin_inspect::testing::plate;

TEST_F(Fixture, DeliveriesTakeFreedSlotsAndDescribeTheirFiles) {
  EXPECT_EQ(state.open(), 1u);
  EXPECT_EQ(state.open(), 2u);
  state.close(1);
  // Slot 1 was freed while 2 stayed open, so the lowest free number comes back and not 3.
  EXPECT_EQ(state.open(), 1u);
  EXPECT_FALSE(state.add(7, "x.dxf", "0"));

  EXPECT_TRUE(state.add(2, "b.dxf", "12"));
  // A path that climbs out of the delivery is turned away, yet its name must still appear under
  // "unreadable" below.
  EXPECT_FALSE(state.add(2, "../up.dxf", "1"));
  const json::Value info = parsed(state.info(2));
  EXPECT_EQ(text_of(at(info, "files")), R"([{"bytes":2,"name":"b.dxf"}])");
  EXPECT_EQ(text_of(at(info, "unreadable")), R"(["../up.dxf"])");
  EXPECT_EQ(text_of(at(info, "damaged")), "false");
  // Copied as a string, because the parsed value it comes from is a temporary.
  const std::string before = *at(info, "content_id").as_string();
  state.add(2, "c.dxf", "3");
  EXPECT_NE(*at(parsed(state.info(2)), "content_id").as_string(), before);
  state.mark_incomplete(2);
  EXPECT_EQ(text_of(at(parsed(state.info(2)), "damaged")), "true");

  // 0 stands for no delivery, and 3 is the first number not yet given out.
  for (std::uint32_t unknown : {0u, 3u}) {
    EXPECT_EQ(refusal(state.info(unknown)), "stale: no such delivery");
  }
  state.close(2);
  EXPECT_EQ(refusal(state.info(2)), "stale: no such delivery");
}

TEST_F(Fixture, ArchivesOpenWholeOrUnderOneFolder) {
  kavrin_zip::testing::ZipBuilder zip;
  zip.add("a/x.dxf", "1");
  zip.add("b/y.dxf", "2");
  // Shares its first letter with folder "a" without lying in it, so a plain prefix match on "a"
  // would wrongly let it in.
  zip.add("ab/z.dxf", "3");
  zip.add("a/sub/w.dxf", "4");
  const std::string bytes = zip.build();

  const json::Value under = parsed(state.info(state.unzip_under(bytes, "a")));
  // The folder name is cut off and the files come in order of name: sub/w.dxf was added last but
  // stands before x.dxf.
  EXPECT_EQ(text_of(at(under, "files")),
            R"([{"bytes":1,"name":"sub/w.dxf"},{"bytes":1,"name":"x.dxf"}])");
  EXPECT_EQ(text_of(at(under, "damaged")), "false");
  EXPECT_EQ(at(parsed(state.info(state.unzip(bytes))), "files").as_array()->size(), 4u);

  // An archive that cannot be read still gives a handle; the delivery behind it is empty and
  // marked as damaged.
  const json::Value broken = parsed(state.info(state.unzip("not an archive")));
  EXPECT_EQ(text_of(at(broken, "files")), "[]");
  EXPECT_EQ(text_of(at(broken, "damaged")), "true");
}

TEST_F(Fixture, SpecificationsMustNameTheDeliveries) {
  const std::uint32_t a = delivery({{"p.dxf", plate(100, 50).dxf()}});
  const std::uint32_t b = delivery({{"p.dxf", plate(100, 52).dxf()}});
  const std::string both = proposed(a, b);
  // Handle 0 leaves side a empty, which gives a specification for b alone.
  const std::string single = proposed(0, b);

  EXPECT_EQ(at(parsed(state.plan(both, a, b)), "run_id"), at(parsed(state.propose(a, b)), "run_id"));
  // Both deliveries are open in these three calls, so the refusal comes from the match alone: a
  // side left out, a side too many, and the two sides swapped.
  EXPECT_EQ(refusal(state.plan(both, 0, b)), "stale: the specification names other contents");
  EXPECT_EQ(refusal(state.plan(single, a, b)), "stale: the specification names other contents");
  EXPECT_EQ(refusal(state.plan(both, b, a)), "stale: the specification names other contents");
  // A handle that is not open has its own wording, distinct from a specification that does not
  // fit.
  EXPECT_EQ(refusal(state.plan(both, a, 9)), "stale: no such delivery");
  EXPECT_EQ(refusal(state.plan(both, 9, b)), "stale: no such delivery");
  // rfind with position 0 tests for a prefix: it gives 0 when the text starts with these words and
  // npos otherwise. The rest of the message is left open.
  EXPECT_EQ(refusal(state.plan("{", a, b)).rfind("invalid: invalid document: ", 0), 0u);
  EXPECT_EQ(refusal(state.plan(R"({"schema_version":2})", a, b)),
            "invalid: schema version 2, supported 1");
  EXPECT_EQ(refusal(state.propose(a, 9)), "stale: no such delivery");
}

TEST_F(Fixture, RunsReportProgressMatchesAndATimeNeverNegative) {
  const std::uint32_t a = delivery({{"p.dxf", plate(100, 50).dxf()}});
  const std::uint32_t b = delivery({{"p.dxf", plate(100, 52).dxf()}});
  const std::string spec = proposed(a, b);
  // The fake clock hands out 50 once and then 20 for every later reading. The difference of -30
  // must be reported as 0.0.
  host.clock = {50, 20};  // a clock that goes back

  const json::Value answer = parsed(state.run(spec, a, b, "2026-01-02T03:04:05Z"));
  const json::Value& result = at(answer, "result");
  EXPECT_EQ(text_of(at(at(result, "timings"), "elapsed_ms")), "0.0");
  EXPECT_EQ(text_of(at(at(result, "timings"), "started_utc")), R"("2026-01-02T03:04:05Z")");
  ASSERT_EQ(host.partials.size(), 1u);
  // Checked on the raw text, since what matters here is that "id" is written first.
  EXPECT_EQ(host.partials[0].rfind(R"({"id":"m)", 0), 0u) << "declared field order";
  EXPECT_EQ(host.stages.front(), 0);
  EXPECT_EQ(host.stages.back(), 3);

  // The start must have the full form: these are empty, have a space in place of the T, and lack
  // the final Z.
  for (const char* start : {"", "2026-01-02 03:04:05Z", "2026-01-02T03:04:05"}) {
    EXPECT_EQ(refusal(state.run(spec, a, b, start)), "invalid: start") << start;
  }
}

TEST_F(Fixture, ViewsOfOneFileOfOneSide) {
  const std::uint32_t b = delivery({{"p.dxf", plate(100, 50).dxf()}, {"bad.dxf", "0\nSECTION\n"}});
  const std::string spec = proposed(0, b);
  EXPECT_NE(at(parsed(state.view(spec, 0, b, "b", "p.dxf")), "view").as_object(), nullptr);
  EXPECT_EQ(state.view(spec, 0, b, "b", "q.dxf"), R"({"none":"missing"})");
  EXPECT_EQ(state.view(spec, 0, b, "b", "bad.dxf"), R"({"none":"unreadable"})");
  // "a" is a valid name for a side, but this specification was proposed without one, so it is
  // refused in the same words as "c" and the empty text.
  for (const char* side : {"a", "c", ""}) {
    EXPECT_EQ(refusal(state.view(spec, 0, b, side, "p.dxf")), "invalid: no such side") << side;
  }
}

TEST_F(Fixture, PreparingAsksTheQuestionsOfTheSheets) {
  const std::uint32_t b = delivery({{"s.pdf", "%PDF-1.4\n%%EOF\n"}});
  state.set_readers(kPdfReader | kRecogniser);
  const std::string spec = proposed(0, b);
  // The host has no answer set, so the question goes unanswered, and preparing still reports
  // success. What counts is that it was asked, once for the one sheet.
  EXPECT_EQ(state.prepare(spec, 0, b), R"({"prepared":true})");
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0].rfind("pdf c", 0), 0u);
}

TEST_F(Fixture, OperationsAreRefusedInTheirOwnWords) {
  // Two hundred open brackets that are never closed: the reader must refuse such nesting with a
  // message. Its wording is not fixed here.
  std::string deep = R"({"op":)";
  for (int i = 0; i < 200; ++i) deep += '[';
  // Refusals that end in a message of the reader are given by their start.
  const struct {
    std::string operation;
    std::string refused;
    // True when the refusal must match to the letter, false when only its start is given.
    bool whole;
  } cases[] = {
      {"{", "invalid: EOF while parsing an object", false},
      {deep, "invalid: ", false},
      {R"({"op":"x"})", "invalid: unknown request x", true},
      {R"({})", "invalid: unknown request ", true},
      {R"({"op":5})", "invalid: unknown request ", true},
      {R"({"op":"template.make"})", "invalid: name", true},
      {R"({"op":"template.make","name":3})", "invalid: name: ", false},
      {R"({"op":"template.make","name":"t"})", "invalid: spec", true},
  };
  for (const auto& c : cases) {
    const std::string got = refusal(state.call(c.operation, "", 0, 1));
    if (c.whole) {
      EXPECT_EQ(got, c.refused) << c.operation;
    } else {
      EXPECT_EQ(got.substr(0, c.refused.size()), c.refused) << c.operation;
      // More text must follow the prefix, so a refusal that lost the reader's message would fail
      // here.
      EXPECT_GT(got.size(), c.refused.size()) << c.operation;
    }
  }
  EXPECT_EQ(state.take_output(), "");
}

TEST_F(Fixture, TemplatesMadeAndAppliedThroughCalls) {
  // The two spaces in the heading are deliberate: the template must keep the heading exactly as
  // the file spells it.
  const std::string bom = "Part  Number;File;Quantity\nP-1;p.dxf;2\n";
  const std::uint32_t b = delivery({{"p.dxf", plate(100, 50).dxf()}, {"bom.csv", bom}});
  const std::string spec = proposed(0, b);
  const json::Value made =
      parsed(state.call(R"({"op":"template.make","name":"t","spec":)" + spec + "}", "", 0, b));
  const std::string kept = text_of(at(made, "template"));
  EXPECT_NE(kept.find(R"("heading":"Part  Number")"), std::string::npos) << kept;

  const json::Value applied = parsed(
      state.call(R"({"op":"template.apply","template":)" + kept + R"(,"spec":)" + spec + "}", "", 0, b));
  EXPECT_EQ(text_of(at(applied, "unmatched")), "[]");
  // The specification from the template must be accepted by plan for the same delivery and lead to
  // the same run.
  EXPECT_EQ(at(applied, "run_id"), at(parsed(state.plan(text_of(at(applied, "spec")), 0, b)), "run_id"));

  // Profiles enter from the template unchecked: the new specification must still read.
  std::string broken = kept;
  const auto at_tolerance = broken.find(R"("compare_abs_mm":)");
  ASSERT_NE(at_tolerance, std::string::npos);
  // 17 is the length of the text searched for: 14 letters and underscores, two quotes and the
  // colon. The minus lands right before the number, so the document is still valid JSON but the
  // tolerance is negative.
  broken.insert(at_tolerance + 17, "-");
  EXPECT_EQ(refusal(state.call(R"({"op":"template.apply","template":)" + broken + R"(,"spec":)" +
                               spec + "}", "", 0, b))
                .rfind("invalid: template: ", 0),
            0u);
  EXPECT_EQ(refusal(state.call(R"({"op":"template.apply","template":{},"spec":)" + spec + "}", "", 0, b))
                .rfind("invalid: template: ", 0),
            0u);
}

TEST_F(Fixture, SheetViewsOfOnePage) {
  namespace t = kavrin_sheets::testing;
  t::PdfAnswer pdf;
  // The first record gives two strokes that meet, the others one each, so 4 strokes become 3
  // paths. The third starts 0.0001 away from the end of the second, which is enough to keep them
  // apart.
  pdf.pages[0].paths = {t::path_record("S", {0, 0, 0, 1, 10, 0, 1, 10, 5}),
                        t::path_record("S", {0, 20, 0, 1, 30, 0}),
                        t::path_record("S", {0, 30, 0.0001, 1, 30, 5})};
  pdf.pages[0].texts = {t::text_at("A-100", 50, 60)};
  t::PageSpec scan;
  // One byte per pixel, which is why 2,000,000 bytes are expected in the output later.
  const std::vector<std::uint8_t> grey(2000 * 1000, 128);
  scan.images = {t::image_record({595, 0, 0, 842, 0, 0}, pdf.add_grey(2000, 1000, grey))};
  pdf.pages.push_back(scan);
  host.answer = pdf.bytes();
  // The same bytes under two names: the capital extension must be accepted, and the .txt refused
  // for its name alone.
  const std::uint32_t b = delivery({{"s.PDF", t::kPdf}, {"s.txt", t::kPdf}});

  // No reader has been set yet, so the answer is "reader" although the host has its answer ready.
  EXPECT_EQ(state.sheet(b, "s.PDF", 1), R"({"none":"reader"})");
  state.set_readers(kPdfReader);
  const json::Value vector = parsed(state.sheet(b, "s.PDF", 1));
  const json::Value& sheet = at(vector, "sheet");
  EXPECT_EQ(text_of(at(sheet, "kind")), R"("vector")");
  EXPECT_EQ(text_of(at(sheet, "pages")), "2");
  EXPECT_EQ(text_of(at(sheet, "strokes")), "4");
  EXPECT_EQ(text_of(at(sheet, "picture")), "null");
  const json::Array& paths = *at(at(sheet, "view"), "paths").as_array();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(at(paths[0], "segments").as_array()->size(), 2u) << "strokes that meet join";
  EXPECT_EQ(at(paths[2], "segments").as_array()->size(), 1u) << "0.0001 apart they do not";
  EXPECT_EQ(text_of(at(at(at(sheet, "view"), "texts").as_array()->at(0), "content")), R"("A-100")");
  // A page without a picture must leave the output empty.
  EXPECT_EQ(state.take_output(), "");

  const json::Value scanned = at(parsed(state.sheet(b, "s.PDF", 2)), "sheet");
  EXPECT_EQ(text_of(at(scanned, "kind")), R"("scan")");
  EXPECT_EQ(text_of(at(at(scanned, "picture"), "width")), "2000");
  EXPECT_EQ(text_of(at(at(scanned, "picture"), "height")), "1000");
  EXPECT_EQ(state.take_output().size(), 2'000'000u);
  EXPECT_EQ(state.take_output(), "") << "the output is taken once";

  // The document has two pages counted from 1, so these are the nearest numbers outside on either
  // side.
  for (std::int64_t page : {0, 3}) EXPECT_EQ(state.sheet(b, "s.PDF", page), R"({"none":"missing"})");
  EXPECT_EQ(state.sheet(b, "t.pdf", 1), R"({"none":"missing"})");
  EXPECT_EQ(state.sheet(b, "s.txt", 1), R"({"none":"unreadable"})");
  EXPECT_EQ(refusal(state.sheet(9, "s.PDF", 1)), "stale: no such delivery");
  // The reader is still set but the host now gives nothing back, which must read the same as
  // having no reader.
  host.answer.reset();
  EXPECT_EQ(state.sheet(b, "s.PDF", 1), R"({"none":"reader"})");
}

}  // namespace
}  // namespace kavrin_wasm
