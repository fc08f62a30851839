/*
 * Checks read_sections on containers that write_r2004 builds in memory, first sound and then
 * damaged in one way at a time. A case can alter the layout before the file is written, or the
 * finished bytes afterwards, and names the kind of failure it expects.
 */
#include "sections.hpp"

#include <gtest/gtest.h>

#include "container_cases.hpp"

namespace kavrin_dwg::r2004 {
namespace {

using kavrin_io_dwg::testing::NamedSection;
using kavrin_io_dwg::testing::put_le;
using kavrin_io_dwg::testing::R2004Layout;
using kavrin_io_dwg::testing::write_r2004;

R2004Layout drawing() {
  R2004Layout layout;
  layout.sections = testing::container_sections();
  return layout;
}

// Where the section map holds the field at `offset` of the objects' page `page`.
constexpr std::size_t page_field(std::size_t page, std::size_t offset) {
  // Skips the map's 20 leading bytes and one description of 96, so it holds only while the objects
  // come first in the map. The start of page 2 is at 20 + 96 + 32 + 8 = 156.
  return 20 + 96 + 16 * page + offset;
}

TEST(Sections, AreAssembledFromTheirPages) {
  const R2004Layout layout = drawing();
  const auto sections = read_sections(write_r2004(layout).bytes, 1 << 20);
  ASSERT_TRUE(sections.ok()) << sections.error().message;
  EXPECT_EQ(sections->objects, layout.sections[0].data);
  EXPECT_EQ(sections->header, "header variables");
  EXPECT_EQ(sections->classes, "classes");
  EXPECT_EQ(sections->handles, "handles");
  // The cap on the memory of the sections together.
  const auto capped = read_sections(write_r2004(layout).bytes, 100);
  ASSERT_FALSE(capped.ok());
  EXPECT_EQ(capped.error().kind, FailureKind::TooLarge);
}

TEST(Sections, DamageGivesADamagedAnswer) {
  // The inner lambda copies its captures because it runs after this call has returned, when the
  // writer applies it.
  const auto edit = [](std::size_t at, std::uint64_t value, int bytes) {
    return [=](std::string& map) {
      std::string field;
      put_le(field, value, bytes);
      map.replace(at, bytes, field);
    };
  };
  const struct {
    const char* what;
    std::function<void(R2004Layout&)> change;
    std::function<void(std::string&, const kavrin_io_dwg::testing::R2004File&)> damage;
    const char* message;
  } cases[] = {
      {"a page checksum wrong", nullptr,
       [](std::string& bytes, const auto& file) { bytes[file.named_pages.begin + 40] ^= 1; },
       "BadChecksum"},
      {"a page beyond its section's size",
       [&](R2004Layout& l) { l.edit_section_map = edit(page_field(2, 8), 0x100, 8); }, nullptr,
       "BadPage"},
      {"two pages overlapping",
       [&](R2004Layout& l) { l.edit_section_map = edit(page_field(2, 8), 0x40, 8); }, nullptr,
       "BadPage"},
      {"one page named twice in the section map",
       [&](R2004Layout& l) {
         // Gives the second page the number of the first; the other fields of its entry stay as
         // they were.
         l.edit_section_map = [&](std::string& map) {
           map.replace(page_field(1, 0), 4, map.substr(page_field(0, 0), 4));
         };
       },
       nullptr, "BadPage"},
      {"a section larger than its pages",
       [&](R2004Layout& l) { l.edit_section_map = edit(20, 0x40 * 3 + 1, 8); }, nullptr,
       "BadSection"},
      {"a data page past the file's end", nullptr,
       [](std::string& bytes, const auto& file) { bytes.resize(file.named_pages.end - 10); },
       "Truncated"},
      {"a section marked encrypted", [](R2004Layout& l) { l.sections[2].encrypted = 1; }, nullptr,
       "Encrypted"},
      {"a drawing whose data is encrypted", nullptr,
       [](std::string& bytes, const auto&) { bytes[0x18] = 1; }, "Encrypted"},
      {"a string-stream size pointing before the object",
       [](R2004Layout& l) {
         kavrin_io_dwg::testing::R2000Drawing d;
         d.entities.resize(1);
         d.entities[0].kind = kavrin_io_dwg::testing::DwgEntity::Kind::Text;
         d.entities[0].points = {{0, 0, 0}};
         d.entities[0].text = "A";
         // Far more than an object with a one-letter text can hold.
         d.entities[0].stated_strings_size = 0x7FFF;
         l = r2004_drawing(d, "AC1032");
       },
       nullptr, "Truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so no change carries over into the next.
    R2004Layout layout = drawing();
    if (c.change) c.change(layout);
    const auto file = write_r2004(layout);
    // The damage goes into a copy, while `file` still supplies the offsets that some cases aim at.
    std::string bytes = file.bytes;
    if (c.damage) c.damage(bytes, file);
    EXPECT_TRUE(testing::damaged_as(bytes, c.message));
  }
}

}  // namespace
}  // namespace kavrin_dwg::r2004
