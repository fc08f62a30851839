// Whole runs of `kavrin compare` over deliveries of PDF sheets and scans made by
// kavrin-sample-sheets, read by the real reader programs built beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kavrin_model/contract/run_result.hpp"
#include "pdf_writer.hpp"
#include "painter.hpp"
#include "program_run.hpp"
#include "programs.hpp"

namespace kavrin_readers {
namespace {

namespace contract = kavrin_model::contract;
using kavrin::testing::Scratch;

// The order's bill of materials still says revision A for the sheet that became B.
constexpr const char* kTable =
    "Part number;File;Quantity;Material;Thickness;Revision\n"
    "KV-2002;revision.pdf;1;S235JR;3;A\n";

// One scratch folder holding the two deliveries, with the means to run the comparison on them. A
// test may put further files into either side after construction and before it calls compare().
struct Delivered {
  Scratch scratch;
  // Both paths are built from `scratch`, so it has to stay declared above them: members are
  // initialised in declaration order.
  std::string quote = scratch / "quote", order = scratch / "order";
  Delivered() {
    EXPECT_EQ(testing::ending_of(KAVRIN_SAMPLE_SHEETS, {scratch.path(), "deliveries"}), 0);
    // Both sides get the same table, so a revision difference in the results has to come from the
    // sheets and not from the tables.
    scratch.file("quote/bom.csv", kTable);
    scratch.file("order/bom.csv", kTable);
  }
  // The run's result, read back through the result reader.
  contract::RunResult compare(const std::vector<std::string>& env = {}) {
    const std::string out = scratch / "out";
    const auto ran = kavrin::testing::run(
        scratch, {"compare", quote, order, "--output", out, "--formats", "json"}, env);
    // A status up to 2 still counts as a run with a result to read; the expectation does not stop
    // here, so a higher one is reported with the program's error output and the result is read
    // anyway.
    EXPECT_LE(ran.status, 2) << ran.err;
    auto result = contract::RunResult::from_json(kavrin::testing::contents(out + "/result.json"));
    EXPECT_TRUE(result.ok()) << ran.err;
    // A result that does not parse has already failed the test; the empty one lets the caller go
    // on to match_of, which finds nothing in it.
    return result.ok() ? std::move(result).value() : contract::RunResult{};
  }
};

// Finds a match by its name on the order's side. The pointer leads into `r.matches`, so `r` must
// outlive it; on null the failure is already recorded, but the caller still has to stop before
// using it.
const contract::Match* match_of(const contract::RunResult& r, std::string_view after) {
  for (const auto& m : r.matches)
    if (m.after == after) return &m;
  ADD_FAILURE() << "no match for " << after;
  return nullptr;
}

// Copies, each read through ->, since a change list hands out its changes as values.
template <class List>
auto coded(const List& list, std::string_view code) {
  using Finding = std::decay_t<decltype(*list.begin())>;
  std::vector<std::optional<Finding>> out;
  for (const auto& f : list) {
    // A change carries its code in `kind`, the other findings in `code`; the compile-time branch
    // keeps the member that a type lacks from being compiled for it.
    if constexpr (std::is_same_v<Finding, contract::Change>) {
      if (f.kind.text() == code) out.push_back(f);
    } else if (f.code.text() == code) {
      out.push_back(f);
    }
  }
  return out;
}

// Flattens a match to its codes: geometry, process and commercial changes first, then quality
// findings. Repeats stay in, so this also serves as the text printed when an expectation fails.
std::vector<std::string> codes(const contract::Match& m) {
  std::vector<std::string> out;
  for (const auto* list : {&m.geometry, &m.process, &m.commercial})
    for (const auto& c : *list) out.emplace_back(c.kind.text());
  for (const auto& d : m.quality) out.emplace_back(d.code.text());
  return out;
}

bool has(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

std::string text_of(const contract::Scalar& s) {
  if (const auto* t = std::get_if<std::string>(&s.variant)) return *t;
  // std::to_string writes six decimals, so 90 becomes "90.000000"; expected numbers have to be
  // formatted the same way.
  if (const auto* d = std::get_if<double>(&s.variant)) return std::to_string(*d);
  return std::get<bool>(s.variant) ? "true" : "false";
}
std::string text_of(const contract::Value& v) {
  const auto* known = std::get_if<contract::Value::Known>(&v.variant);
  // A value that is not known reads as empty text, so a search for digits in it fails instead of
  // throwing.
  return known ? text_of(known->value) : "";
}
std::string param(const contract::Diagnostic& d, const std::string& name) {
  const auto found = d.params.find(name);
  // The marker keeps a missing parameter apart from one that is present but empty.
  return found == d.params.end() ? "<none>" : text_of(found->second);
}

std::vector<contract::Side> pdf_region_sides(const contract::Change& c) {
  std::vector<contract::Side> sides;
  // References of other kinds are skipped, and a side appears once for each region on it.
  for (const auto& r : c.source_refs)
    if (const auto* region = std::get_if<contract::SourceRef::PdfRegion>(&r.variant))
      sides.push_back(region->side);
  return sides;
}

// Keeps letters and digits, lower-cased (ASCII is enough for dimension text).
std::string key_of(const std::string& text) {
  std::string key;
  // The unsigned type matters: bytes of UTF-8 text above 127 would be negative as plain char,
  // which isalnum and tolower must not be given. "10 H7" becomes "10h7", and a reading split as "1
  // 0" still contains "10".
  for (const unsigned char c : text)
    if (std::isalnum(c)) key += static_cast<char>(std::tolower(c));
  return key;
}

// One run serves all the checks below, and the match pointers lead into its result `r`. The ASSERT
// lines guard each dereference or index that follows; a failed one ends the whole test, so later
// sheets then go unchecked.
TEST(Deliveries, VectorSheetsAndScansComparedWithTheRealReaders) {
  Delivered d;
  const contract::RunResult r = d.compare();

  // A changed fit: one text change, placed on both pages.
  const contract::Match* fit = match_of(r, "fit.pdf");
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->status, contract::Status::Modified);
  const auto fits = coded(fit->process, "sheet.fit");
  ASSERT_EQ(fits.size(), 1u) << ::testing::PrintToString(codes(*fit));
  EXPECT_EQ(fits[0]->confidence_reason.text(), "confidence.text_position");
  const auto sides = pdf_region_sides(*fits[0]);
  // At least one region on each side is enough; the number of regions is not fixed.
  EXPECT_TRUE(std::count(sides.begin(), sides.end(), contract::Side::A) &&
              std::count(sides.begin(), sides.end(), contract::Side::B));
  EXPECT_TRUE(std::any_of(fit->evidence.begin(), fit->evidence.end(),
                          [](const auto& e) { return e.text() == "evidence.sheet_text"; }));

  // The title block's revision against the order's table, which still says A.
  const contract::Match* revision = match_of(r, "revision.pdf");
  ASSERT_TRUE(revision);
  EXPECT_EQ(coded(revision->commercial, "sheet.revision").size(), 1u)
      << ::testing::PrintToString(codes(*revision));
  const auto xref = coded(revision->quality, "xref.sheet_revision");
  // The same revision shows up twice: above as a commercial change between the sheets, here as a
  // quality finding of sheet against table.
  ASSERT_EQ(xref.size(), 1u) << ::testing::PrintToString(codes(*revision));
  EXPECT_EQ(param(*xref[0], "sheet"), "B");
  EXPECT_EQ(param(*xref[0], "table"), "A");
  ASSERT_FALSE(xref[0]->source_refs.empty());
  const auto* page = std::get_if<contract::SourceRef::PdfRegion>(&xref[0]->source_refs[0].variant);
  ASSERT_TRUE(page);
  // Side B is the order, the second folder given to compare.
  EXPECT_EQ(page->side, contract::Side::B);

  // Saved turned: the turn and nothing else.
  const contract::Match* turned = match_of(r, "turned.pdf");
  ASSERT_TRUE(turned);
  const auto turns = coded(turned->quality, "sheet.turned");
  ASSERT_EQ(turns.size(), 1u) << ::testing::PrintToString(codes(*turned));
  EXPECT_EQ(param(*turns[0], "degrees"), std::to_string(90.0));
  // Text that merely moved with the page must not be reported as changed.
  EXPECT_TRUE(turned->process.empty()) << ::testing::PrintToString(codes(*turned));

  // Renamed and saved again: paired through its drawing number, the same content.
  const contract::Match* renamed = match_of(r, "holder-2004.pdf");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->before, "holder.pdf");
  EXPECT_EQ(renamed->match_basis, contract::MatchBasis::Name);
  EXPECT_EQ(renamed->status, contract::Status::Equivalent) << ::testing::PrintToString(codes(*renamed));

  // Scans: registered, one picture change where the dimension changed, read by the recogniser.
  // The order's scan stored sideways and shown upright gives the same findings.
  for (const char* name : {"scan.pdf", "scan-sideways.pdf"}) {
    // Names the scan in each failure message, since both pass through the same lines.
    SCOPED_TRACE(name);
    const contract::Match* scan = match_of(r, name);
    ASSERT_TRUE(scan);
    const auto all = codes(*scan);
    EXPECT_TRUE(has(all, "sheet.scan_registered")) << ::testing::PrintToString(all);
    // The sideways scan must not be reported as turned, as it is shown upright.
    EXPECT_FALSE(has(all, "sheet.turned"));
    EXPECT_FALSE(has(all, "sheet.picture_unread"));
    EXPECT_EQ(coded(scan->geometry, "sheet.picture").size(), 1u) << ::testing::PrintToString(all);
    const auto read = coded(scan->process, "sheet.read_text");
    ASSERT_FALSE(read.empty()) << ::testing::PrintToString(all);
    EXPECT_EQ(read[0]->confidence_reason.text(), "confidence.character_recognition");
    // Searching within the reduced text tolerates other characters that the recogniser returns
    // around the number.
    EXPECT_NE(key_of(text_of(read[0]->before_value)).find("10"), std::string::npos)
        << text_of(read[0]->before_value);
    EXPECT_NE(key_of(text_of(read[0]->after_value)).find("12"), std::string::npos)
        << text_of(read[0]->after_value);
  }
}

// Two unreadable files are added to the order alone. The run must still deliver a result, marked
// partial, that lists both and gives each a match with its own reason.
TEST(Deliveries, FilesThatCannotBeRead) {
  Delivered d;
  d.scratch.file("order/fake.pdf", "this is a text file\n");
  d.scratch.file("order/locked.pdf", testing::encrypted(testing::sheet_pdf({}), "secret", "owner"));
  const contract::RunResult r = d.compare();
  EXPECT_EQ(r.completeness, contract::Completeness::Partial);
  const auto& unreadable = r.inventory.b.unreadable;
  EXPECT_TRUE(has(unreadable, "fake.pdf")) << ::testing::PrintToString(unreadable);
  EXPECT_TRUE(has(unreadable, "locked.pdf"));
  const contract::Match* fake = match_of(r, "fake.pdf");
  const contract::Match* locked = match_of(r, "locked.pdf");
  ASSERT_TRUE(fake && locked);
  EXPECT_TRUE(has(codes(*fake), "file.pdf_not_pdf")) << ::testing::PrintToString(codes(*fake));
  EXPECT_TRUE(has(codes(*locked), "file.pdf_encrypted")) << ::testing::PrintToString(codes(*locked));
}

TEST(Deliveries, WithoutAPdfReaderSheetsPairByNameAndBytesOnly) {
  Delivered d;
  // Points the run at a reader program that does not exist, so no sheet's content can be read.
  const contract::RunResult r = d.compare({"KAVRIN_PDF_READER=/nonexistent"});
  for (const auto& m : r.matches) {
    // A file present on one side has just one of the two names, so the order's is taken first and
    // the quote's otherwise.
    if (!(m.after ? *m.after : *m.before).ends_with(".pdf")) continue;
    EXPECT_TRUE(has(codes(m), "file.pdf_unchecked")) << m.after.value_or(*m.before);
    // Without readable content no sheet may be called modified, not even the one whose fit
    // changed.
    EXPECT_NE(m.status, contract::Status::Modified);
  }
  // The renamed sheet, saved again, has neither its name nor its bytes in common.
  const contract::Match* renamed = match_of(r, "holder-2004.pdf");
  const contract::Match* fit = match_of(r, "fit.pdf");
  ASSERT_TRUE(renamed && fit);
  // The order's sheet stands alone here, whereas with the reader it was paired with holder.pdf.
  EXPECT_FALSE(renamed->before);
  EXPECT_EQ(fit->before, "fit.pdf");
}

}  // namespace
}  // namespace kavrin_readers
