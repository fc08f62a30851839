#include "kavrin_dwg/describe.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include "documents.hpp"
#include "kavrin_io_dwg/answer.hpp"
#include "kavrin_io_dwg/read.hpp"
#include "testing/dwg_writer.hpp"

namespace kavrin_dwg {
namespace {

using testing::FakeLibrary;

TEST(Describe, WritesTheEmptyAnswerExactly) {
  FakeLibrary library(testing::document({}));
  EXPECT_EQ(describe("", library).joined(),
            R"({"format":"kavrin.dwg/1","reader":"kavrin_dwg 0.1.0","magic":"","status":"error",)"
            R"("error":"empty","message":"no bytes","remarks":0,"notes":[]})");
  EXPECT_EQ(library.asked, 0);
}

TEST(Describe, RefusesByTheFirstBytesAndByTheLibrary) {
  const struct {
    std::string_view bytes;
    Reading reading;
    std::string_view magic, error, message;
    bool asked;
  } cases[] = {
      {"%PDF-1.7 more", testing::document({}), "%PDF-1", "not_dwg",
       "the file does not start like a DWG file", false},
      {"AC", testing::document({}), "AC", "not_dwg", "the file does not start like a DWG file",
       false},
      {"AC1012 and more", testing::document({}), "AC1012", "unsupported_version", "AC1012",
       false},
      {"AC101\n", testing::document({}), "AC101?", "unsupported_version", "AC101?", false},
      {"AC10", testing::document({}), "AC10", "unsupported_version", "AC10", false},
      {"ac1015", testing::document({}), "ac1015", "not_dwg",
       "the file does not start like a DWG file", false},
      {"AC1015\"\\", kavrin_model::fail(Failure{FailureKind::BadChecksum, "the text"}), "AC1015",
       "damaged", "BadChecksum", true},
      {"AC1021", kavrin_model::fail(Failure{FailureKind::NotSupported, "not this one"}),
       "AC1021", "unsupported_version", "not this one", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    FakeLibrary library(c.reading);
    library.notes = {{NoteType::Warning, "w"}};
    const auto answer = kavrin_io_dwg::Answer::from_json(describe(c.bytes, library).joined());
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer->magic, c.magic);
    EXPECT_EQ(answer->status, "error");
    EXPECT_EQ(answer->error, c.error);
    EXPECT_EQ(library.asked, c.asked ? 1 : 0);
    EXPECT_EQ(answer->remarks, c.asked ? 1u : 0u);  // notes raised before a failure still count
    EXPECT_EQ(answer->notes.size(), c.asked ? 1u : 0u);
    EXPECT_FALSE(answer->version || answer->entities);
  }
}

TEST(Describe, ReadsWithTheSettingsOfTheAnswer) {
  FakeLibrary library(testing::document({}));
  (void)describe("AC1015", library);
  EXPECT_TRUE(library.last_settings.strict);
  EXPECT_TRUE(library.last_settings.keep_unknown_entities);
  EXPECT_FALSE(library.last_settings.keep_unknown_objects);
}

// The six bytes of a magic alone: "damaged" for every release the library reads.
TEST(Describe, TheOwnLibraryFindsAMagicAloneDamaged) {
  OwnLibrary library;
  for (const std::string_view bytes :
       {"AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
    const auto answer = kavrin_io_dwg::Answer::from_json(describe(bytes, library).joined());
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer->error, "damaged") << bytes;
  }
}

using Notes = std::vector<std::pair<NoteType, std::string>>;

TEST(Describe, GroupsTheNotes) {
  Notes distinct;
  for (int i = 0; i < 250; ++i) distinct.push_back({NoteType::Warning, "w" + std::to_string(i)});
  const std::string long_a = std::string(240, 'x') + "a";
  const std::string long_b = std::string(240, 'x') + "b";
  // A cut that would split a surrogate pair stops before it.
  const std::string emoji = std::string(239, 'y') + "\U0001F600" + "z";
  const struct {
    const char* what;
    Notes notes;
    std::uint64_t remarks;
    std::vector<kavrin_io_dwg::Note> expected;  // empty: checked below by count only
  } cases[] = {
      {"250 distinct", distinct, 250, {}},
      {"one three times", {{NoteType::Warning, "w"}, {NoteType::Warning, "w"}, {NoteType::Warning, "w"}},
       3, {{"Warning", "w", 3}}},
      {"alike in the first 240", {{NoteType::Warning, long_a}, {NoteType::Warning, long_b}}, 2,
       {{"Warning", std::string(240, 'x'), 2}}},
      {"same text, other type", {{NoteType::Warning, "w"}, {NoteType::NotImplemented, "w"}}, 2,
       {{"Warning", "w", 1}, {"NotImplemented", "w", 1}}},
      {"a pair at the cut", {{NoteType::Warning, emoji}}, 1,
       {{"Warning", std::string(239, 'y'), 1}}},
      {"harmless only",
       {{NoteType::Warning,
         "Unlisted object with DXF name WIPEOUT has been read as an UnknownEntity"},
        {NoteType::Warning, "Reactor with handle 1F not found"},
        {NoteType::Warning, "Reactor with handle 1F not found"}},
       3,
       {{"Warning", "Unlisted object with DXF name WIPEOUT has been read as an UnknownEntity", 1},
        {"Warning", "Reactor with handle 1F not found", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        testing::answer_for("AC1015", testing::document({testing::line(1)}), c.notes);
    const auto answer = kavrin_io_dwg::Answer::from_json(text);
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer->status, "ok");
    EXPECT_EQ(answer->remarks, c.remarks);
    if (c.expected.empty()) {
      ASSERT_EQ(answer->notes.size(), 200u);
      EXPECT_EQ(answer->notes[199].message, "w199");
      std::uint64_t sum = 0;
      for (const auto& note : answer->notes) sum += note.count;
      EXPECT_EQ(sum, 200u);
      continue;
    }
    ASSERT_EQ(answer->notes.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(answer->notes[i].type, c.expected[i].type);
      EXPECT_EQ(answer->notes[i].message, c.expected[i].message);
      EXPECT_EQ(answer->notes[i].count, c.expected[i].count);
    }
  }
}

TEST(Describe, KeepsTheCountOfNotesPastTheGroupsThatKeepText) {
  // A note of an existing group still counts there once the groups are full.
  Notes notes;
  for (int i = 0; i < 100000; ++i) notes.push_back({NoteType::Warning, std::to_string(i % 300)});
  const auto answer = kavrin_io_dwg::Answer::from_json(
      testing::answer_for("AC1015", testing::document({}), notes));
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->remarks, 100000u);
  ASSERT_EQ(answer->notes.size(), 200u);
  EXPECT_EQ(answer->notes[0].count, 334u);  // "0" comes 334 times in 100,000
}

TEST(Describe, AnErrorNoteMakesTheDrawingDamaged) {
  const auto answer = kavrin_io_dwg::Answer::from_json(testing::answer_for(
      "AC1015", testing::document({testing::line(1)}), {{NoteType::Error, "bad object"}}));
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->error, "damaged");
  EXPECT_EQ(answer->remarks, 1u);
  ASSERT_EQ(answer->notes.size(), 1u);
  EXPECT_EQ(answer->notes[0].type, "Error");
}

TEST(Describe, WritesTheKeysInTheOrderOfTheAnswer) {
  const std::string text = testing::answer_for("AC1015", testing::document({testing::line(1)}));
  std::size_t at = 0;
  for (std::string_view key : {"format", "reader", "magic", "status", "version", "entities",
                               "blocks", "kinds", "groups", "remarks", "notes"}) {
    const std::size_t found = text.find("\"" + std::string(key) + "\":", at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found;
  }
  EXPECT_EQ(text.back(), '}');
}

// Every answer for a drawing of each kind of entity, over files whose own checks pass, is
// believed by the bridge: its census, counts and groups agree.
class Described final : public kavrin_io_dwg::Reader {
 public:
  Described(model::Document document, Notes notes)
      : document_(std::move(document)), notes_(std::move(notes)) {}
  std::optional<std::string> read(std::string_view bytes) override {
    return testing::answer_for(bytes, document_, notes_);
  }

 private:
  model::Document document_;
  Notes notes_;
};

model::Document every_kind(std::string version) {
  using namespace model;
  using testing::entity;
  Insert insert;
  insert.block = "B";
  insert.attributes = {Attribute{0x60, "0", true, {1, 1, 0}, 1, "a", 0}};
  std::vector<Entity> entities = {
      testing::line(0x40),
      entity(0x41, Arc{{0, 0, 0}, 1, 0, 1}, "ARC"),
      testing::circle(0x42),
      entity(0x43, LwPolyline{1, 0, {{0, 0, 1}, {10, 0, 0}, {10, 5, 0}}}, "LWPOLYLINE"),
      entity(0x44, Polyline{false, 1, 0, kUp, {{0x45, {0, 0, 0}, 0, 0}, {0x46, {1, 0, 0}, 0, 0}}},
             "POLYLINE"),
      entity(0x47, Polyline{true, 0, 0, kUp, {{0x48, {0, 0, 1}, 0, 0}, {0x49, {1, 1, 1}, 0, 0}}},
             "POLYLINE"),
      entity(0x4A, Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 6.283185307179586}, "ELLIPSE"),
      entity(0x4B, Spline{8, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}},
             "SPLINE"),
      entity(0x4C, MText{{0, 0, 0}, 2.5, "two\nlines", {1, 1, 0}}, "MTEXT"),
      entity(0x4D, Text{{0, 0, 0}, 2.5, "text", 0.5}, "TEXT"),
      entity(0x4E, PointShape{{1, 2, 0}}, "POINT"),
      entity(0x4F, insert, "INSERT"),
      entity(0x50, Dimension{"<>"}, "DIMENSION"),
      entity(0x51, Hatch{}, "HATCH"),
      entity(0x52, Unknown{"WIPEOUT"}, ""),
      entity(0x53, Other{{}, "Solid3D"}, "3DSOLID"),
      entity(0x54, Other{Other::Mesh::Polyface, ""}, "POLYLINE"),
      entity(0x55, Insert{}, "ACAD_TABLE"),
  };
  model::BlockRecord block{"B", 2, {0, 0, 0}, "", {testing::line(0x70)}};
  auto d = testing::document(entities, {testing::circle(0x80)}, {block}, std::move(version));
  d.layers.push_back({"CUT", 0, true});
  d.layers.push_back({"OFF", 0, false});
  return d;
}

TEST(Describe, AnswersPassTheBridge) {
  const Notes harmless = {
      {NoteType::Warning,
       "Unlisted object with DXF name WIPEOUT has been read as an UnknownEntity"}};
  const std::pair<std::string, std::string> files[] = {
      {"AC1015", kavrin_io_dwg::testing::write_r2000({}).bytes},
      {"AC1014", kavrin_io_dwg::testing::write_r2000({.release = "AC1014"}).bytes},
      {"AC1018", kavrin_io_dwg::testing::write_r2004({}).bytes},
      {"AC1021", "AC1021" + std::string(64, '\0')},
  };
  for (const auto& [release, bytes] : files) {
    SCOPED_TRACE(release);
    Described reader(every_kind(release), harmless);
    const auto reading = kavrin_io_dwg::read(reader, bytes);
    ASSERT_TRUE(reading.ok()) << static_cast<int>(reading.error().kind);
    EXPECT_EQ(reading->remarks, 0u);
    EXPECT_EQ(reading->drawing.version, release);
  }
}

}  // namespace
}  // namespace kavrin_dwg
