/*
 * Writes a small 2007 container with the test writer, reads it back and compares the sections,
 * then damages one detail at a time and expects the matching failure. A layout can be changed
 * before it is coded, or the finished bytes can be changed afterwards. The first way reaches
 * checks that lie behind the checksums, and the second exercises the checksums themselves or a cut
 * file. Offsets into the maps rest on the objects being the first section and on their split into
 * pages of 0x40 bytes.
 */
#include "sections.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "container_cases.hpp"

namespace kavrin_dwg::r2007 {
namespace {

using kavrin_io_dwg::testing::put_le;
using kavrin_io_dwg::testing::R2007File;
using kavrin_io_dwg::testing::R2007Layout;
using kavrin_io_dwg::testing::write_r2007;

// Returns a fresh layout per call, so a change made for one case can't leak into the next.
R2007Layout drawing() {
  R2007Layout layout;
  layout.sections = testing::container_sections();
  return layout;
}

// Where the section map holds the field at `offset` of the objects' page `page`: after the
// description's eight numbers and the name "AcDb:AcDbObjects" in UTF-16 with its NUL.
constexpr std::size_t page_field(std::size_t page, std::size_t offset) {
  // For example, page_field(1, 16) is 64 + 34 + 56 + 16 = 170, the page number of the objects'
  // second page. The sum holds only while the objects' description comes first in the map.
  return 64 + 34 + 56 * page + offset;
}

// Captures by value, because the returned function runs after this call has ended. It puts eight
// bytes in place of eight, so nothing behind the field moves.
std::function<void(std::string&)> edit(std::size_t at, std::uint64_t value) {
  return [=](std::string& bytes) {
    std::string field;
    put_le(field, value, 8);
    bytes.replace(at, 8, field);
  };
}

TEST(Sections2007, AreAssembledFromTheirPages) {
  const R2007Layout layout = drawing();
  const auto sections = read_sections(write_r2007(layout).bytes, 1 << 20);
  ASSERT_TRUE(sections.ok()) << sections.error().message;
  EXPECT_EQ(sections->objects, layout.sections[0].data);
  EXPECT_EQ(sections->header, "header variables");
  EXPECT_EQ(sections->classes, "classes");
  EXPECT_EQ(sections->handles, "handles");
  // The four sections hold 150 + 16 + 7 + 7 = 180 bytes, so a cap of 100 must be refused.
  const auto capped = read_sections(write_r2007(layout).bytes, 100);
  ASSERT_FALSE(capped.ok());
  EXPECT_EQ(capped.error().kind, FailureKind::TooLarge);
}

TEST(Sections2007, DamageGivesADamagedAnswer) {
  // The numbers sit just past a limit: 0x41 is one more than a page of 0x40 bytes, 151 one more
  // than the objects' 150. A second page starting at 0x20 runs into the first, which ends at 0x40,
  // and a third starting at 0xA0 = 160 begins behind the section's end.
  const struct {
    const char* what;
    std::function<void(R2007Layout&)> change;
    std::function<void(std::string&, const R2007File&)> damage;
    const char* message;
  } cases[] = {
      {"one byte changed in a coded data page", nullptr,
       [](std::string& bytes, const R2007File& file) { bytes[file.data_pages.begin + 300] ^= 4; },
       "BadChecksum"},
      {"one byte changed in the coded file header", nullptr,
       [](std::string& bytes, const R2007File&) { bytes[0x80 + 100] ^= 1; }, "BadChecksum"},
      {"one byte changed in the coded page map", nullptr,
       [](std::string& bytes, const R2007File&) { bytes[0x480 + 1024 + 7] ^= 1; }, "BadChecksum"},
      {"an expanded size beyond the page",
       [](R2007Layout& l) { l.edit_section_map = edit(page_field(0, 24), 0x41); }, nullptr,
       "BadCompression"},
      {"a page named twice in the page map",
       [](R2007Layout& l) { l.edit_page_map = edit(16 * 3 + 8, 3); }, nullptr, "BadPage"},
      {"a page named twice in the section map",
       [](R2007Layout& l) { l.edit_section_map = edit(page_field(1, 16), 3); }, nullptr, "BadPage"},
      {"an RS block count that does not fit the page",
       [](R2007Layout& l) { l.edit_section_map = edit(page_field(0, 32), 0x2F0); }, nullptr,
       "BadPage"},
      {"two pages overlapping",
       [](R2007Layout& l) { l.edit_section_map = edit(page_field(1, 0), 0x20); }, nullptr,
       "BadPage"},
      {"a page beyond its section's size",
       [](R2007Layout& l) { l.edit_section_map = edit(page_field(2, 0), 0x80 + 0x20); }, nullptr,
       "BadPage"},
      {"more pages than the section map holds",
       [](R2007Layout& l) { l.edit_section_map = edit(56, 1000); }, nullptr, "Truncated"},
      {"a section larger than its pages",
       [](R2007Layout& l) { l.edit_section_map = edit(0, 151); }, nullptr, "BadSection"},
      {"a page map larger than the memory cap",
       [](R2007Layout& l) { l.edit_header = edit(0x58, std::uint64_t{1} << 40); }, nullptr,
       "TooLarge"},
      {"a page map repeated too often",
       [](R2007Layout& l) { l.edit_header = edit(0x18, 1000); }, nullptr, "BadSection"},
      {"a section map whose code does not fit its page",
       [](R2007Layout& l) { l.edit_header = edit(0xD8, 60); }, nullptr, "BadPage"},
      {"the file cut in a data page", nullptr,
       [](std::string& bytes, const R2007File& file) { bytes.resize(file.data_pages.begin + 100); },
       "Truncated"},
      {"a section marked encrypted", [](R2007Layout& l) { l.sections[2].encrypted = 1; }, nullptr,
       "Encrypted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    R2007Layout layout = drawing();
    // An empty std::function throws when called, so a case may leave out either step.
    if (c.change) c.change(layout);
    const R2007File file = write_r2007(layout);
    std::string bytes = file.bytes;
    if (c.damage) c.damage(bytes, file);
    EXPECT_TRUE(testing::damaged_as(bytes, c.message));
  }
}

}  // namespace
}  // namespace kavrin_dwg::r2007
