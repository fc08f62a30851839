// The version tool over hand-made heads of files and the real drawings of every release.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <sstream>

#include "dxf_plate.hpp"
#include "kavrin_engine/tools/version.hpp"

namespace kavrin_engine::tools {
namespace {

namespace json = kavrin_model::json;

// Gives the value as JSON text, so that a test compares a whole answer with one literal, nulls and
// missing keys included.
std::string compact(const json::Value& value) {
  std::string out;
  json::write_value(out, value);
  return out;
}

// Codes are compared character by character: lower case or a trailing space gives no release at
// all.
TEST(Version, ReleaseNamesMatchExactly) {
  EXPECT_EQ(release("MC0.0"), "AutoCAD R1.1");
  EXPECT_EQ(release("AC1032"), "AutoCAD 2018");
  EXPECT_EQ(release("AC1009"), "AutoCAD R11/R12");
  EXPECT_EQ(release("ac1015"), std::nullopt);
  EXPECT_EQ(release("AC1015 "), std::nullopt);
}

// A known format is still reported when its release is not: the schema AP2 gives a null release,
// and a FILE_SCHEMA behind 65536 spaces gives a null code too. Bytes of no known format give a
// null format and no other key.
TEST(Version, AnswersByTheBytes) {
  // The plate's text contains AC1015. Another code of six characters takes its place, so the rest
  // of the DXF stays as it was written. Were the code absent, replace would throw on npos.
  const std::string dxf_2013 = [] {
    std::string text = kavrin_inspect::testing::plate(10, 10).dxf();
    const auto at = text.find("AC1015");
    return text.replace(at, 6, "AC1027");
  }();
  // Ends inside the open quote: the cases that use it add a schema name and close the list.
  const std::string schema = "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('";
  struct Case {
    std::string bytes;
    std::string answer;
  } cases[] = {
      {"AC1015" + std::string(100, '\0'),
       R"({"code":"AC1015","format":"dwg","read_here":"reader","release":"AutoCAD 2000"})"},
      {"AC1009" + std::string(100, '\0'),
       R"({"code":"AC1009","format":"dwg","read_here":"no","release":"AutoCAD R11/R12"})"},
      {std::string("AC1.2\0rest", 10),
       R"({"code":"AC1.2","format":"dwg","read_here":"no","release":"AutoCAD R1.2"})"},
      {"MC0.0 rest", R"({"code":"MC0.0","format":"dwg","read_here":"no","release":"AutoCAD R1.1"})"},
      {"\xEF\xBB\xBF\r\n%PDF-1.7\n", R"({"code":"1.7","format":"pdf","read_here":"reader","release":"PDF 1.7"})"},
      {"%PDF-x", R"({"code":"","format":"pdf","read_here":"reader","release":"PDF "})"},
      {schema + "AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));",
       R"({"code":"AUTOMOTIVE_DESIGN","format":"step","read_here":"reader","release":"AP214"})"},
      {schema + "config_control_design'));",
       R"({"code":"CONFIG_CONTROL_DESIGN","format":"step","read_here":"reader","release":"AP203"})"},
      {schema + "AP2'));", R"({"code":"AP2","format":"step","read_here":"reader","release":null})"},
      {"ISO-10303-21;\n" + std::string(65536, ' ') + "FILE_SCHEMA(('AP242'));",
       R"({"code":null,"format":"step","read_here":"reader","release":null})"},
      {dxf_2013,
       R"({"code":"AC1027","encoding":"text","format":"dxf","read_here":"engine","release":"AutoCAD 2013"})"},
      {"plain text", R"({"format":null})"},
      {"0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n", R"({"format":null})"},
  };
  // A failure shows only the first 40 bytes, since one case holds more than 65536.
  for (const Case& c : cases) EXPECT_EQ(compact(version(c.bytes)), c.answer) << c.bytes.substr(0, 40);
}

// The expected answer of each sample is taken from its file name: the code, the format and, for
// DXF, the encoding.
TEST(Version, TheSampleDrawingsOfEveryRelease) {
  const std::string folder = KAVRIN_CAD_SAMPLES;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) GTEST_SKIP() << "no samples at " << folder;
  int seen = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!name.starts_with("sample_AC")) continue;
    // Binary mode hands over the bytes unchanged, which DWG and binary DXF depend on.
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Kept in a named value because the reference below points into it.
    const json::Value answer = version(bytes.str());
    const json::Object& object = *answer.as_object();
    // The prefix "sample_" is seven characters and a code is six: sample_AC1015.dwg gives AC1015.
    const std::string code = name.substr(7, 6);
    EXPECT_EQ(*object.find("code")->as_string(), code) << name;
    if (name.ends_with(".dwg")) {
      EXPECT_EQ(*object.find("format")->as_string(), "dwg") << name;
      EXPECT_EQ(*object.find("read_here")->as_string(), "reader") << name;
    } else {
      EXPECT_EQ(*object.find("format")->as_string(), "dxf") << name;
      EXPECT_EQ(*object.find("read_here")->as_string(), "engine") << name;
      EXPECT_EQ(*object.find("encoding")->as_string(),
                name.ends_with("_binary.dxf") ? "binary" : "text") << name;
    }
    ++seen;
  }
  ::closedir(dir);
  // A folder that opens but holds no samples fails here instead of passing with nothing checked.
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace kavrin_engine::tools
