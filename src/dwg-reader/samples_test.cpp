// The real drawings of R14 and 2000 described and read back through the bridge, against the
// DXF twin that the drawing program exported from the same drawing.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "kavrin_dwg/describe.hpp"
#include "kavrin_io_dwg/answer.hpp"
#include "kavrin_io_dwg/read.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "testing/described_reader.hpp"

namespace kavrin_dwg {
namespace {

std::string sample(const std::string& name) {
  std::ifstream in(std::string(KAVRIN_CAD_SAMPLES) + "/" + name, std::ios::binary);
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using testing::Described;

std::string key_of(const kavrin_geom::Drawing& drawing, const kavrin_geom::Entity& e) {
  std::string key = drawing.handle(e).value_or("?");
  for (const auto b : drawing.block_path(e)) key += " in " + std::string(b);
  return key;
}

// Each entity under its handle, its block path and, for a block inserted more than once, the
// number of the insertion.
std::map<std::string, const kavrin_geom::Entity*> by_key(const kavrin_geom::Drawing& drawing) {
  std::map<std::string, const kavrin_geom::Entity*> out;
  std::map<std::string, int> seen;
  for (const auto& e : drawing.entities) {
    const std::string key = key_of(drawing, e);
    out[key + " #" + std::to_string(seen[key]++)] = &e;
  }
  return out;
}

// Entities whose twin holds other data than the drawing, each with the reason.
struct Exception {
  const char* version;
  const char* key;
  const char* why;
};
constexpr Exception kExceptions[] = {
    {"AC1027", "434 #0",
     "2013 and later store this spline by its two fit points and end tangents; the export "
     "states the control points it computed, and a spline of fit points alone is not drawn"},
    {"AC1032", "434 #0", "as in AC1027"},
};

// The drawing of one release against its binary DXF twin.
void expect_equal_to_twin(const std::string& version) {
  SCOPED_TRACE(version);
  const std::string dwg = sample("sample_" + version + ".dwg");
  const std::string dxf = sample("sample_" + version + "_binary.dxf");
  if (dwg.empty() || dxf.empty()) GTEST_SKIP() << "no sample drawings";
  Described reader;
  const auto reading = kavrin_io_dwg::read(reader, dwg);
  ASSERT_TRUE(reading.ok()) << int(reading.error().kind);
  // kavrin's own check does not verify the 2007 container.
  EXPECT_EQ(reading->integrity, version == "AC1021" ? kavrin_io_dwg::Integrity::NotVerifiable
                                                    : kavrin_io_dwg::Integrity::Verified);
  EXPECT_EQ(reading->remarks, 0u);
  const auto answer = kavrin_io_dwg::Answer::from_json(reader.answer);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->version, version);
  EXPECT_NE(reader.answer.find("\"blocks\":23,"), std::string::npos);  // 27 records, 4 layouts

  const auto twin = kavrin_io_dxf::read(dxf);
  ASSERT_TRUE(twin.ok());
  const kavrin_geom::Drawing& ours = reading->drawing;
  auto mine = by_key(ours), theirs = by_key(*twin);
  for (const Exception& x : kExceptions) {
    if (x.version != version) continue;
    EXPECT_EQ(theirs.erase(x.key), 1u) << x.key;
    mine.erase(x.key);
  }
  for (const auto& [key, e] : theirs) EXPECT_TRUE(mine.count(key)) << "missing " << key;
  ASSERT_EQ(mine.size(), theirs.size());
  for (const auto& [key, e] : mine) {
    const auto found = theirs.find(key);
    ASSERT_NE(found, theirs.end()) << key;
    const kavrin_geom::Entity& t = *found->second;
    EXPECT_TRUE(e->shape() == t.shape()) << key;
    EXPECT_EQ(ours.layer(*e), twin->layer(t)) << key;
    EXPECT_EQ(ours.linetype(*e), twin->linetype(t)) << key;
    EXPECT_EQ(e->visible, t.visible) << key;
    EXPECT_EQ(e->paper_space, t.paper_space) << key;
  }
  auto uninterpreted = ours.uninterpreted;
  for (const Exception& x : kExceptions)
    if (x.version == version)
      std::erase_if(uninterpreted, [&](const auto& u) { return u.handle.value_or("") + " #0" == x.key; });
  ASSERT_EQ(uninterpreted.size(), twin->uninterpreted.size());
  for (std::size_t i = 0; i < uninterpreted.size(); ++i) {
    EXPECT_EQ(uninterpreted[i].kind, twin->uninterpreted[i].kind);
    EXPECT_EQ(uninterpreted[i].handle, twin->uninterpreted[i].handle);
    EXPECT_EQ(uninterpreted[i].layer, twin->uninterpreted[i].layer);
  }
  EXPECT_EQ(ours.layers, twin->layers);
  EXPECT_EQ(ours.hidden_layers, twin->hidden_layers);
  EXPECT_EQ(ours.units, twin->units);
  EXPECT_EQ(ours.version, twin->version);
  EXPECT_EQ(ours.problems, twin->problems);
}

TEST(Samples, TheR2000DrawingEqualsItsDxfTwin) { expect_equal_to_twin("AC1015"); }

TEST(Samples, The2004FamilyDrawingsEqualTheirDxfTwins) {
  for (const char* version : {"AC1018", "AC1024", "AC1027", "AC1032"}) expect_equal_to_twin(version);
}

TEST(Samples, The2007DrawingEqualsItsDxfTwin) { expect_equal_to_twin("AC1021"); }

TEST(Samples, TheR14DrawingHoldsWhatTheR2000OneHolds) {
  const std::string r14 = sample("sample_AC1014.dwg"), r2000 = sample("sample_AC1015.dwg");
  if (r14.empty() || r2000.empty()) GTEST_SKIP() << "no sample drawings";
  Described old_reader, reader;
  const auto old_reading = kavrin_io_dwg::read(old_reader, r14);
  ASSERT_TRUE(old_reading.ok()) << int(old_reading.error().kind);
  EXPECT_EQ(old_reading->integrity, kavrin_io_dwg::Integrity::Verified);
  EXPECT_EQ(old_reading->remarks, 0u);
  EXPECT_EQ(old_reading->drawing.units, kavrin_geom::Units{kavrin_geom::units::Unstated{}});
  ASSERT_TRUE(kavrin_io_dwg::read(reader, r2000).ok());
  const auto old_answer = kavrin_io_dwg::Answer::from_json(old_reader.answer);
  const auto answer = kavrin_io_dwg::Answer::from_json(reader.answer);
  ASSERT_TRUE(old_answer.ok() && answer.ok());
  EXPECT_EQ(old_answer->version, "AC1014");
  EXPECT_EQ(old_answer->kinds, answer->kinds);
  EXPECT_EQ(old_answer->entities, answer->entities);
}

// The own library, its entities handed over only once the document is whole.
class WholeLibrary final : public Library {
 public:
  Reading read(std::string_view bytes, const Settings& settings, NoteSink& notes) override {
    return kavrin_dwg::read(bytes, settings, notes);
  }
};

// Seeded single-byte changes of the real drawing: every one gives an answer, "ok" or an error,
// that reads as an answer, and the same as when the drawing is read whole before it is
// written. The fuzz target makes many more.
void expect_answers_to_changed_bytes(const std::string& name, int changes) {
  SCOPED_TRACE(name);
  const std::string dwg = sample(name);
  if (dwg.empty()) GTEST_SKIP() << "no sample drawings";
  OwnLibrary streaming;
  WholeLibrary whole;
  EXPECT_TRUE(describe(dwg, streaming).joined() == describe(dwg, whole).joined());
  std::uint64_t state = 1;
  int ok = 0, refused = 0;
  for (int i = 0; i < changes; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::string changed = dwg;
    const std::size_t at = (state >> 33) % changed.size();
    changed[at] = static_cast<char>(changed[at] ^ (1 + (state >> 25) % 255));
    const std::string text = describe(changed, streaming).joined();
    EXPECT_TRUE(text == describe(changed, whole).joined()) << at;
    const auto answer = kavrin_io_dwg::Answer::from_json(text);
    ASSERT_TRUE(answer.ok()) << at;
    (answer->status == "ok" ? ok : refused)++;
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(ok, 0);  // changes in unread parts (the preview, unread objects) leave the drawing
}

TEST(Samples, EveryChangedByteGivesAnAnswer) {
  expect_answers_to_changed_bytes("sample_AC1015.dwg", 10000);
  // Each change of a 2004-family file expands its sections again: fewer here, more in the fuzz
  // target over the real samples.
  expect_answers_to_changed_bytes("sample_AC1032.dwg", 1000);
  expect_answers_to_changed_bytes("sample_AC1021.dwg", 1000);
}

}  // namespace
}  // namespace kavrin_dwg
