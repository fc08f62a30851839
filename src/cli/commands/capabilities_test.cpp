// The capabilities document as the program prints it.
#include <gtest/gtest.h>

#include "program_run.hpp"

namespace kavrin {
namespace {

using testing::Scratch;
using testing::contents;
using testing::put;
using testing::run;

// Spells out the expected text in full, so key order, indentation and the form of the numbers are
// checked along with the values. The three switches are what differs between the cases.
std::string document(bool dwg, bool pdf, bool scanned) {
  std::string text = "{\n  \"commands\": [\n";
  const char* names[] = {"compare", "inspect", "analyze", "index",     "search",
                         "report",  "capabilities", "serve", "save", "open",
                         "merge",   "facts",   "version", "duplicates", "convert"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    text += "    {\n      \"name\": \"" + std::string(names[i]) + "\"\n    }";
    // JSON allows no comma after the last entry, so the last of the names ends with a line break
    // alone.
    text += i + 1 < std::size(names) ? ",\n" : "\n";
  }
  auto flag = [](bool b) { return b ? "true" : "false"; };
  text += "  ],\n  \"engine_version\": \"0.1.0\",\n  \"formats\": {\n    \"dwg\": " +
          std::string(flag(dwg)) + ",\n    \"dxf\": true,\n    \"pdf\": " + flag(pdf) +
          ",\n    \"scanned_pdf\": " + flag(scanned) +
          ",\n    \"step\": true\n  },\n  \"limits\": {\n    \"file_bytes\": 67108864,\n"
          "    \"files_per_side\": 5000,\n    \"side_bytes\": 4294967296\n  },\n"
          "  \"locales\": [\n    \"en\",\n    \"de\",\n    \"fr\",\n    \"it\",\n    \"es\",\n"
          "    \"pl\"\n  ],\n  \"profiles\": [\n    \"flat\"\n  ],\n  \"report_formats\": [\n"
          "    \"json\",\n    \"pdf\",\n    \"pdf-letter\",\n    \"xlsx\",\n    \"csv\"\n  ]\n}\n";
  return text;
}

TEST(Capabilities, FollowTheReaderProgramsPresent) {
  Scratch scratch;
  // A copy of the program in a folder without the reader programs that the build puts beside it.
  const std::string alone = scratch / "kavrin";
  // Mode 0755 lets the copy be started as a program.
  put(alone, contents(KAVRIN_PROGRAM), 0755);
  // The environment of the run, then the answers expected for dwg, pdf and scanned_pdf. A folder
  // such as /tmp does not count as a reader program, while /bin/true does, though it can read no
  // drawing. In the last two cases the OCR program is there without a PDF reader, so scanned_pdf
  // stays false.
  struct Case {
    std::vector<std::string> env;
    bool dwg, pdf, scanned;
  } cases[] = {
      {{}, false, false, false},
      {{"KAVRIN_DWG_READER=/tmp"}, false, false, false},
      {{"KAVRIN_PDF_READER=/bin/true", "KAVRIN_OCR_READER=/bin/true"}, false, true, true},
      {{"KAVRIN_PDF_READER=/bin/true"}, false, true, false},
      {{"KAVRIN_OCR_READER=/bin/true"}, false, false, false},
      {{"KAVRIN_PDF_READER=/tmp", "KAVRIN_OCR_READER=/bin/true"}, false, false, false},
  };
  for (const Case& c : cases) {
    // The last argument starts the lone copy in place of the program in the build folder.
    const auto ran = run(scratch, {"capabilities", "--json"}, c.env, "", alone);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, document(c.dwg, c.pdf, c.scanned)) << ::testing::PrintToString(c.env);
  }
}

TEST(Capabilities, FindTheReaderProgramsOfTheBuild) {
  Scratch scratch;
  // An empty variable turns a reader off and does not fall back to the program beside kavrin.
  // Emptying KAVRIN_PDF_READER takes scanned_pdf down with it, although kavrin-ocr is still found;
  // emptying KAVRIN_OCR_READER leaves plain PDF on.
  struct Case {
    std::vector<std::string> env;
    bool dwg, pdf, scanned;
  } cases[] = {
      {{}, true, true, true},  // kavrin-dwg, kavrin-pdf and kavrin-ocr are built beside kavrin
      {{"KAVRIN_PDF_READER="}, true, false, false},
      {{"KAVRIN_OCR_READER="}, true, true, false},
      {{"KAVRIN_DWG_READER=/tmp"}, false, true, true},
  };
  for (const Case& c : cases) {
    const auto ran = run(scratch, {"capabilities", "--json"}, c.env);
    // The environment is printed on a mismatch because it is what tells the cases apart.
    EXPECT_EQ(ran.out, document(c.dwg, c.pdf, c.scanned)) << ::testing::PrintToString(c.env);
  }
}

}  // namespace
}  // namespace kavrin
