// Archives of our ZIP writer as unzip, zipinfo and Python's zipfile and zlib read them.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "consumer.hpp"
#include "kavrin_zip/writer.hpp"

namespace kavrin_zip {
namespace {

namespace consumer = testing::consumer;

// Builds the input for both tests: highly repetitive text, noise that barely compresses and an
// empty file. The fixed seed makes the noise the same on each run. EXPECT is used because ASSERT
// needs a void function, so a failure here yields an empty string and the caller carries on with
// it.
std::string sample_archive() {
  std::mt19937 random(9);
  std::string noise(100000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "  0\nLINE\n 10\n" + std::to_string(i % 977) + "\n";
  Writer writer;
  EXPECT_TRUE(writer.add("drawings/plate.dxf", text).ok());
  EXPECT_TRUE(writer.add("noise.bin", noise).ok());
  EXPECT_TRUE(writer.add("empty.txt", "").ok());
  auto archive = std::move(writer).finish();
  EXPECT_TRUE(archive.ok());
  return archive.ok() ? *archive : std::string();
}

TEST(ZipWriterConsumers, UnzipTestsAndZipinfoLists) {
  if (!consumer::have("unzip") || !consumer::have("zipinfo")) GTEST_SKIP() << "unzip is not installed";
  consumer::Scratch scratch;
  const std::string path = scratch.file("sample.zip", sample_archive());
  const auto tested = consumer::run("unzip -t " + path);
  EXPECT_EQ(tested.status, 0) << tested.output;
  EXPECT_NE(tested.output.find("No errors detected"), std::string::npos) << tested.output;
  const auto listed = consumer::run("zipinfo " + path);
  ASSERT_EQ(listed.status, 0) << listed.output;
  for (const char* name : {"drawings/plate.dxf", "noise.bin", "empty.txt"}) {
    const std::size_t at = listed.output.find(name);
    ASSERT_NE(at, std::string::npos) << listed.output;
    // When the name is on the first line, rfind gives npos and adding 1 wraps to 0, the start of
    // the output.
    const std::size_t line = listed.output.rfind('\n', at) + 1;
    // The row stops before the name, so the checks below can't match text inside it.
    const std::string row = listed.output.substr(line, at - line);
    // Searching backwards from position 0 can only match there, which makes this a starts-with
    // test.
    EXPECT_EQ(row.rfind("-rw-r--r--", 0), 0u) << row;
    for (const char* field : {" unx ", " defN ", " 80-Jan-01 00:00 "})
      EXPECT_NE(row.find(field), std::string::npos) << row;
  }
}

TEST(ZipWriterConsumers, PythonReadsEveryEntry) {
  if (!consumer::have(consumer::python)) GTEST_SKIP() << "python3 is not installed";
  consumer::Scratch scratch;
  const std::string path = scratch.file("sample.zip", sample_archive());
  // zipfile checks each CRC-32; zlib inflates the raw streams on its own.
  const std::string script = R"(
import sys, zipfile, zlib, struct
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
raw = open(sys.argv[1], 'rb').read()
for info in z.infolist():
    start = info.header_offset
    name_len, extra_len = struct.unpack('<HH', raw[start + 26:start + 30])
    body = raw[start + 30 + name_len + extra_len:start + 30 + name_len + extra_len + info.compress_size]
    assert zlib.decompress(body, -15) == z.read(info.filename), info.filename
    assert info.date_time == (1980, 1, 1, 0, 0, 0) and info.extra == b''
print(len(z.infolist()))
)";
  // The script skips the 30-byte local header plus name and extra field, so the first body starts
  // at 30 + 18 + 0 = 48. The -15 makes zlib expect raw deflate data without its own header.
  const auto outcome = consumer::run(consumer::python + " " + scratch.file("check.py", script) + " " + path);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  // The count shows that the loop covered three entries, since its assertions would also pass on
  // an empty list.
  EXPECT_EQ(outcome.output, "3\n");
}

}  // namespace
}  // namespace kavrin_zip
