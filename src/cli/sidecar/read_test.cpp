/*
 * Pins the time and size limits that each reader derives from its input size, then runs real
 * scripts through the readers. The bounds cases need no program, as they are pure arithmetic, with
 * overrides, rounding and the 64-bit edge covered. The later tests go through the whole exchange
 * with a child process, the last one up to a parsed document.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "kavrin_cli/sidecar.hpp"
#include "kavrin_sheets/answer.hpp"
#include "kavrin_sheets/testing/answers.hpp"
#include "scratch.hpp"

namespace kavrin::sidecar {
namespace {

constexpr std::uint64_t MIB = 1'048'576;

// The program stays unset, which is enough for bounds() but not for read().
dwg::Sidecar dwg_reader(std::optional<std::uint64_t> seconds) {
  dwg::Sidecar reader;
  reader.seconds = seconds;
  return reader;
}

TEST(Bounds, FollowEachReadersRule) {
  const pdf::Sidecar pdf{"", std::nullopt};
  // The largest n for which 64 × n + 16 MiB still fits in 64 bits. It is 2^58 - 2^18 - 1, giving
  // 2^64 - 64; one more byte would reach 2^64, so the limit stops at UINT64_MAX instead.
  const std::uint64_t dwg_last_exact = (UINT64_MAX - 16 * MIB) / 64;
  // Only whole MiB add time: 3.5 MiB counts as 3, so the DWG limit is 30 + 3 = 33 seconds. An
  // override replaces the time, even with zero, and leaves the size limit alone.
  const struct {
    const char* what;
    Bounds got;
    std::uint64_t seconds;
    std::uint64_t size;
  } cases[] = {
      {"DWG, empty", dwg_reader({}).bounds(0), 30, 16 * MIB},
      {"DWG, a byte short of 2 MiB", dwg_reader({}).bounds(2'097'151), 31,
       64 * 2'097'151 + 16 * MIB},
      {"DWG, 2 MiB", dwg_reader({}).bounds(2'097'152), 32, 64 * 2'097'152 + 16 * MIB},
      {"DWG, 3.5 MiB", dwg_reader({}).bounds(3'670'016), 33, 64 * 3'670'016 + 16 * MIB},
      {"DWG, overridden", dwg_reader(45).bounds(100 * MIB), 45, 6400 * MIB + 16 * MIB},
      {"DWG, overridden to zero", dwg_reader(0).bounds(100 * MIB), 0, 6400 * MIB + 16 * MIB},
      {"DWG, largest size that fits", dwg_reader({}).bounds(dwg_last_exact),
       30 + dwg_last_exact / MIB, 64 * dwg_last_exact + 16 * MIB},
      {"DWG, one past it", dwg_reader({}).bounds(dwg_last_exact + 1),
       30 + (dwg_last_exact + 1) / MIB, UINT64_MAX},
      {"PDF, 0.9 MiB", pdf.bounds(943'718), 60, 64 * 943'718 + 256 * MIB},
      {"PDF, 5 MiB", pdf.bounds(5'242'880), 70, 64 * 5'242'880 + 256 * MIB},
      {"PDF, overridden", pdf::Sidecar{"", 5}.bounds(5'242'880), 5, 64 * 5'242'880 + 256 * MIB},
      {"PDF, largest input", pdf.bounds(UINT64_MAX), 60 + 2 * (UINT64_MAX / MIB), UINT64_MAX},
      {"text recogniser", ocr::Sidecar{"", 30}.bounds(100 * MIB), 30, MIB},
      {"text recogniser, its seconds", ocr::Sidecar{"", UINT64_MAX}.bounds(0), UINT64_MAX, MIB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.time.seconds, c.seconds);
    EXPECT_EQ(c.got.time.nanoseconds, 0u);
    EXPECT_EQ(c.got.size, c.size);
  }
}

TEST(Read, EachReaderAsksItsProgram) {
  testing::Scratch folder;
  // The prefix shows that the answer came from the script, and the echoed rest that the input
  // reached it.
  const std::string program = folder.script("reader", "printf answer:; exec /bin/cat");
  dwg::Sidecar dwg;
  dwg.program = program;
  EXPECT_EQ(dwg.read("dwg"), "answer:dwg");
  pdf::Sidecar pdf{program, std::nullopt};
  EXPECT_EQ(pdf.read("pdf"), "answer:pdf");
  ocr::Sidecar ocr{program, 30};
  EXPECT_EQ(ocr.read("pgm"), "answer:pgm");
  EXPECT_EQ(ocr.read(std::string(MIB, 'x')), std::nullopt);  // 7 bytes over its 1 MiB
}

// The PDF reader program as the sheets' reader: its answer read into a document, a failure as no
// answer.
TEST(Read, PdfProgramAsTheSheetsReader) {
  testing::Scratch folder;
  kavrin_sheets::testing::PdfAnswer built;
  built.pages[0].texts = {kavrin_sheets::testing::text_at("A", 10, 10)};
  const std::string answer = folder.file("answer", built.bytes());
  // The script prints the prepared file and ignores its input, so the PDF bytes passed in do not
  // affect the answer.
  pdf::Sidecar good{folder.script("good", "exec /bin/cat " + answer), std::nullopt};
  auto document = kavrin_sheets::read(good, kavrin_sheets::testing::kPdf);
  ASSERT_TRUE(document.ok());
  ASSERT_EQ(document->pages.size(), 1u);
  EXPECT_EQ(document->pages[0].texts[0].text, "A");
  // The same complete bytes are printed here, so only the exit status of 1 turns them into no
  // answer.
  pdf::Sidecar failing{folder.script("failing", "/bin/cat " + answer + "; exit 1"), std::nullopt};
  auto none = kavrin_sheets::read(failing, kavrin_sheets::testing::kPdf);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), kavrin_sheets::PdfError::NoAnswer);
}

}  // namespace
}  // namespace kavrin::sidecar
