// Block definitions and their references in a drawing of the test writer: read into the model,
// and described and read back through the bridge, where the references are expanded.

#include <gtest/gtest.h>

#include <map>
#include <numbers>

#include "kavrin_dwg/describe.hpp"
#include "kavrin_io_dwg/read.hpp"
#include "r2000/file.hpp"
#include "testing/dwg_writer.hpp"
#include "testing/described_reader.hpp"

namespace kavrin_dwg {
namespace {

using namespace kavrin_io_dwg::testing;
using Kind = DwgEntity::Kind;

class Collect final : public NoteSink {
 public:
  void note(NoteType, std::string_view message) override { notes.emplace_back(message); }
  std::vector<std::string> notes;
};

DwgEntity insert(std::size_t block, std::array<double, 3> at, std::array<double, 3> scale,
                 double rotation) {
  DwgEntity e;
  e.kind = Kind::Insert, e.layer = 1, e.block = block, e.points = {at}, e.scale = scale;
  e.rotation = rotation;
  return e;
}

// BOLT (base 1,2): a circle on CUT one unit right of the base, a line on layer 0; EMPTY holds
// nothing. The model space: a line, BOLT turned by 90° at twice its size, BOLT as drawn, BOLT
// scaled unevenly, EMPTY, and a reference to a block that does not exist.
R2000Drawing bolts() {
  R2000Drawing d;
  d.layers = {"0", "CUT"};
  DwgEntity circle;
  circle.kind = Kind::Circle, circle.layer = 1, circle.points = {{2, 2, 0}}, circle.radius = 0.5;
  DwgEntity line;
  line.points = {{0, 2, 0}, {2, 2, 0}};
  d.blocks = {{"BOLT", {1, 2, 0}, {circle, line}}, {"EMPTY", {0, 0, 0}, {}}};
  DwgEntity outline;
  outline.layer = 1, outline.points = {{0, 0, 0}, {100, 0, 0}};
  d.entities = {outline, insert(0, {10, 20, 0}, {2, 2, 2}, std::numbers::pi / 2),
                insert(0, {30, 0, 0}, {1, 1, 1}, 0), insert(0, {50, 0, 0}, {2, 3, 1}, 0),
                insert(1, {0, 0, 0}, {1, 1, 1}, 0)};
  return d;
}

TEST(Blocks, DefinitionsAndReferencesRead) {
  R2000Drawing d = bolts();
  d.entities.push_back(insert(7, {0, 0, 0}, {1, 1, 1}, 0));  // names no record
  Collect notes;
  const auto document = r2000::read_document(write_r2000(r2000_drawing(d)).bytes, notes);
  ASSERT_TRUE(document.ok()) << document.error().message;
  EXPECT_EQ(notes.notes, std::vector<std::string>{"a block reference names no block record"});
  ASSERT_EQ(document->block_records.size(), 4u);
  const model::BlockRecord& bolt = document->block_records[2];
  EXPECT_EQ(bolt.name, "BOLT");
  EXPECT_EQ(bolt.base_point.x, 1.0);
  EXPECT_EQ(bolt.base_point.y, 2.0);
  ASSERT_EQ(bolt.entities.size(), 2u);
  EXPECT_EQ(bolt.entities[0].dxf_name, "CIRCLE");
  EXPECT_EQ(bolt.entities[0].layer, "CUT");
  EXPECT_EQ(std::get<model::Circle>(bolt.entities[0].shape).radius, 0.5);
  EXPECT_EQ(bolt.entities[1].dxf_name, "LINE");
  EXPECT_EQ(bolt.entities[1].layer, "0");
  EXPECT_EQ(document->block_records[3].name, "EMPTY");
  EXPECT_TRUE(document->block_records[3].entities.empty());

  const auto& model_space = document->block_records[0].entities;
  ASSERT_EQ(model_space.size(), 6u);
  struct Expected {
    std::string block;
    model::Point at, scale;
    double rotation;
  };
  const Expected expected[] = {{"BOLT", {10, 20, 0}, {2, 2, 2}, std::numbers::pi / 2},
                               {"BOLT", {30, 0, 0}, {1, 1, 1}, 0},
                               {"BOLT", {50, 0, 0}, {2, 3, 1}, 0},
                               {"EMPTY", {0, 0, 0}, {1, 1, 1}, 0},
                               {"", {0, 0, 0}, {1, 1, 1}, 0}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const model::Entity& e = model_space[i + 1];
    EXPECT_EQ(e.dxf_name, "INSERT");
    EXPECT_EQ(e.layer, "CUT");
    const auto& reference = std::get<model::Insert>(e.shape);
    EXPECT_EQ(reference.block, expected[i].block);
    for (const auto& [got, want] : {std::pair{reference.insertion, expected[i].at},
                                     std::pair{reference.scale, expected[i].scale}}) {
      EXPECT_EQ(got.x, want.x);
      EXPECT_EQ(got.y, want.y);
      EXPECT_EQ(got.z, want.z);
    }
    EXPECT_EQ(reference.rotation, expected[i].rotation);
  }
}

using testing::Described;

// The answer lists the blocks and the kinds like a real file's, and the bridge expands each
// reference: the circles of BOLT stand where the references put them, on the circle's layer.
TEST(Blocks, TheBridgeExpandsTheReferences) {
  Described reader;
  const auto reading = kavrin_io_dwg::read(reader, write_r2000(r2000_drawing(bolts())).bytes);
  ASSERT_TRUE(reading.ok()) << static_cast<int>(reading.error().kind);
  EXPECT_EQ(reading->integrity, kavrin_io_dwg::Integrity::Verified);
  EXPECT_EQ(reading->remarks, 0u);
  EXPECT_NE(reader.answer.find("\"blocks\":2,"), std::string::npos) << reader.answer.substr(0, 400);
  EXPECT_NE(reader.answer.find(R"("kinds":{"CIRCLE":1,"INSERT":4,"LINE":2})"), std::string::npos)
      << reader.answer.substr(0, 400);

  const kavrin_geom::Drawing& drawing = reading->drawing;
  std::vector<kavrin_geom::shape::Circle> circles;
  std::map<std::string, int> lines;
  for (const kavrin_geom::Entity& e : drawing.entities) {
    const auto path = drawing.block_path(e);
    if (const auto* circle = e.get_if<kavrin_geom::shape::Circle>()) {
      EXPECT_EQ(path, std::vector<std::string_view>{"BOLT"});
      EXPECT_EQ(drawing.layer(e), "CUT");
      circles.push_back(*circle);
    }
    if (e.holds<kavrin_geom::shape::Line>())
      ++lines[path.empty() ? "" : std::string(path[0])];
  }
  // The uneven reference makes an ellipse of its circle.
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_NEAR(circles[0].centre.x, 10, 1e-12);
  EXPECT_NEAR(circles[0].centre.y, 22, 1e-12);
  EXPECT_EQ(circles[0].radius, 1.0);
  EXPECT_EQ(circles[1].centre, (kavrin_geom::Point{31, 0}));
  EXPECT_EQ(circles[1].radius, 0.5);
  EXPECT_EQ(lines, (std::map<std::string, int>{{"", 1}, {"BOLT", 3}}));
}

// The same drawing in the encodings of 2004 to 2018 (the 2007 one in its own container) reads
// to the same drawing as from 2000: texts through the string stream, classes, owned lists.
TEST(Blocks, EveryReleaseHoldsTheSameDrawing) {
  R2000Drawing d = bolts();
  d.classes = {{500, "WIPEOUT", "AcDbWipeout"}};
  DwgEntity text, polyline, wipeout;
  text.kind = Kind::Text, text.points = {{3, 4, 0}}, text.height = 2.5, text.text = "Part 4711-A";
  polyline.kind = Kind::Polyline, polyline.closed = true;
  polyline.points = {{0, 0, 0.5}, {10, 0, 0}, {10, 5, -0.25}, {0, 5, 0}};
  wipeout.kind = Kind::Custom, wipeout.class_number = 500;
  d.entities.insert(d.entities.end(), {text, polyline, wipeout});
  const auto read = [](const std::string& bytes) {
    Described reader;
    auto reading = kavrin_io_dwg::read(reader, bytes);
    EXPECT_TRUE(reading.ok());
    return reading;
  };
  const auto r2000 = read(write_r2000(r2000_drawing(d)).bytes);
  ASSERT_TRUE(r2000.ok());
  const kavrin_geom::Drawing& expected = r2000->drawing;
  ASSERT_EQ(expected.entities.size(), 9u);
  for (const std::string release : {"AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
    SCOPED_TRACE(release);
    const std::string bytes = release == "AC1021" ? write_r2007(r2007_drawing(d)).bytes
                                                  : write_r2004(r2004_drawing(d, release)).bytes;
    Collect notes;
    const auto document = r2000::read_document(bytes, notes);
    ASSERT_TRUE(document.ok()) << document.error().message;
    EXPECT_EQ(notes.notes,
              std::vector<std::string>{
                  "Unlisted object with DXF name WIPEOUT has been read as an UnknownEntity"});
    const auto reading = read(bytes);
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(reading->remarks, 0u);
    // kavrin's own check does not verify the 2007 container.
    EXPECT_EQ(reading->integrity, release == "AC1021" ? kavrin_io_dwg::Integrity::NotVerifiable
                                                      : kavrin_io_dwg::Integrity::Verified);
    EXPECT_EQ(reading->drawing.version, release);
    const kavrin_geom::Drawing& drawing = reading->drawing;
    ASSERT_EQ(drawing.entities.size(), expected.entities.size());
    for (std::size_t i = 0; i < drawing.entities.size(); ++i) {
      const kavrin_geom::Entity &e = drawing.entities[i], &x = expected.entities[i];
      EXPECT_TRUE(e.shape() == x.shape()) << i;
      EXPECT_EQ(drawing.layer(e), expected.layer(x)) << i;
      EXPECT_EQ(drawing.handle(e), expected.handle(x)) << i;
      EXPECT_EQ(drawing.block_path(e), expected.block_path(x)) << i;
    }
    EXPECT_EQ(drawing.uninterpreted.size(), expected.uninterpreted.size());
  }
}

}  // namespace
}  // namespace kavrin_dwg
