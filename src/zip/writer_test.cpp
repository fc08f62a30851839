/*
 * Builds small archives in memory and checks them two ways: by reading them back through Archive,
 * and by comparing header bytes at fixed offsets. The first two tests share one three-entry
 * archive, rebuilt on each call, while the last fills a writer up to its entry limit.
 */
#include "kavrin_zip/writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kavrin_zip/archive.hpp"

namespace kavrin_zip {
namespace {

constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 40;

// Reads four bytes, lowest first, by starting at the highest: 50 4b 03 04 becomes 0x04034b50. The
// cast keeps bytes from 0x80 up from sign-extending, and at + 3 must lie within bytes.
std::uint32_t le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string three_entries() {
  Writer writer;
  EXPECT_TRUE(writer.add("b/second.xml", std::string(5000, 'x')).ok());
  EXPECT_TRUE(writer.add("a.txt", "").ok());
  EXPECT_TRUE(writer.add("stored.bin", "raw bytes", Method::Stored).ok());
  auto archive = std::move(writer).finish();
  EXPECT_TRUE(archive.ok());
  return archive.ok() ? *archive : std::string();
}

TEST(ZipWriter, OurReaderReadsTheEntriesInCallOrder) {
  const std::string bytes = three_entries();
  auto archive = Archive::open(bytes);
  ASSERT_TRUE(archive.ok());
  ASSERT_EQ(archive->size(), 3u);
  const std::string names[] = {"b/second.xml", "a.txt", "stored.bin"};
  const std::string contents[] = {std::string(5000, 'x'), "", "raw bytes"};
  // 8 is deflate and 0 is stored; the empty entry is deflated too, as that is the default.
  const std::uint16_t methods[] = {8, 8, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    const Entry& entry = archive->entry(i);
    EXPECT_EQ(entry.name, names[i]);
    EXPECT_EQ(entry.method, methods[i]);
    auto data = archive->read(i, kNoLimit);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(*data, contents[i]);
  }
  // A second build must match byte for byte, so output may not depend on the clock or other
  // changing state.
  EXPECT_EQ(three_entries(), bytes);
}

TEST(ZipWriter, FixedDateUnixPermissionsNoExtras) {
  const std::string bytes = three_entries();
  auto archive = Archive::open(bytes);
  ASSERT_TRUE(archive.ok());
  // Local header of the first entry: time 0, date 1980-01-01, no extra field.
  EXPECT_EQ(le32(bytes, 0), 0x04034b50u);
  // Time fills the low half and date the high half: 0x0021 is year 0 from 1980, month 1 << 5, day
  // 1.
  EXPECT_EQ(le32(bytes, 10), 0x00210000u);
  EXPECT_EQ(bytes.substr(28, 2), std::string(2, '\0'));
  // Central directory entry: made by Unix, mode 0644, no extra field or comment.
  const std::size_t central = bytes.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  EXPECT_EQ(static_cast<unsigned char>(bytes[central + 5]), 3u);
  EXPECT_EQ(le32(bytes, central + 38), 0100644u << 16);
  // One read covers two 16-bit lengths, extra field at 30 and comment at 32.
  EXPECT_EQ(le32(bytes, central + 30), 0u);
  // The end record has no comment.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));
}

TEST(ZipWriter, RefusesTheEntryPastTheCountLimit) {
  Writer writer;
  for (int i = 0; i < 65535; ++i) ASSERT_TRUE(writer.add("e", "").ok());
  // A refused add must leave the writer usable, as finish below still has to deliver the 65,535
  // accepted entries, all with the same name.
  auto refused = writer.add("one too many", "");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "ZIP archive of more than 65,535 entries");
  auto archive = std::move(writer).finish();
  ASSERT_TRUE(archive.ok());
  auto read = Archive::open(*archive);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->size(), 65535u);
}

}  // namespace
}  // namespace kavrin_zip
