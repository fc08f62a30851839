// The facts and inspect commands end to end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "dxf_plate.hpp"
#include "kavrin_model/json/codec.hpp"
#include "program_run.hpp"

namespace kavrin {
namespace {

using kavrin_inspect::testing::plate;
using testing::contents;
using testing::run;
using testing::Scratch;
namespace json = kavrin_model::json;

// Gives the whole text when there is no newline in it.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Each case must end with status 3, exactly this first line on standard error, and nothing on
// standard output.
TEST(FactsCommand, Complaints) {
  Scratch scratch;
  const std::string dxf = scratch.file("part.dxf", plate(10, 10).dxf());
  const std::string pdf = scratch.file("sheet.pdf", "%PDF-1.7\n");
  // A LINE whose start coordinate, group 10, is "x" instead of a number, so the drawing cannot be
  // read.
  const std::string broken = scratch.file("broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n");
  const std::string huge = scratch / "huge.dxf";
  const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
  // Sets the length without writing data: 64 x 1048576 + 1 = 67108865 bytes, one more than 64 MiB.
  ASSERT_EQ(::ftruncate(fd, (off_t{64} << 20) + 1), 0);
  ::close(fd);
  // The plate itself is good; the colon in the file's name is what gets it refused.
  const std::string bad_name = scratch.file("a:b.dxf", plate(10, 10).dxf());
  // The unit "yard" appears with a good and with a broken drawing. The broken one must be reported
  // as unreadable, so the drawing's own failure comes before the bad unit.
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the first line of standard error
  } cases[] = {
      {{"facts", pdf}, "kavrin: " + pdf + ": not a DXF drawing this program reads"},
      {{"facts", dxf, "--unit", "yard"}, "kavrin: the unit is mm, inch, cm, m or ft; a layer is cut, etch or ignore"},
      {{"facts", broken, "--unit", "yard"}, "kavrin: " + broken + ": not a DXF drawing this program reads"},
      {{"facts", dxf, "--layer", "X"}, "kavrin: --layer needs NAME=PROCESS"},
      {{"facts", dxf, "--layer"}, "kavrin: --layer needs NAME=PROCESS"},
      {{"facts", huge}, "kavrin: " + huge + ": larger than a delivery may be"},
      {{"facts", bad_name}, "kavrin: " + bad_name + ": this file name cannot be used as a part name"},
      {{"facts"}, "usage: kavrin compare <A.zip|folder> <B.zip|folder> [--out FILE] [--normalized FILE] "
                  "[--decisions FILE] [--tables FILE]"},
      {{"inspect"}, "kavrin: inspect needs one file"},
      {{"inspect", dxf, dxf}, "kavrin: inspect needs one file"},
      {{"inspect", dxf, "--unit", "yard"}, "kavrin: the unit is mm, inch, cm, m or ft; a layer is cut, etch or ignore"},
  };
  for (const Case& c : cases) {
    const auto ran = run(scratch, c.args);
    EXPECT_EQ(ran.status, 3) << c.message;
    EXPECT_EQ(first_line(ran.err), c.message);
    EXPECT_EQ(ran.out, "");
  }
  // The size limit that stops facts does not stop version, which succeeds on the same file.
  EXPECT_EQ(run(scratch, {"version", huge}).status, 0);
}

// Checks how repeated options and odd layer names are settled, then the documents of inspect for a
// PDF and for a DXF.
TEST(FactsCommand, DocumentsOfFactsAndInspect) {
  Scratch scratch;
  // The extra line lies on a layer whose name contains an equals sign, and the file sits in a
  // subfolder to show that only its last component is reported.
  const std::string dxf = scratch.file("dir/part.dxf", plate(10, 10).line({0, 0}, {5, 5}, "A=B").dxf());
  // "A=B=cut" must split at its last equals sign. CUT and --unit are given twice and the later
  // value must win. --paper is accepted although facts makes no use of it.
  auto ran = run(scratch, {"facts", dxf, "--layer", "A=B=cut", "--layer", "CUT=etch", "--layer",
                           "CUT=cut", "--unit", "ft", "--unit", "mm", "--paper", "a4"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out.back(), '\n');
  auto document = json::parse(ran.out);
  ASSERT_TRUE(document.ok());
  const json::Object& facts = *document->as_object();
  EXPECT_EQ(*facts.find("unit")->as_object()->find("used")->as_string(), "mm");
  // Only the two layers named in the options are checked; others may have any process.
  for (const json::Value& layer : *facts.find("layers")->as_array()) {
    const auto& l = *layer.as_object();
    if (*l.find("name")->as_string() == "A=B" || *l.find("name")->as_string() == "CUT") {
      EXPECT_EQ(*l.find("process")->as_string(), "cut");
    }
  }

  const std::string pdf = scratch.file("sheet.pdf", "%PDF-1.7\n");
  const std::string out = scratch / "inspect.json";
  // The bad unit goes unnoticed because a PDF is not read as a drawing.
  ran = run(scratch, {"inspect", pdf, "--unit", "yard", "--out", out});
  ASSERT_EQ(ran.status, 0) << ran.err;
  // The whole file is compared, so the order of keys, the indentation and the absence of a final
  // newline are all fixed here.
  EXPECT_EQ(contents(out),
            "{\n  \"drawing\": null,\n  \"file\": \"sheet.pdf\",\n  \"format\": {\n    \"code\": "
            "\"1.7\",\n    \"format\": \"pdf\",\n    \"read_here\": \"reader\",\n    \"release\": "
            "\"PDF 1.7\"\n  }\n}");
  ran = run(scratch, {"inspect", dxf});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(ran.out.starts_with("{\n  \"drawing\": {\n    \"contours\": ")) << ran.out;
  EXPECT_NE(ran.out.find("\n  \"file\": \"part.dxf\",\n"), std::string::npos);
}

}  // namespace
}  // namespace kavrin
