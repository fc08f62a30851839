/*
 * Pins down which names and sizes a package takes, what it sets aside and when it calls itself
 * incomplete. Archives are built in memory with ZipBuilder, whose extra calls make entries that
 * misstate their size, checksum or place. The same rules are tried through from_zip and through
 * add, mostly as tables of cases that compare files, names set aside and the incomplete mark
 * together. The last tests cover the content id, which must depend on the kept files alone.
 */
#include "kavrin_engine/package/package.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kavrin_model/ids.hpp"
#include "zip_builder.hpp"

namespace kavrin_engine::package {
namespace {

using kavrin_zip::testing::ZipBuilder;
using Files = std::map<std::string, std::string, std::less<>>;
using Names = std::vector<std::string>;

// A const object without an initializer compiles because Limits brings its own default values.
const Limits kDefault;

// The names are string views, so a case can pass one with a NUL inside by giving its length.
std::string zip(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  ZipBuilder builder;
  for (const auto& [name, data] : entries) builder.add(name, data);
  return builder.build();
}

// For entries that need more than a name and data, such as a false declared size.
std::string zip_with(const std::function<void(ZipBuilder&)>& fill) {
  ZipBuilder builder;
  fill(builder);
  return builder.build();
}

TEST(PackageSafeName, Rule) {
  // The UTF-8 letter and "..a/b.." guard against a rule that is too strict: bytes above 0x7f are
  // fine, and dots are refused just where they make up a whole segment. The name with the NUL
  // carries its length, as a plain literal would end at "a".
  const std::pair<std::string_view, bool> cases[] = {
      {"a.dxf", true},
      {"drawings/part1.dxf", true},
      {"A/b c/\xc3\xbc.dxf", true},
      {"..a/b..", true},
      {"", false},
      {"/x.dxf", false},
      {"a/", false},
      {"a//b.dxf", false},
      {"../x.dxf", false},
      {"a/../x.dxf", false},
      {"C:x.dxf", false},
      {"a.dxf:stream", false},
      // Mended: "." segments made ./a.dxf a second file beside a.dxf, and control characters
      // (NUL and line feed above all) made the package's content id ambiguous.
      {"./x.dxf", false},
      {"a/./x.dxf", false},
      {"a/.", false},
      {std::string_view("a\0b.dxf", 7), false},
      {"a\nb.dxf", false},
      {"a\tb.dxf", false},
      {"a\037b.dxf", false},
      {"a\177b.dxf", false},
      {"a\302\205b.dxf", false},  // U+0085, a C1 control
      {"a\302\240b.dxf", true},   // U+00A0 is not one
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(safe_name(name), safe) << name;
}

// Each case reads a whole archive and states the complete outcome, so a file that ends up in the
// wrong list fails as well as one that is lost.
TEST(PackageFromZip, EdgeCases) {
  struct Case {
    const char* title;
    std::string archive;
    Limits limits;
    Files files;
    // In the order from_zip leaves them: sorted, with repeats of a refused name kept.
    Names set_aside;
    // Set when entries may be lacking without a name to show for it: the archive or an entry did
    // not open, or the file count or side total stopped the reading.
    bool incomplete;
  };
  const std::string ten = "0123456789";
  const std::string eleven = "0123456789A";
  // The first two archives do not open and are incomplete, while a bare end record is a valid
  // archive with no entries. Among the collisions, a\b.dxf becomes a/b.dxf and removes the first
  // file, and the third entry then meets the name already set aside, so no file is left.
  const Case cases[] = {
      {"empty bytes", "", kDefault, {}, {}, true},
      {"not an archive", "just some text", kDefault, {}, {}, true},
      {"only the end record", ZipBuilder().build(), kDefault, {}, {}, false},
      {"folders skipped, backslashes turned",
       zip({{"drawings/", ""}, {"drawings\\", ""}, {"drawings\\part1.dxf", "p1"}}),
       kDefault,
       {{"drawings/part1.dxf", "p1"}},
       {},
       false},
      {"unsafe names",
       zip({{"../x.dxf", "1"},
            {"/x.dxf", "2"},
            {"C:x.dxf", "3"},
            {"a//b.dxf", "4"},
            {"", "5"},
            {"x.dxf", "6"}}),
       kDefault,
       {{"x.dxf", "6"}},
       {"", "../x.dxf", "/x.dxf", "C:x.dxf", "a//b.dxf"},
       false},
      {"dot segments and control characters",
       zip({{"./x.dxf", "1"},
            {std::string_view("n\0ul.dxf", 8), "2"},
            {"l\nf.dxf", "3"},
            {"x.dxf", "4"}}),
       kDefault,
       {{"x.dxf", "4"}},
       {"./x.dxf", "l\nf.dxf", std::string("n\0ul.dxf", 8)},
       false},
      {"a/b.dxf beside a\\b.dxf, and a third",
       zip({{"a/b.dxf", "1"}, {"a\\b.dxf", "2"}, {"a/b.dxf", "3"}}),
       kDefault,
       {},
       {"a/b.dxf"},
       false},
      {"names compared exactly",
       zip({{"A.dxf", "1"}, {"a.dxf", "2"}}),
       kDefault,
       {{"A.dxf", "1"}, {"a.dxf", "2"}},
       {},
       false},
      {"code page 437 name",
       zip({{"\x81.dxf", "1"}}),
       kDefault,
       {{"\xc3\xbc.dxf", "1"}},
       {},
       false},
      {"UTF-8 flag not consulted",
       zip_with([](ZipBuilder& z) {
         // The flag claims UTF-8, but the byte 0x81 alone is not valid UTF-8 and is read as code
         // page 437, giving the letter ü.
         z.add("\x81.dxf", "1").utf8_flag();
         // The reverse: no flag is set, yet the bytes are valid UTF-8 and are kept as they are.
         z.add("\xc3\xa9.dxf", "2");
       }),
       kDefault,
       {{"\xc3\xa9.dxf", "2"}, {"\xc3\xbc.dxf", "1"}},
       {},
       false},
      {"file limit 10",
       zip_with([&](ZipBuilder& z) {
         // Exactly the limit of 10 bytes, so it is kept; the next entry has one byte more.
         z.add("ten", ten);
         z.add("eleven", eleven);
         // Declares 5 bytes and so passes the check on the declared size; its 11 bytes have to be
         // caught while the data is read. The entry after it tries the same without compression.
         z.add("liar", eleven).declare_size(5);
         z.add_stored("stored liar", eleven).declare_size(5);
       }),
       {5000, 10, kDefault.side_bytes},
       {{"ten", ten}},
       {"eleven", "liar", "stored liar"},
       false},
      {"file limit of 2 with three good entries",
       zip({{"a", "1"}, {"b", "2"}, {"c", "3"}}),
       {2, 10, 100},
       {{"a", "1"}, {"b", "2"}},
       {},
       true},
      {"names set aside count towards the file limit",
       zip({{"../a", "1"}, {"b", "2"}, {"c", "3"}}),
       {2, 10, 100},
       {{"b", "2"}},
       {"../a"},
       true},
      {"the third entry passes the side limit",
       zip({{"a", "1234"}, {"b", "5678"}, {"c", "90ab"}}),
       {5000, 10, 10},
       {{"a", "1234"}, {"b", "5678"}},
       {},
       true},
      {"a total of exactly the side limit",
       zip({{"a", "12345"}, {"b", "67890"}}),
       {5000, 10, 10},
       {{"a", "12345"}, {"b", "67890"}},
       {},
       false},
      {"an oversized second a.dxf keeps the first",
       zip_with([&](ZipBuilder& z) {
         z.add("a.dxf", "1");
         // Declared at 11 bytes over a limit of 10, it is set aside before names are compared. The
         // first a.dxf therefore stays, and the name stands in both lists.
         z.add("a.dxf", "2").declare_size(11);
       }),
       {5000, 10, 100},
       {{"a.dxf", "1"}},
       {"a.dxf"},
       false},
      {"a name refused twice stands twice",
       zip({{"../x", "1"}, {"../x", "2"}}),
       kDefault,
       {},
       {"../x", "../x"},
       false},
      {"a collision after a refusal",
       zip({{"../x", "1"}, {"y", "2"}, {"y", "3"}}),
       kDefault,
       {},
       {"../x", "y"},
       false},
      {"entries that do not open",
       zip_with([](ZipBuilder& z) {
         // These three fail on opening: they leave no name set aside, but make the package
         // incomplete. The good entry after them shows that the reading goes on.
         z.add("secret.dxf", "1").encrypted();
         z.add("bzip2.dxf", "2").method_code(12);
         z.add("nowhere.dxf", "3").declare_offset(1);
         z.add("good.dxf", "4");
       }),
       kDefault,
       {{"good.dxf", "4"}},
       {},
       true},
      {"entries whose data fails",
       zip_with([](ZipBuilder& z) {
         // These open and fail later, on checksum or data, so their names are set aside and the
         // package is not incomplete.
         z.add("crc.dxf", "1").declare_crc(0);
         z.add("damaged.dxf", "2").raw_body("\x07");
         z.add("good.dxf", "4");
       }),
       kDefault,
       {{"good.dxf", "4"}},
       {"crc.dxf", "damaged.dxf"},
       false},
      {"ZIP64",
       zip_with([](ZipBuilder& z) {
         // Both the entry and the end of the archive use the ZIP64 records, with a file small
         // enough to check by eye.
         z.add("a.dxf", "123").use_zip64();
         z.zip64_end();
       }),
       kDefault,
       {{"a.dxf", "123"}},
       {},
       false},
  };
  for (const Case& c : cases) {
    const Package package = Package::from_zip(c.archive, c.limits);
    EXPECT_EQ(package.files(), c.files) << c.title;
    EXPECT_EQ(package.set_aside(), c.set_aside) << c.title;
    EXPECT_EQ(package.incomplete(), c.incomplete) << c.title;
  }
}

TEST(PackageAdd, Rules) {
  // One call of add and the answer expected from it.
  struct Step {
    std::string name;
    std::string bytes;
    bool taken;
  };
  struct Case {
    const char* title;
    Limits limits;
    std::vector<Step> steps;
    Files files;
    Names set_aside;
    bool incomplete;
  };
  // Within a case the steps build on one another. In "sizes" the first file holds 4 of 6 bytes, so
  // 3 more fail and 2 more fit. In the second case the second "x" removes the first and the third
  // meets the name set aside. In the last, "../a" uses up one of two places, which leaves none for
  // "c".
  const Case cases[] = {
      {"sizes",
       {5000, 4, 6},
       {{"a\\b.dxf", "1234", true},
        {"big", "12345", false},      // over file_bytes: set aside
        {"a/b.dxf", "12345", false},  // oversized: the file held stays
        {"c", "123", false},          // over side_bytes: incomplete
        {"d", "12", true}},           // exactly side_bytes
       {{"a/b.dxf", "1234"}, {"d", "12"}},
       {"a/b.dxf", "big"},
       true},
      {"a name twice, then a third time",
       kDefault,
       {{"x", "1", true}, {"x", "2", false}, {"x", "3", false}},
       {},
       {"x"},
       false},
      {"names set aside count towards the file limit",
       {2, 10, 100},
       {{"../a", "1", false}, {"b", "2", true}, {"c", "3", false}},
       {{"b", "2"}},
       {"../a"},
       true},
  };
  for (const Case& c : cases) {
    // A fresh package per case, as held bytes, names and marks carry over from step to step.
    Package package;
    for (const Step& step : c.steps)
      EXPECT_EQ(package.add(step.name, step.bytes, c.limits), step.taken)
          << c.title << " " << step.name;
    EXPECT_EQ(package.files(), c.files) << c.title;
    EXPECT_EQ(package.set_aside(), c.set_aside) << c.title;
    EXPECT_EQ(package.incomplete(), c.incomplete) << c.title;
  }
}

// Asking about a held name changes the package, so the order of the calls is part of the test.
TEST(PackageCollides, SetsTheNameAsideOnce) {
  Package package;
  ASSERT_TRUE(package.add("a", "1", kDefault));
  EXPECT_FALSE(package.collides("b"));
  EXPECT_TRUE(package.collides("a"));
  // The file is gone by now; the answer comes from the names set aside.
  EXPECT_TRUE(package.collides("a"));
  package.set_aside("0");
  package.set_aside("a");
  EXPECT_TRUE(package.files().empty());
  // "0" was added after "a" yet comes first, and the second "a" left no duplicate: the list stays
  // sorted and unique.
  EXPECT_EQ(package.set_aside(), (Names{"0", "a"}));
}

TEST(PackageContentId, Fingerprint) {
  EXPECT_EQ(Package().content_id().text(), "c_4oymiquy7qobjgx36tejs35zeq");

  Package one;
  ASSERT_TRUE(one.add("a.dxf", "abc", kDefault));
  // Spells out the listing by hand. The length is given because of the NUL inside: 5 for the name,
  // 1 for the NUL, 28 for the id and 1 for the line feed make 35.
  EXPECT_EQ(one.content_id().text(), kavrin_model::ids::content_id(
                                         std::string("a.dxf\0c_xj4bnp4pahh6uqkbidpf3lrceo\n", 35)));

  // From an archive, with names set aside and the incomplete mark: the same fingerprint.
  const Package zipped = Package::from_zip(zip({{"a.dxf", "abc"}, {"../b", "x"}}), {1, 10, 10});
  // With a limit of one file, a.dxf fills the package and the reading stops at the second entry,
  // which sets the incomplete mark.
  ASSERT_EQ(zipped.files(), one.files());
  ASSERT_TRUE(zipped.incomplete());
  EXPECT_EQ(zipped.content_id(), one.content_id());

  // Changing just the name, or just one byte of the contents, must each give another id.
  Package renamed;
  ASSERT_TRUE(renamed.add("b.dxf", "abc", kDefault));
  Package changed;
  ASSERT_TRUE(changed.add("a.dxf", "abd", kDefault));
  EXPECT_NE(renamed.content_id(), one.content_id());
  EXPECT_NE(changed.content_id(), one.content_id());
}

TEST(PackageContentId, NoNameCanForgeAnotherListing) {
  // Two files, a → x and b → y, list as "a\0<id of x>\nb\0<id of y>\n"; a single file named
  // "a\0<id of x>\nb" holding y would list the same bytes. Such a name is unsafe now.
  Package two;
  ASSERT_TRUE(two.add("a", "x", kDefault));
  ASSERT_TRUE(two.add("b", "y", kDefault));
  Package forged;
  // The length 2 keeps the NUL in the string; without it the name would begin with "a" alone.
  std::string name("a\0", 2);
  name += kavrin_model::ids::content_id("x") + "\nb";
  // The NUL alone is enough for safe_name to refuse the name, so forged holds no file and its
  // listing cannot equal that of the two files.
  EXPECT_FALSE(forged.add(name, "y", kDefault));
  EXPECT_NE(forged.content_id(), two.content_id());
}

}  // namespace
}  // namespace kavrin_engine::package
