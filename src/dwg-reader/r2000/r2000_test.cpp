/*
 * Checks the reader against real sample drawings, using the ASCII DXF twin of each as the expected
 * result. Most of the work is in expect_like_twin, which reads a drawing with read_document and
 * compares its layers, block records and entity counts with what twin_of gathers from the DXF
 * text. R14 is compared with the AC1015 drawing instead. A last test flips bits in a drawing and
 * expects the CRC checks of File to refuse it. Without the sample files the tests skip or pass
 * over the release.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "file.hpp"

namespace kavrin_dwg::r2000 {
namespace {

// An unreadable file gives an empty string, which the tests take as a sign to skip, not to fail.
std::string sample(const std::string& name) {
  std::ifstream in(std::string(KAVRIN_CAD_SAMPLES) + "/" + name, std::ios::binary);
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps the notes for later checks. Messages are copied, because the view handed to note() need
// not outlive the call.
class Collect final : public NoteSink {
 public:
  void note(NoteType type, std::string_view message) override {
    notes.emplace_back(type, std::string(message));
  }
  std::vector<std::pair<NoteType, std::string>> notes;
};

// The ASCII DXF twin's groups, trimmed, in pairs.
std::vector<std::pair<std::string, std::string>> twin_groups(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Lines are taken two at a time, code then value; a last code without a value is dropped.
  std::istringstream in(text);
  std::string code, value;
  // getline removes only the line feed, so files with CRLF endings leave a carriage return behind.
  // Codes may also be padded on the left, and "  0" has to compare equal to "0".
  const auto trim = [](std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
  };
  while (std::getline(in, code) && std::getline(in, value)) pairs.emplace_back(trim(code), trim(value));
  return pairs;
}

struct Twin {
  std::vector<model::Layer> layers;
  std::vector<std::pair<std::string, std::int64_t>> blocks;  // name, 70
  std::map<std::string, int> census;
};

Twin twin_of(const std::string& text) {
  // Records left out of the census: table and section marks, and those that are parts of another
  // entity, such as the vertices of a polyline.
  static const std::set<std::string> structural = {"SECTION", "ENDSEC", "TABLE",  "ENDTAB",
                                                   "LAYER",   "BLOCK",  "ENDBLK", "VERTEX",
                                                   "SEQEND",  "ATTRIB", "EOF"};
  const auto pairs = twin_groups(text);
  Twin twin;
  std::string section;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto& [code, value] = pairs[i];
    // Code 2 names many things; only directly after the pair 0, SECTION is it the section's name.
    if (code == "2" && i > 0 && pairs[i - 1] == std::pair<std::string, std::string>{"0", "SECTION"})
      section = value;
    if (code != "0") continue;
    std::map<std::string, std::string> record;
    // Gathers the groups up to the next code 0. emplace keeps the first value of a repeated code,
    // so later groups of the record cannot replace its name or flags.
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != "0"; ++j)
      record.emplace(pairs[j].first, pairs[j].second);
    // A negative colour marks a layer that is switched off: 62 with -7 gives false for `on`, with
    // 7 true.
    if (section == "TABLES" && value == "LAYER" && record.count("62"))
      twin.layers.push_back({record["2"], std::stoll(record["70"]), std::stoi(record["62"]) >= 0});
    if (section == "BLOCKS" && value == "BLOCK")
      twin.blocks.emplace_back(record["2"], std::stoll(record["70"]));
    if ((section == "BLOCKS" || section == "ENTITIES") && !structural.count(value))
      ++twin.census[value];
  }
  return twin;
}

// The drawing of `version` read against the tables and the census of its ASCII twin.
std::optional<model::Document> expect_like_twin(const std::string& version, std::map<std::string, int>& census) {
  SCOPED_TRACE(version);
  const std::string dwg = sample("sample_" + version + ".dwg");
  const std::string dxf = sample("sample_" + version + "_ascii.dxf");
  if (dwg.empty() || dxf.empty()) return std::nullopt;
  const Twin twin = twin_of(dxf);
  Collect notes;
  auto document = read_document(dwg, notes);
  // An EXPECT with an explicit return, since GoogleTest's ASSERT macros work only in functions
  // returning void.
  EXPECT_TRUE(document.ok()) << document.error().message;
  if (!document.ok()) return std::nullopt;
  for (const auto& [type, message] : notes.notes) {  // only the classes read as unknown
    EXPECT_EQ(type, NoteType::Warning);
    EXPECT_TRUE(message.starts_with("Unlisted object with DXF name ") &&
                message.ends_with(" has been read as an UnknownEntity"))
        << message;
  }
  EXPECT_EQ(document->version, version);
  EXPECT_EQ(document->insertion_units, 1);
  EXPECT_EQ(document->layers.size(), twin.layers.size());
  // The loop stops at the shorter list, so differing lengths are reported above without indexing
  // past an end.
  for (std::size_t i = 0; i < twin.layers.size() && i < document->layers.size(); ++i) {
    SCOPED_TRACE(twin.layers[i].name);
    EXPECT_EQ(document->layers[i].name, twin.layers[i].name);
    EXPECT_EQ(document->layers[i].flags, twin.layers[i].flags);
    EXPECT_EQ(document->layers[i].on, twin.layers[i].on);
  }
  EXPECT_EQ(document->block_records.size(), twin.blocks.size());
  for (std::size_t i = 0; i < twin.blocks.size() && i < document->block_records.size(); ++i) {
    const model::BlockRecord& record = document->block_records[i];
    EXPECT_EQ(record.name, twin.blocks[i].first);
    // The DXF writes the model space's flags apart; every other record's are the block's.
    if (i > 0) {
      EXPECT_EQ(record.flags, twin.blocks[i].second) << record.name;
    }
    // Adds to the caller's map, which has to arrive empty for the comparison with the twin to
    // hold.
    for (const model::Entity& entity : record.entities) ++census[entity.dxf_name];
  }
  EXPECT_EQ(census, twin.census);
  return std::move(*document);
}

// The census filled from the AC1015 drawing is used again below as the expectation for R14.
TEST(R2000, ReadsTheTablesOfTheRealFiles) {
  std::map<std::string, int> census;
  const auto document = expect_like_twin("AC1015", census);
  const std::string r14 = sample("sample_AC1014.dwg");
  if (!document || r14.empty()) GTEST_SKIP() << "no sample drawings";
  ASSERT_EQ(document->layers.size(), 21u);
  Collect notes;

  // R14 holds the same objects; its table names are upper case as stored, and it has no units.
  const auto old = read_document(r14, notes);
  ASSERT_TRUE(old.ok()) << old.error().message;
  EXPECT_EQ(old->insertion_units, 0);
  ASSERT_EQ(old->layers.size(), 21u);
  // The first 19 layers are compared by flags and state only, as the names differ in case; the
  // last two are checked by name below.
  for (std::size_t i = 0; i < 19; ++i) {
    EXPECT_EQ(old->layers[i].flags, document->layers[i].flags) << i;
    EXPECT_EQ(old->layers[i].on, document->layers[i].on) << i;
  }
  EXPECT_EQ(old->layers[2].name, "LAYER_OFF");
  EXPECT_EQ(old->layers[19].name, "0___1");
  EXPECT_EQ(old->layers[20].name, "LAYER_COLOR_80___1");
  std::map<std::string, int> old_census;
  for (const auto& record : old->block_records)
    for (const auto& entity : record.entities) ++old_census[entity.dxf_name];
  EXPECT_EQ(old_census, census);
  EXPECT_EQ(old->block_records[2].name, "*PAPER_SPACE0");
}

TEST(R2000, TheReleasesOf2004OnHoldTheTablesOfTheirTwins) {
  const std::pair<const char*, std::size_t> releases[] = {
      {"AC1018", 21}, {"AC1021", 21}, {"AC1024", 19}, {"AC1027", 19}, {"AC1032", 19}};
  for (const auto& [version, layers] : releases) {
    std::map<std::string, int> census;
    const auto document = expect_like_twin(version, census);
    // A missing sample passes over this release only; the others are still read.
    if (!document) continue;
    EXPECT_EQ(document->layers.size(), layers) << version;
  }
}

TEST(R2000, ChangedObjectDataFailsItsCrc) {
  const std::string bytes = sample("sample_AC1015.dwg");
  if (bytes.empty()) GTEST_SKIP() << "no sample drawings";
  Collect notes;
  auto file = File::open(bytes, notes);
  ASSERT_TRUE(file.ok());
  // Every object decodes its common data and passes its CRC.
  for (std::uint64_t handle : file->handles()) {
    const auto object = file->object(handle);
    ASSERT_TRUE(object.ok()) << handle << " " << object.error().message;
  }
  // A byte changed anywhere from the classes to the map is refused by the CRC of the section or
  // the object that holds it.
  int refused = 0, tried = 0;
  // The step gives 40 positions, 0x4000 + k × 0x7F01 for k from 0 to 39. `tried` is raised in the
  // loop header so that the `continue` below counts too.
  for (std::size_t at = 0x4000; at < 0x13B000; at += 0x7F01, ++tried) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x10);
    // `damaged` holds views into `changed`, so the string must live as long as the loop body uses
    // the File.
    auto damaged = File::open(changed, notes);
    if (!damaged.ok()) {  // the classes come before the objects
      EXPECT_EQ(damaged.error().kind, FailureKind::BadChecksum) << at;
      ++refused;
      continue;
    }
    for (std::uint64_t handle : damaged->handles()) {
      const auto object = damaged->object(handle);
      if (object.ok()) continue;
      EXPECT_EQ(object.error().kind, FailureKind::BadChecksum) << at;
      ++refused;
      // One refused object is enough; going on could count the same changed byte twice.
      break;
    }
  }
  // Of the 40 changed bytes at least 38 have to be refused.
  EXPECT_GE(refused, tried - 2);
}

}  // namespace
}  // namespace kavrin_dwg::r2000
