/*
 * Compares the verdict of check() on whole files held in memory with the one expected: Verified,
 * Damaged or NotVerifiable. The table tests take each row through the same steps: alter a default
 * layout, let the writer build the file, damage the finished bytes, check them. The last two tests
 * use sample drawings from a directory fixed at compile time and skip when one cannot be opened.
 * Verdicts must match exactly, so a bad file that is accepted and a good one that is refused both
 * fail.
 */
#include "kavrin_io_dwg/integrity.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "testing/dwg_writer.hpp"

namespace kavrin_io_dwg {
namespace {

using namespace std::string_literals;
using integrity::check;
using testing::R2000File;
using testing::R2000Layout;
using testing::R2004File;
using testing::R2004Layout;
using testing::SystemPage;

constexpr Integrity kVerified = Integrity::Verified;
constexpr Integrity kDamaged = Integrity::Damaged;
constexpr Integrity kNotVerifiable = Integrity::NotVerifiable;

// 0x5A is not zero, so the byte always changes, for example from 0x00 to 0x5A, and a second flip
// at the same place restores it. The index is not checked: `at` must lie below bytes.size().
void flip(std::string& bytes, std::size_t at) { bytes[at] = static_cast<char>(bytes[at] ^ 0x5A); }

// The release code decides before the content does. The first row puts an unlisted code on an
// intact 2004 body and the last a lower-case code on an intact R2000 body. Codes cut short and
// empty input are also not verifiable rather than damaged.
TEST(DwgIntegrity, UncheckedReleases) {
  const std::string r2004 = testing::write_r2004({}).bytes;
  const std::string cases[] = {
      "AC1021" + r2004.substr(6), "AC1021", "AC1009" + std::string(300, '\0'), "MC0.0.",
      "AC101", "", "ac1015" + testing::write_r2000({}).bytes.substr(6),
  };
  for (const std::string& bytes : cases)
    EXPECT_EQ(check(bytes), kNotVerifiable) << ::testing::PrintToString(bytes);
}

TEST(DwgIntegrity, Release2000Files) {
  // `layout` runs before the file is written and `damage` after it, so damaged bytes meet
  // checksums that were computed for the old ones.
  struct Case {
    const char* name;
    std::function<void(R2000Layout&)> layout;
    std::function<void(R2000File&)> damage;
    Integrity expected;
  };
  // The generic parameter lets one lambda fill both the layout and the damage column, whose
  // argument types differ.
  const auto none = [](auto&) {};
  // A complete record that serves as the body of another object. Its 3000 bytes with a two-byte
  // size and a two-byte CRC make 3004, and the outer record around it 3008.
  std::string inner = testing::object_record(std::string(3000, 'i'));
  // The 24-byte row sits on the limit, as release_2000 needs more than 24 bytes. The sentinel row
  // stays verified because the check steps over the 16 sentinel bytes without comparing them.
  const Case cases[] = {
      {"intact R2000", none, none, kVerified},
      {"intact R14", [](R2000Layout& s) { s.release = "AC1014"; }, none, kVerified},
      {"intact R13", [](R2000Layout& s) { s.release = "AC1012"; }, none, kVerified},
      {"three locators", [](R2000Layout& s) { s.locators = 3; }, none, kVerified},
      {"one map section", [](R2000Layout& s) { s.pairs_per_section = 100; }, none, kVerified},
      {"24 bytes", none, [](R2000File& f) { f.bytes.resize(24); }, kDamaged},
      {"locator count 2", [](R2000Layout& s) { s.locators = 2; }, none, kDamaged},
      {"locator count 7", [](R2000Layout& s) { s.locators = 7; }, none, kDamaged},
      {"locator byte", none, [](R2000File& f) { flip(f.bytes, 0x1A); }, kDamaged},
      {"sentinel byte", none, [](R2000File& f) { flip(f.bytes, f.header_sentinel.begin + 3); },
       kVerified},
      {"no final size-2 section", [](R2000Layout& s) { s.final_section = false; }, none, kDamaged},
      {"map ends before its record", [](R2000Layout& s) { s.map_slack = 4; }, none, kDamaged},
      {"first handle 0", [](R2000Layout& s) { s.listing = {{0, 0, 0}, {1}}; }, none, kDamaged},
      {"object not at a record", [](R2000Layout& s) { s.listing = {{0}, {1, 1}}; }, none,
       kDamaged},
      {"object byte", none, [](R2000File& f) { flip(f.bytes, f.objects.end - 5); }, kDamaged},
      {"truncated in the map", none, [](R2000File& f) { f.bytes.resize(f.bytes.size() - 20); },
       kDamaged},
      // Objects listed again, here with zero handle and location steps, are checked once.
      {"one large object listed 200000 times",
       [](R2000Layout& s) {
         // Computing the CRC of this 1 MiB object for each of the 200000 listings would mean
         // reading about 195 GiB, so the row also guards the running time.
         s.objects = {std::string(1 << 20, 'o')};
         s.listing.assign(200000, {0, 0, 0});
         // Only the first entry moves the handle, since a map whose first handle is 0 is refused,
         // as the row "first handle 0" shows.
         s.listing[0].handle_step = 1;
         s.pairs_per_section = 1000;
       },
       none, kVerified},
      // An object inside another: together they would cover more than the file.
      {"nested objects",
       [&](R2000Layout& s) {
         // The second listing points two bytes into the outer record, just past its size, where
         // the inner record starts. Both have a correct CRC, so it is the byte budget of
         // ObjectChecker that must refuse the 3008 and 3004 bytes together.
         s.objects = {inner};
         s.listing = {{0}, {0, 2}};
       },
       none, kDamaged},
      {"the inner object alone",
       [&](R2000Layout& s) {
         // The counterpart of the row above: listed alone, the inner record passes, which shows
         // that the nesting is refused and not the record.
         s.objects = {inner};
         s.listing = {{0, 2}};
       },
       none, kVerified},
  };
  for (const Case& c : cases) {
    R2000Layout layout;
    c.layout(layout);
    R2000File file = testing::write_r2000(layout);
    c.damage(file);
    EXPECT_EQ(check(file.bytes), c.expected) << c.name;
  }
}

// Each byte is flipped alone in a fresh copy. A CRC-16 detects every change confined to 16
// adjacent bits, so no position may slip through.
TEST(DwgIntegrity, EveryHeaderVariableByteCounts) {
  const R2000File file = testing::write_r2000({});
  for (std::size_t at = file.header_data.begin; at < file.header_data.end; ++at) {
    std::string bytes = file.bytes;
    flip(bytes, at);
    EXPECT_EQ(check(bytes), kDamaged) << at;
  }
}

TEST(DwgIntegrity, Release2004Files) {
  struct Case {
    const char* name;
    std::function<void(R2004Layout&)> layout;
    std::function<void(R2004File&)> damage;
    Integrity expected;
  };
  const auto none = [](auto&) {};
  // The inner lambda captures the page by value because it runs after this call has returned. The
  // page's values are the declared size, the compression type and the stored data.
  const auto section_map = [](SystemPage page) {
    return [page](R2004Layout& s) { s.section_map = page; };
  };
  // The literal is split because a hex escape takes in all hex digits that follow, and a, b, c and
  // d are such digits. The stream expands to four bytes, so the row that declares five is refused.
  const std::string abcd = "\x01" "abcd";
  // Several rows are pairs around a limit: a section map of 0x4000000 bytes passes and one byte
  // more fails, and a page slack of 0 passes and -1 fails. Literals with a zero byte carry the s
  // suffix, without which the string would end at that byte.
  const Case cases[] = {
      {"intact 2004", none, none, kVerified},
      {"intact 2010", [](R2004Layout& s) { s.release = "AC1024"; }, none, kVerified},
      {"intact 2013", [](R2004Layout& s) { s.release = "AC1027"; }, none, kVerified},
      {"intact 2018", [](R2004Layout& s) { s.release = "AC1032"; }, none, kVerified},
      {"stored system pages", [](R2004Layout& s) { s.compression = 1; }, none, kVerified},
      {"pages filling their entries", [](R2004Layout& s) { s.page_slack = 0; }, none, kVerified},
      {"235 bytes", none, [](R2004File& f) { f.bytes.resize(235); }, kDamaged},
      {"wrong magic", [](R2004Layout& s) { s.signature = "AcFssFcAJMC"; }, none, kDamaged},
      {"masked header byte", none, [](R2004File& f) { flip(f.bytes, f.header.begin + 0x5D); },
       kDamaged},
      {"section map of 0x4000000 bytes",
       section_map({0x4000000, 2, testing::repeat_stream(0x4000000)}), none, kVerified},
      {"section map of 0x4000001 bytes",
       section_map({0x4000001, 2, testing::repeat_stream(0x4000001)}), none, kDamaged},
      {"copy within the output", section_map({7, 2, abcd + "\x4C\x00\x11"s}), none, kVerified},
      {"copy before the start of the output", section_map({7, 2, abcd + "\x40\x01\x11"s}), none,
       kDamaged},
      {"compressed data without its end", section_map({4, 2, abcd}), none, kDamaged},
      {"one byte less than declared", section_map({5, 2, abcd + "\x11"}), none, kDamaged},
      {"stored sizes differ", section_map({5, 1, "abcd"}), none, kDamaged},
      {"unknown compression", section_map({4, 3, "abcd"}), none, kDamaged},
      {"section map not listed", [](R2004Layout& s) { s.section_map_listings = 0; }, none,
       kDamaged},
      {"section map listed twice", [](R2004Layout& s) { s.section_map_listings = 2; }, none,
       kDamaged},
      {"data page larger than its entry", [](R2004Layout& s) { s.page_slack = -1; }, none,
       kDamaged},
      {"data page header byte", none, [](R2004File& f) { flip(f.bytes, f.data_pages.begin + 5); },
       kDamaged},
      {"data page byte", none, [](R2004File& f) { flip(f.bytes, f.data_pages.begin + 40); },
       kDamaged},
      {"system page byte", none, [](R2004File& f) { flip(f.bytes, f.section_map.end - 2); },
       kDamaged},
      {"page map cut short", none, [](R2004File& f) { f.bytes.resize(f.page_map.end - 1); },
       kDamaged},
  };
  for (const Case& c : cases) {
    R2004Layout layout;
    c.layout(layout);
    R2004File file = testing::write_r2004(layout);
    c.damage(file);
    EXPECT_EQ(check(file.bytes), c.expected) << c.name;
  }
}

// ---- real drawings ----------------------------------------------------------------------

std::optional<std::string> sample(std::string_view release) {
  const std::filesystem::path path =
      std::filesystem::path(KAVRIN_CAD_SAMPLES) / ("sample_" + std::string(release) + ".dwg");
  // Binary mode keeps line-ending translation from changing bytes that the checksums cover.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DwgIntegrity, RealDrawings) {
  const std::pair<std::string_view, Integrity> cases[] = {
      {"AC1014", kVerified}, {"AC1015", kVerified}, {"AC1018", kVerified},
      {"AC1021", kNotVerifiable}, {"AC1024", kVerified}, {"AC1027", kVerified},
      {"AC1032", kVerified},
  };
  for (const auto& [release, expected] : cases) {
    const auto bytes = sample(release);
    // The skip leaves the whole test at the first sample that cannot be opened, so later rows are
    // not checked either.
    if (!bytes) GTEST_SKIP() << "no sample drawings at " << KAVRIN_CAD_SAMPLES;
    EXPECT_EQ(check(*bytes), expected) << release;
  }
}

// Byte ranges of the samples that a checksum covers: the locators, header variables, classes
// and the objects with their map; the masked header, data pages and both system pages.
TEST(DwgIntegrity, RealDrawingsDamagedByChangedBytes) {
  struct Range {
    // Half-open: `end` is the first offset past the range.
    std::size_t begin, end;
  };
  struct Case {
    std::string_view release;
    std::vector<Range> covered;
  };
  // The offsets belong to these very sample files and must be measured again if a sample is
  // replaced. Ranges stay in ascending order because the cut below uses the end of the last one.
  const Case cases[] = {
      {"AC1014", {{6, 0x48}, {0x3487, 0x3642}, {0x3662, 0x4482}, {0x4496, 0x140583}}},
      {"AC1015", {{6, 0x51}, {0x350B, 0x372A}, {0x374A, 0x44E4}, {0x44F8, 0x13CBCE}}},
      {"AC1018", {{0x80, 0xEC}, {0x100, 0x43BC}, {0x10B880, 0x10BBF1}, {0x10BC20, 0x10BD7E}}},
      {"AC1032", {{0x80, 0xEC}, {0x100, 0x251F}, {0x107CE0, 0x10807B}, {0x1080A0, 0x1081FB}}},
  };
  // Must be at least 2, since the spacing below divides by one less.
  constexpr std::size_t kFlipsPerRange = 12;
  for (const Case& c : cases) {
    const auto bytes = sample(c.release);
    if (!bytes) GTEST_SKIP() << "no sample drawings at " << KAVRIN_CAD_SAMPLES;
    for (const Range& range : c.covered) {
      for (std::size_t i = 0; i < kFlipsPerRange; ++i) {
        // Spreads the flips evenly and hits both ends. For {6, 0x48} the span is 65, so i = 0
        // gives 6, i = 1 gives 6 + 65 / 11 = 11, and i = 11 gives 71, the last byte.
        const std::size_t at =
            range.begin + (range.end - 1 - range.begin) * i / (kFlipsPerRange - 1);
        std::string damaged = *bytes;
        flip(damaged, at);
        EXPECT_EQ(check(damaged), kDamaged) << c.release << " at " << at;
      }
    }
    std::string cut = *bytes;
    // Drops the last covered byte and all that follows it.
    cut.resize(c.covered.back().end - 1);
    EXPECT_EQ(check(cut), kDamaged) << c.release << " cut short";
  }
}

}  // namespace
}  // namespace kavrin_io_dwg
