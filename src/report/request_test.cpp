/*
 * Checks how a report request becomes output: which drawings the loader is asked for in each
 * format, that a refused request loads nothing, how each format's bytes begin, and how free texts
 * and errors read. A helper builds the run spec and the request together, and produce then runs
 * with a loader that records its calls. The expected values are therefore lists of side and file
 * name in call order.
 */
#include "kavrin_report/request.hpp"

#include <gtest/gtest.h>

#include "model/test_fixtures.hpp"

namespace {

using namespace kavrin_report;
using namespace kavrin_report::model::testing;
using contract::Side;
using contract::Status;
using Calls = std::vector<std::pair<Side, std::string>>;

// The loader holds a pointer to this object, so the object must stay in place while the loader is
// in use. With answers set to false a call is still recorded but yields no drawing.
struct Counting {
  Calls calls;
  bool answers = true;
  Loader loader() {
    return [this](Side side, const std::string& file) -> std::optional<drawing::View> {
      calls.emplace_back(side, file);
      if (!answers) return std::nullopt;
      return drawing::View{};
    };
  }
};

// Overwrites the caller's spec first and builds the result from it, so that the two agree. A test
// that needs a mismatch changes the spec afterwards.
Request request(std::vector<contract::Match> matches, Format format, contract::RunSpec& spec) {
  spec = kavrin_report::model::testing::spec();
  Request made;
  made.result = result(spec, std::move(matches));
  made.locale = "en";
  made.format = std::move(format);
  return made;
}

Calls calls_of(std::vector<contract::Match> matches, Format format, bool anonymous = false) {
  contract::RunSpec spec;
  Request made = request(std::move(matches), std::move(format), spec);
  made.anonymous = anonymous;
  Counting counting;
  (void)produce(std::move(made), spec, counting.loader());
  return counting.calls;
}

TEST(Produce, AsksTheLoaderForWhatTheFormatShows) {
  const auto same = match(1, Status::Same, "s.dxf", "s.dxf");
  const auto equivalent = match(2, Status::Equivalent, "e.dxf", "e.dxf");
  const auto changed = match(3, Status::Modified, "p.dxf", "p.dxf");
  const auto added = match(4, Status::Added, std::nullopt, "n.dxf");
  const auto removed = match(5, Status::Removed, "r.dxf", std::nullopt);
  const Format pdf{Format::Pdf{Paper::A4}};
  EXPECT_EQ(calls_of({changed}, pdf, true), Calls{});
  EXPECT_EQ(calls_of({same, equivalent}, pdf), Calls{});
  EXPECT_EQ(calls_of({same, changed}, pdf), (Calls{{Side::A, "p.dxf"}, {Side::B, "p.dxf"}}));
  // A match that exists on one side is asked for on that side alone: added on B, removed on A.
  EXPECT_EQ(calls_of({added}, pdf), (Calls{{Side::B, "n.dxf"}}));
  EXPECT_EQ(calls_of({removed}, pdf), (Calls{{Side::A, "r.dxf"}}));
  EXPECT_EQ(calls_of({changed}, {Format::Svg{"p.dxf"}}), Calls{});
  // The format names one match by its id, so the changed match beside it is not loaded.
  EXPECT_EQ(calls_of({changed, added}, {Format::Dxf{std::string(added.id.text())}}), (Calls{{Side::B, "n.dxf"}}));
  for (const Format& tables : {Format{Format::Xlsx{}}, Format{Format::Csv{"Parts"}}, Format{Format::Json{}}}) {
    EXPECT_EQ(calls_of({changed}, tables), Calls{});
  }
}

TEST(Produce, OneLoadPerDistinctDrawing) {
  // A bill of materials may point two positions at one drawing.
  auto first = match(1, Status::Modified, "shared.dxf", "shared.dxf");
  auto second = match(2, Status::Modified, "shared.dxf", "other.dxf");
  const Format pdf{Format::Pdf{Paper::Letter}};
  // Two matches with two sides each need four drawings, but A's shared.dxf occurs twice, so the
  // loader is asked three times. Side and file together make a drawing distinct: B's shared.dxf is
  // a load of its own.
  EXPECT_EQ(drawings_needed(result(spec(), {first, second}), pdf, false).size(), 4u);
  EXPECT_EQ(calls_of({first, second}, pdf),
            (Calls{{Side::A, "shared.dxf"}, {Side::B, "shared.dxf"}, {Side::B, "other.dxf"}}));
}

TEST(Produce, RefusedRequestsLoadNothing) {
  contract::RunSpec spec;
  Request made = request({match(1, Status::Modified, "p.dxf", "p.dxf")}, {Format::Pdf{}}, spec);
  // Changed after the result was built from the spec, so the two no longer agree.
  spec.tolerance_profile.compare_abs_mm = 1;
  Counting counting;
  auto produced = produce(std::move(made), spec, counting.loader());
  ASSERT_FALSE(produced.ok());
  EXPECT_EQ(produced.error(), model::ReportError::mismatch());
  EXPECT_TRUE(counting.calls.empty());
}

TEST(Produce, EachFormatReachesItsWriter) {
  const std::pair<Format, std::string> formats[] = {
      {{Format::Pdf{}}, "%PDF-"},
      {{Format::Xlsx{}}, "PK"},
      {{Format::Csv{"Parts"}}, "\xEF\xBB\xBF"},
      {{Format::Csv{"parts"}}, "error: write: no table parts"},
      {{Format::Json{}}, "{\n"},
      {{Format::Svg{"x"}}, "error: not available: no position with findings: x"},
      {{Format::Dxf{"x"}}, "error: not available: no position with findings: x"},
  };
  for (const auto& [format, start] : formats) {
    contract::RunSpec spec;
    Request made = request({}, format, spec);
    Counting counting;
    counting.answers = false;
    auto produced = produce(std::move(made), spec, counting.loader());
    // Success and failure are folded into one text, so a row of the table may expect either.
    const std::string text = produced.ok() ? *produced : "error: " + produced.error().display();
    EXPECT_EQ(text.substr(0, start.size()), start);
  }
}

TEST(Produce, FreeTextsAreMadeValidUtf8AtTheDoor) {
  contract::RunSpec spec;
  Request made = request({}, {Format::Json{}}, spec);
  // The literal is split because a hex escape takes in every hex digit after it, and the B of
  // Bracket is one.
  made.filter.query = "\xff" "Bracket";
  // The last byte opens a two-byte character that never ends; it becomes one replacement
  // character.
  made.reference = "PO-\xc3";
  const model::Input input = input_of(std::move(made), spec);
  EXPECT_EQ(input.filter.query, "\uFFFD" "Bracket");
  EXPECT_EQ(input.reference, "PO-\uFFFD");
  EXPECT_EQ(input.locale, "en");
}

TEST(ReportError, DisplayTexts) {
  using model::ReportError;
  EXPECT_EQ(ReportError::decision("m_x").display(), "decision does not belong to this result: m_x");
  EXPECT_EQ(ReportError::of_text(kavrin_report::text::TextError::no_message("report.title")).display(),
            "text: NoMessage(\"report.title\")");
  EXPECT_EQ(ReportError::write("no table").display(), "write: no table");
  EXPECT_EQ(ReportError::unavailable("x").display(), "not available: x");
  EXPECT_EQ(ReportError::request("x").display(), "invalid request: x");
}

}  // namespace
