// The sample deliveries of the repository compared by the engine and reported in English and
// German: the model shows what the engine found, in words of the report's language only.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "kavrin_engine/run/run.hpp"
#include "kavrin_engine/spec/default_spec.hpp"
#include "kavrin_report/model/report.hpp"
#include "kavrin_report/pdf/report.hpp"
#include "kavrin_report/text/catalogs.hpp"
#include "model/model_test_support.hpp"

namespace {

using namespace kavrin_report::model;
using kavrin_report::model::testing::built;
using kavrin_report::model::testing::rows_of;
using Row = std::vector<std::string>;

// Loads one sample folder into a package, each file under its bare name and in whatever order the
// file system lists them. A missing folder throws; a file that the package turns down fails the
// running test, but loading goes on.
kavrin_engine::package::Package delivery(const std::string& side) {
  kavrin_engine::package::Package package;
  const std::filesystem::path folder = std::filesystem::path(KAVRIN_REPORT_EXAMPLES) / side;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    // Binary mode keeps the line ends as they are on disk, which Windows would otherwise
    // translate.
    std::ifstream in(file.path(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(package.add(file.path().filename().string(), std::move(bytes), {}));
  }
  return package;
}

// Drops progress and partial matches, as the tests read the finished result alone. The overrides
// can be private because they are called through the base class.
class Quiet : public kavrin_engine::Observer {
  void progress(std::uint8_t, std::uint64_t, std::optional<std::uint64_t>) override {}
  void partial(const kavrin_model::contract::Match&) override {}
};

Input compared(std::string locale, bool anonymous) {
  // The static runs the comparison once per process, on the first call; each call then sets locale
  // and anonymity on a copy, so the tests cannot affect one another.
  static const Input base = [] {
    const auto quote = delivery("quote");
    const auto order = delivery("order");
    Input made;
    made.spec = kavrin_engine::default_spec(&quote, order);
    Quiet quiet;
    kavrin_engine::run_with(made.result, made.spec, &quote, order, {"2026-12-31T12:00:00Z", 1},
                            quiet, {});
    return made;
  }();
  Input in = base;
  in.locale = std::move(locale);
  in.anonymous = anonymous;
  return in;
}

// Finds the first row whose cell in `column` equals `text`, or null; rows too short are passed
// over. The pointer reaches into `rows`, so the caller must keep that vector alive in a named
// variable.
const Row* row_with(const std::vector<Row>& rows, std::size_t column, const std::string& text) {
  for (const Row& row : rows) {
    if (row.size() > column && row[column] == text) return &row;
  }
  return nullptr;
}

TEST(EndToEnd, TheSampleDeliveriesInEnglish) {
  const Report report = built(compared("en", false));
  const auto changes = rows_of(report, "Changes");
  const Row* hole = row_with(changes, 0, "KV-1001");
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ((*hole)[3], "#10.0");
  EXPECT_EQ((*hole)[4], "#10.5");
  EXPECT_EQ((*hole)[5], "mm");
  EXPECT_EQ((*hole)[6], "#0.5");
  bool quantity = false;
  for (const Part& part : report.parts) {
    for (const FindingLine& line : part.findings) quantity |= line.text == "Quantity: 4 → 6";
  }
  EXPECT_TRUE(quantity);

  const auto parts = rows_of(report, "Parts");
  const Row* added = row_with(parts, 0, "KV-1006");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ((*added)[1], "Added");
  // Columns 3/4, 8/9, 10/11 and 12/13 pair the two sides: an added position shows ∅ in the first
  // of each pair, a removed one in the second.
  for (std::size_t column : {3, 8, 10, 12}) EXPECT_EQ((*added)[column], "∅") << column;
  const Row* removed = row_with(parts, 0, "KV-1005");
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ((*removed)[1], "Removed");
  for (std::size_t column : {4, 9, 11, 13}) EXPECT_EQ((*removed)[column], "∅") << column;
  const Row* renamed = row_with(parts, 0, "KV-1007");
  ASSERT_NE(renamed, nullptr);
  EXPECT_NE((*renamed)[5].find("File renamed"), std::string::npos) << (*renamed)[5];
}

TEST(EndToEnd, AGermanReportHoldsNoEnglishWords) {
  // Texts of the English catalogue that the German one words differently.
  const auto& all = kavrin_report::text::catalogs();
  std::set<std::string> english;
  for (const auto& [key, text] : all[0]) {
    const auto german = all[1].find(key);
    // Texts that are the same in both languages stay out, as they would raise false alarms; a key
    // without a German text is skipped too.
    if (german != all[1].end() && german->second != text) english.insert(text);
  }
  const Report report = built(compared("de", false));
  std::size_t texts = 0;
  for (const Sheet& sheet : report.sheets) {
    for (const std::string& title : sheet.header) EXPECT_FALSE(english.contains(title)) << title;
    for (const auto& row : sheet.rows) {
      for (const Cell& cell : row) {
        if (!cell.text()) continue;
        ++texts;
        EXPECT_FALSE(english.contains(*cell.text())) << sheet.name << ": " << *cell.text();
        // The set catches only cells that equal an English text as a whole; this search also finds
        // these words inside longer texts.
        for (const char* word : {"Unchanged", "Changed", "Added", "Removed", "not known", "Open"}) {
          EXPECT_EQ(cell.text()->find(word), std::string::npos) << sheet.name << ": " << *cell.text();
        }
      }
    }
  }
  // Guards against passing because there was nothing to check.
  EXPECT_GT(texts, 100u);
  EXPECT_EQ(rows_of(report, "Parts")[0][1], "Geändert");
}

TEST(EndToEnd, AnAnonymousGermanReportNamesFilesByNumber) {
  const Report report = built(compared("de", true));
  for (const auto& row : rows_of(report, "Parts")) {
    // `rfind` from position 0 can match only at the start, so 0 means that the text begins with
    // the prefix, and any other text gives npos.
    EXPECT_EQ(row[0].rfind("Position ", 0), 0u) << row[0];
    for (std::size_t column : {3, 4}) {
      EXPECT_TRUE(row[column] == "∅" || row[column].rfind("Datei ", 0) == 0) << row[column];
    }
  }
  for (const auto& row : rows_of(report, "Sources")) {
    EXPECT_EQ(row[1].rfind("Datei ", 0), 0u) << row[1];
  }
  EXPECT_TRUE(report.anonymous_note);
}

// The PDF report of the samples: the positions with findings listed, every page numbered, and
// the same bytes each time.
TEST(EndToEnd, TheSampleDeliveriesAsAPdfReport) {
  const Input input = compared("en", false);
  const Report report = built(input);
  const auto pages = kavrin_report::pdf::layout(input, report, kavrin_report::Paper::A4);
  ASSERT_TRUE(pages.ok()) << pages.error().display();
  std::vector<std::string> texts;
  for (const auto& item : pages->pages[0]) {
    if (const auto* text = std::get_if<kavrin_report::pdf::Text>(&item)) texts.push_back(text->text);
  }
  // The page total is known only once the layout is done, so the expected page line is built from
  // it.
  const std::string count = std::to_string(pages->pages.size());
  for (const std::string& expected : std::vector<std::string>{
           "Comparison report", "Positions with findings", "Page 1 of " + count}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  }
  const auto bytes = kavrin_report::pdf::write(*pages, report);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes->substr(0, 9), "%PDF-1.7\n");
  // Layout and writing are both repeated from the same input and the contents compared, so a clock
  // reading or an unstable order in either step would show up as a difference.
  EXPECT_EQ(*bytes, *kavrin_report::pdf::write(*kavrin_report::pdf::layout(input, report, kavrin_report::Paper::A4), report));
}

}  // namespace
