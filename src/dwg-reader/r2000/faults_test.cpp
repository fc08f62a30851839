// Hand-made R2000 drawings from the test writer: one that reads, and damaged ones that a
// hostile file could hold, each refused with its failure instead of a crash, a hang or an
// allocation the file cannot back.

#include <gtest/gtest.h>

#include "file.hpp"
#include "testing/dwg_writer.hpp"

namespace kavrin_dwg::r2000 {
namespace {

using namespace kavrin_io_dwg::testing;
using kavrin_io_dwg::testing::BitWriter;
using drawing_detail::entity_common;
using drawing_detail::object_data;

// Keeps the messages in order and drops their type, so that a test can compare the exact notes of
// a read.
class Collect final : public NoteSink {
 public:
  // The view is copied into a string, because the notes are examined after read_document has
  // returned.
  void note(NoteType, std::string_view message) override { notes.emplace_back(message); }
  std::vector<std::string> notes;
};

// Layers 0 and CUT, three lines on CUT.
R2000Drawing three_lines() {
  R2000Drawing d;
  d.layers = {"0", "CUT"};
  for (int i = 0; i < 3; ++i) {
    DwgEntity line;
    line.layer = 1;
    // The lines run from x 0 to 10 at y 0, 1 and 2, so that y tells which line was read.
    line.points = {{0, double(i), 0}, {10, double(i), 0}};
    d.entities.push_back(line);
  }
  return d;
}

// Where the objects of three_lines() stand in its layout, and their handles.
constexpr std::size_t kLayer0 = 2, kModelSpace = 4, kFirstLine = 6;
// In this layout a handle is the index plus one: layer 0 is at 2 with handle 3, the model space at
// 4 with handle 5, the first line at 6 with handle 7. The damaged objects below rely on this.
constexpr std::uint64_t kFirstLineHandle = 7;

// The data of a line after the common part.
void line_data(BitWriter& w) {
  // Follows the order in which a 2000 line is read: the flat bit, start and end x, start and end
  // y, then one bit each for thickness and normal.
  w.B(true);
  w.RD(0), w.DD(10), w.RD(1), w.DD(1);
  w.B(true), w.B(true);
}

// The control for the damage cases: the same drawing, undamaged, must read without a note.
// Otherwise a refusal below could come from the writer and prove nothing.
TEST(HandMade, ADrawingOfTheWriterReads) {
  Collect notes;
  const auto document = read_document(write_r2000(r2000_drawing(three_lines())).bytes, notes);
  ASSERT_TRUE(document.ok()) << document.error().message;
  EXPECT_TRUE(notes.notes.empty());
  EXPECT_EQ(document->insertion_units, 4);
  ASSERT_EQ(document->layers.size(), 2u);
  EXPECT_EQ(document->layers[1].name, "CUT");
  ASSERT_EQ(document->block_records.size(), 2u);
  const auto& entities = document->block_records[0].entities;
  ASSERT_EQ(entities.size(), 3u);
  // The third line has handle 7 + 2 = 9 and lies at y 2, which shows that the order of the
  // entities is kept.
  EXPECT_EQ(entities[2].handle, kFirstLineHandle + 2);
  EXPECT_EQ(entities[2].layer, "CUT");
  EXPECT_EQ(std::get<model::Line>(entities[2].shape).end.y, 2.0);
}

// Classes number the entities of types from 500: a class's entity that is not decoded is kept
// under its DXF name with the harmless note; a number of no class, or classes out of order, is
// refused.
TEST(HandMade, ClassesNameTheEntitiesOfTheirNumbers) {
  // Only the middle line becomes a class's entity, so the lines on either side show whether
  // reading goes on past it.
  const auto drawing = [](std::vector<DwgClass> classes, std::uint16_t number) {
    R2000Drawing d = three_lines();
    d.classes = std::move(classes);
    d.entities[1].kind = DwgEntity::Kind::Custom;
    d.entities[1].class_number = number;
    return write_r2000(r2000_drawing(d)).bytes;
  };
  const DwgClass wipeout{500, "WIPEOUT", "AcDbWipeout"};
  // The final false marks a class of objects rather than entities, which the last refused case
  // depends on.
  const DwgClass dictionary{501, "DICTIONARYVAR", "AcDbDictionaryVar", false};
  {
    Collect notes;
    const auto document = read_document(drawing({wipeout, dictionary}, 500), notes);
    ASSERT_TRUE(document.ok()) << document.error().message;
    const auto& entities = document->block_records[0].entities;
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_EQ(entities[1].dxf_name, "WIPEOUT");
    EXPECT_EQ(entities[1].layer, "CUT");
    ASSERT_TRUE(std::holds_alternative<model::Unknown>(entities[1].shape));
    EXPECT_EQ(std::get<model::Unknown>(entities[1].shape).class_name, "WIPEOUT");
    // Comparing the whole list also proves that there is exactly one note.
    EXPECT_EQ(notes.notes, std::vector<std::string>{
                               "Unlisted object with DXF name WIPEOUT has been read as an "
                               "UnknownEntity"});
  }
  // Number 502 fails because only 500 is declared. The second case lists 501 before 500, so the
  // class section is refused although the entity's number exists.
  const struct {
    const char* what;
    std::vector<DwgClass> classes;
    std::uint16_t number;
    FailureKind kind;
  } refused[] = {
      {"a number of no class", {wipeout}, 502, FailureKind::BadObject},
      {"classes out of order", {dictionary, wipeout}, 500, FailureKind::BadSection},
      // The class decides how the common data reads: an entity's, read as an object's, is not.
      {"an entity under an object's class", {wipeout, dictionary}, 501, FailureKind::Truncated},
  };
  for (const auto& c : refused) {
    Collect notes;
    const auto document = read_document(drawing(c.classes, c.number), notes);
    ASSERT_FALSE(document.ok()) << c.what;
    EXPECT_EQ(document.error().kind, c.kind) << c.what << ": " << document.error().message;
  }
}

// Each case swaps a single object of a good layout for a damaged one and lets the writer lay out
// the file afterwards, so the rest of the drawing stays as in the control test.
TEST(HandMade, DamageIsRefused) {
  // Builds a line whose type, handle and own data are in order, leaving the common data and the
  // references to the case.
  const auto line_with = [](std::uint64_t handle, auto common, auto refs) {
    return object_data(19, handle, [&](BitWriter& w) { common(w), line_data(w); }, refs);
  };
  const auto plain_refs = [](BitWriter& w) { w.H(3, 0), w.H(5, 4); };
  const struct {
    const char* what;
    std::function<void(R2000Layout&)> damage;
    FailureKind kind;
  } cases[] = {
      {"a reactor count of 2^31",
       [&](R2000Layout& l) {
         l.objects[kFirstLine] = line_with(
             kFirstLineHandle,
             [](BitWriter& w) {
               // The count stands where the link case below writes 0, and no such number of
               // reactors follows. It has to be refused before memory is reserved or a long loop
               // begins.
               w.B(false), w.BB(2), w.BL(0x80000000u), w.B(true), w.BS(256), w.BD(1), w.BB(0),
                   w.BB(0), w.BS(0), w.RC(29);
             },
             plain_refs);
       },
       FailureKind::Truncated},
      {"an extended data size past the object",
       [](R2000Layout& l) {
         // Written bit by bit, without object_data, because the damage sits in the extended data
         // ahead of the common fields: a size of 500 is announced and a single byte follows.
         BitWriter w;
         w.BS(19), w.RL(200), w.H(0, kFirstLineHandle), w.BS(500), w.H(5, 0x12), w.RC(1);
         l.objects[kFirstLine] = w.bytes();
       },
       FailureKind::Truncated},
      {"a block whose last entity is never reached",
       [](R2000Layout& l) {
         l.objects[kModelSpace] = object_data(
             49, 5,
             [](BitWriter& w) {
               w.BL(0), w.TV("*Model_Space"), w.B(false), w.BS(0), w.B(false);
               for (int i = 0; i < 5; ++i) w.B(false);
               w.BD3(0, 0, 0), w.TV("");
             },
             [](BitWriter& w) {
               // The last two references name the first and last entity. The lines end at handle
               // 9, so a walk from 7 never meets 0x99.
               w.H(4, 1), w.H(3, 0), w.H(5, 0), w.H(3, 0), w.H(4, kFirstLineHandle), w.H(4, 0x99);
             });
       },
       FailureKind::BadHandle},
      {"a next link back to the first entity",
       [&](R2000Layout& l) {
         l.objects[kFirstLine + 1] = line_with(
             kFirstLineHandle + 1,
             [](BitWriter& w) {
               // The false bit after the reactor count goes with two more references below, the
               // links to the neighbours; the cases with true there have none.
               w.B(false), w.BB(2), w.BL(0), w.B(false), w.BS(256), w.BD(1), w.BB(0), w.BB(0),
                   w.BS(0), w.RC(29);
             },
             [](BitWriter& w) {
               // Both links name the first line, so the walk would go 7, 8, 7 and never reach the
               // last line, 9.
               w.H(3, 0), w.H(4, kFirstLineHandle), w.H(4, kFirstLineHandle), w.H(5, 4);
             });
       },
       FailureKind::Cycle},
      {"a string length past the end",
       [](R2000Layout& l) {
         // The name claims 1000 characters and holds one.
         l.objects[kLayer0] = object_data(
             51, 3, [](BitWriter& w) { w.BL(0), w.BS(1000), w.RC('0'); },
             [](BitWriter& w) { w.H(4, 2), w.H(3, 0); });
       },
       FailureKind::Truncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh layout for each case keeps one damage from hiding or causing the next failure.
    R2000Layout layout = r2000_drawing(three_lines());
    c.damage(layout);
    Collect notes;
    const auto document = read_document(write_r2000(layout).bytes, notes);
    ASSERT_FALSE(document.ok());
    // The kind is compared too, since a refusal for another reason would mean that the intended
    // check was not reached.
    EXPECT_EQ(document.error().kind, c.kind) << document.error().message;
  }
}

}  // namespace
}  // namespace kavrin_dwg::r2000
