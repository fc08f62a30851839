/*
 * Tests writing and reading of project files, both as a round trip and against archives built by
 * hand. The helpers build a sample project, pack a JSON text with chosen members, and reduce a
 * read to one string, so that tables of cases can pair a file with its expected message. The tests
 * cover the exact record bytes, refused records and members, empty deliveries, and limits that
 * must hold alike for writer and reader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kavrin_library/project_file.hpp"
#include "kavrin_zip/archive.hpp"
#include "test_support.hpp"
#include "zip_builder.hpp"

namespace kavrin_library::project {
namespace {

using namespace testing;
using kavrin_zip::testing::ZipBuilder;

// A null `a` makes a project without that side, written as "a":null; `b` is required.
Project sample(const Package* a, const Package& b) {
  return Project::create(a, b, version("r1", "t1"), std::nullopt, "t0");
}

std::vector<std::string> member_names(std::string_view file) {
  std::vector<std::string> out;
  const auto archive = kavrin_zip::Archive::open(file);
  for (const auto& entry : archive.value().entries()) out.push_back(entry.name);
  return out;
}

// Gives "read" on success, so one table can hold accepted and refused files side by side.
std::string message_of(std::string_view file, const Limits& limits = {}) {
  const auto opened = read(file, limits);
  return opened.ok() ? "read" : opened.error().message();
}

TEST(ProjectFile, WritesTheFixedRecordsAndReadsBack) {
  const Package a = package_of({{"p1.dxf", "one"}, {"empty.dxf", ""}});
  const Package b = package_of({{"Z.dxf", "zz"}, {"a.dxf", "aa"}});
  const Project project = sample(&a, b);
  const Deliveries both{&a, b};
  const auto file = write(project, &both);
  ASSERT_TRUE(file.ok()) << file.error().message();
  // A second write must give the same bytes, so nothing that varies between calls may enter the
  // file.
  EXPECT_EQ(write(project, &both).value(), file.value());
  // Members follow project.json in byte order within each side, not in the order given: empty.dxf
  // comes before p1.dxf, and Z.dxf before a.dxf because capitals sort first.
  EXPECT_EQ(member_names(file.value()),
            (std::vector<std::string>{"project.json", "a/empty.dxf", "a/p1.dxf", "b/Z.dxf",
                                      "b/a.dxf"}));
  const std::string& bytes = file.value();
  // The length is passed because the text holds zero bytes, at which a plain literal would end.
  // The fields are little-endian, so flag 0x0800 appears as \0\x08 and date 0x0021 as \x21\0.
  EXPECT_EQ(bytes.substr(0, 14), std::string("PK\3\4\x14\0\0\x08\x08\0\0\0\x21\0", 14));
  const std::size_t central = bytes.find("PK\1\2");
  EXPECT_EQ(bytes.substr(central, 16), std::string("PK\1\2\x14\0\x14\0\0\x08\x08\0\0\0\x21\0", 16));
  // The end record takes the last 22 bytes, which holds as long as no archive comment follows it.
  // Its two counts of 5 are project.json and the four delivery files.
  EXPECT_EQ(bytes.substr(bytes.size() - 22, 12), std::string("PK\5\6\0\0\0\0\5\0\5\0", 12));
  const auto archive = kavrin_zip::Archive::open(bytes);
  EXPECT_EQ(archive.value().entry(1).method, 8);  // an empty file is deflated too
  EXPECT_EQ(archive.value().read(0, 1 << 20).value(), json::to_text(project));

  const auto opened = read(bytes);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  EXPECT_EQ(opened.value().project, project);
  EXPECT_EQ(opened.value().a, a);
  EXPECT_EQ(opened.value().b, b);

  const auto bare = write(project, nullptr);
  EXPECT_EQ(member_names(bare.value()), (std::vector<std::string>{"project.json"}));
  // The record still names b, yet without members there is no delivery to return.
  EXPECT_FALSE(read(bare.value()).value().b.has_value());

  const Project one_sided = sample(nullptr, b);
  const Deliveries only_b{nullptr, b};
  const auto without_a = write(one_sided, &only_b);
  EXPECT_NE(json::to_text(one_sided).find(R"("a":null)"), std::string::npos);
  // project.json and the two files of b.
  EXPECT_EQ(member_names(without_a.value()).size(), 3u);
  EXPECT_FALSE(read(without_a.value()).value().a.has_value());
}

TEST(ProjectFile, TheJobIsWrittenOnlyWhenPresent) {
  Project project = sample(nullptr, Package{});
  EXPECT_EQ(json::to_text(project).find("job"), std::string::npos);
  project.job = Job{"j1", "note"};
  const std::string text = json::to_text(project);
  // Pins the place of the job as well as its content: right after "current", as the last field.
  EXPECT_NE(text.find(R"("current":0,"job":{"id":"j1","note":"note"}})"), std::string::npos);
  EXPECT_EQ(read(write(project, nullptr).value()).value().project.job, project.job);
}

// An archive holding `json` as project.json and the given delivery members.
std::string archive_of(std::string_view json,
                       std::vector<std::pair<std::string, std::string>> members = {}) {
  ZipBuilder zip;
  zip.add("project.json", json);
  for (const auto& [name, data] : members) zip.add(name, data);
  return zip.build();
}

// Replaces the first occurrence. A missing pattern fails the test, since the unchanged text would
// otherwise let a case check something other than it claims.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << from << " is not in " << text;
  else text.replace(at, from.size(), to);
  return text;
}

// Starts from a valid record and spoils one thing per case, so each message can be traced to a
// single change.
TEST(ProjectFile, RefusesWhatIsNotAProjectOfThisVersion) {
  const Package b = package_of({{"p1.dxf", "one"}});
  const std::string good = json::to_text(sample(nullptr, b));
  const std::string version = R"("format_version":1)";
  struct Case {
    std::string file;
    std::string message;
  };
  const std::string not_project = "not a project file";
  const std::string bad_version = "damaged project file: format version";
  // The order of the checks shows in the messages: what fails before the format name is matched is
  // no project, a bad or absent version is damage, and field errors come last. The version
  // 9999999999 case also carries an unknown field, which must not hide the "newer" message.
  // Leaving out "reference" or "a" is accepted, as if they were null, but "saved_utc" is required.
  const Case cases[] = {
      {"PK not a zip", not_project},
      {ZipBuilder().build(), not_project},
      {archive_of("\xff"), not_project},
      {archive_of("{"), not_project},
      {archive_of("[]"), not_project},
      {archive_of(replaced(good, "kavrin.project", "kavrin.project ")), not_project},
      {archive_of(replaced(good, version, R"("format_version":2)")),
       "project format version 2 is newer than this program reads (1)"},
      {archive_of(replaced(good, version, R"("format_version":9999999999,"x":1)")),
       "project format version 4294967295 is newer than this program reads (1)"},
      {archive_of(replaced(good, version, R"("format_version":0)")), bad_version},
      {archive_of(replaced(good, version, R"("format_version":-1)")), bad_version},
      {archive_of(replaced(good, version, R"("format_version":1.5)")), bad_version},
      {archive_of(replaced(good, version, R"("format_version":1.0)")), bad_version},
      {archive_of(replaced(good, version, R"("format_version":"1")")), bad_version},
      {archive_of(replaced(good, version + ",", "")), bad_version},
      {archive_of(replaced(good, R"("current":0)", R"("current":1)")),
       "damaged project file: no calculation"},
      {archive_of(replaced(good, R"("review":[])",
                           R"("review":[{"id":"1","x":0}])")),
       "damaged project file: unknown field `x`, expected one of `id`, `match_id`, `change_id`, "
       "`report_version`, `action`, `note`, `reviewer`, `at_utc`, `after` at line 1 column "},
      {archive_of(replaced(good, R"("schema_version":1)", R"("schema_version":1,"x":1)")),
       "damaged project file: unknown field `x`"},
      {archive_of(replaced(good, R"("reference":null,)", "")), "read"},
      {archive_of(replaced(good, R"("a":null,)", "")), "read"},
      {archive_of(replaced(good, R"("saved_utc":"t0",)", "")),
       "damaged project file: missing field `saved_utc`"},
  };
  for (const Case& c : cases) {
    // Compares only as much as the expected message holds, so a parser message may go on with a
    // column number that the table leaves out.
    EXPECT_EQ(message_of(c.file).substr(0, c.message.size()), c.message) << c.file;
  }
}

TEST(ProjectFile, ReadsOnlyTheMembersOfTheTwoSides) {
  const Package b = package_of({{"parts/p1.dxf", "one"}});
  const std::string json = json::to_text(sample(nullptr, b));
  const std::string other = "damaged project file: the deliveries inside are not the ones the project names";
  struct Case {
    std::vector<std::pair<std::string, std::string>> members;
    std::string message;
  };
  // Directory entries are passed over and backslashes count as separators. "ab/" shows that the
  // prefix must be exactly "a/" or "b/", and the second project.json that only the first is the
  // record. In the last two cases the members are well formed but contradict the record: "ONE"
  // changes the content id, and the project has no side a.
  const Case cases[] = {
      {{{"b/", ""}, {"b/parts/", ""}, {"b\\parts\\p1.dxf", "one"}}, "read"},
      {{{"b/parts/p1.dxf", "one"}, {"notes.txt", ""}}, "damaged project file: unexpected entry notes.txt"},
      {{{"c/p1.dxf", ""}}, "damaged project file: unexpected entry c/p1.dxf"},
      {{{"ab/p1.dxf", ""}}, "damaged project file: unexpected entry ab/p1.dxf"},
      {{{"project.json", json}}, "damaged project file: unexpected entry project.json"},
      {{{"b/../x", ""}}, "damaged project file: entry b/../x"},
      {{{"b/parts/p1.dxf", "ONE"}}, other},
      {{{"b/parts/p1.dxf", "one"}, {"a/p1.dxf", "x"}}, other},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(archive_of(json, c.members)), c.message);

  // A local header that names another file than its directory entry.
  std::string file = archive_of(json, {{"b/parts/p1.dxf", "one"}});
  // Local headers come before the central directory in a ZIP, so the first match is the local
  // name. It becomes a/parts/p1.dxf with its length unchanged, while the directory still says
  // b/parts/p1.dxf.
  file[file.find("b/parts/p1.dxf")] = 'a';
  EXPECT_EQ(message_of(file).rfind("damaged project file: ", 0), 0u);
}

TEST(ProjectFile, ReadsEmbeddedEmptyDeliveries) {
  const Package empty;
  const Package b = package_of({{"p1.dxf", "one"}});
  // In each pair one side has a member, so the reader compares both sides and must rebuild the
  // empty one from the record alone. Swapping the pair covers both sides.
  for (const auto& [a, side_b] : {std::pair{&empty, &b}, std::pair{&b, &empty}}) {
    const Project project = sample(a, *side_b);
    const Deliveries both{a, *side_b};
    const auto opened = read(write(project, &both).value());
    ASSERT_TRUE(opened.ok()) << opened.error().message();
    EXPECT_EQ(opened.value().a, *a);
    EXPECT_EQ(opened.value().b, *side_b);
  }
}

TEST(ProjectFile, KeepsToTheLimitsBothWays) {
  Limits limits;
  // Three files per side also set the highest declared entry count, 3 + 3 + 1 = 7.
  limits.files_per_side = 3;
  limits.file_bytes = 4096;  // more than project.json takes
  limits.side_bytes = 10240;
  const std::string limit = "the project file exceeds the limits";
  const Project project = sample(nullptr, Package{});
  const std::string json = json::to_text(project);
  const std::string full(4096, 'x');
  // The record is read under file_bytes too; if it did not fit, the cases below would hit the
  // limit for the wrong reason.
  ASSERT_LT(json.size(), full.size());
  // A member of exactly file_bytes is taken (the deliveries then differ), one more byte is not.
  EXPECT_NE(message_of(archive_of(json, {{"b/p", full}}), limits), limit);
  EXPECT_EQ(message_of(archive_of(json, {{"b/p", full + "x"}}), limits), limit);
  // The budget is shared by both sides: after two members of 4096 bytes, 10240 - 8192 leaves 2048,
  // too little for the third.
  EXPECT_EQ(message_of(archive_of(json, {{"b/1", full}, {"a/2", full}, {"b/3", full}}), limits), limit);
  // Five entries in all pass the declared count of 7, so it is the fourth file of one side that is
  // refused.
  EXPECT_EQ(message_of(archive_of(json, {{"b/1", ""}, {"b/2", ""}, {"b/3", ""}, {"b/4", ""}}), limits),
            limit);
  // The member count is taken from the end record before any directory header is read.
  ZipBuilder many;
  many.add("project.json", json);
  // Eight entries against the 7 allowed. Directory entries would be skipped later on, so the
  // declared count alone can refuse this file.
  for (int i = 0; i < 7; ++i) many.add("b/", "");
  EXPECT_EQ(message_of(many.build(), limits), limit);

  // Whatever write accepts under some limits reads back under the same limits.
  const std::vector<std::vector<std::pair<std::string, std::string>>> deliveries = {
      {}, {{"1", full}}, {{"1", full}, {"2", full}}, {{"1", full}, {"2", full}, {"3", full}},
      {{"1", ""}, {"2", ""}, {"3", ""}}, {{"1", full + "x"}}};
  // Every list is tried on both sides, which covers limits reached by one side and those reached
  // only by the two together.
  for (const auto& a_files : deliveries) {
    for (const auto& b_files : deliveries) {
      Package a, b;
      for (const auto& [name, data] : a_files) a.add(name, data, {});
      for (const auto& [name, data] : b_files) b.add(name, data, {});
      const Project p = sample(&a, b);
      const Deliveries both{&a, b};
      const auto file = write(p, &both, limits);
      if (!file.ok()) {
        // A refusal by the writer is fine, but it must be for the limits and nothing else.
        EXPECT_EQ(file.error().message(), limit);
        continue;
      }
      const auto opened = read(file.value(), limits);
      ASSERT_TRUE(opened.ok()) << opened.error().message();
      EXPECT_EQ(opened.value().project, p);
      // Neither side adds a member here, so the file looks the same as one written without
      // deliveries.
      if (a.files().empty() && b.files().empty()) {
        EXPECT_FALSE(opened.value().b.has_value());  // no member tells the deliveries were kept
        continue;
      }
      EXPECT_EQ(opened.value().a, a);
      EXPECT_EQ(opened.value().b, b);
    }
  }
  // Caller-given limits at the top of the range do not wrap.
  Limits top{std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max(),
             std::numeric_limits<std::uint64_t>::max()};
  // The member does not match the empty delivery the project names, so the read still fails; what
  // counts is that the message is not the one for limits.
  EXPECT_EQ(message_of(archive_of(json, {{"b/p", "x"}}), top).find(limit), std::string::npos);
}

TEST(ProjectFile, WriterRefusesWhatNoReaderCouldRead) {
  Project project = sample(nullptr, Package{});
  // JSON has no form for a number that is not finite, so the writer must refuse it rather than
  // produce a text that cannot be parsed.
  project.versions[0].spec.tolerance_profile.compare_abs_mm = std::nan("");
  const auto refused = write(project, nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "cannot write the project file: a number that is not finite");

  Limits wide;
  // Set above the 65534 members the format carries, so the refusal below comes from the format and
  // not from the caller's limit.
  wide.files_per_side = 70000;
  Package b;
  // With project.json these make exactly 65534 members, the largest count allowed; one more file
  // makes 65535.
  for (int i = 0; i < 65533; ++i) b.add(std::to_string(i), "", wide);
  const Project one = sample(nullptr, b);
  const Deliveries deliveries{nullptr, b};
  EXPECT_TRUE(write(one, &deliveries, wide).ok());  // 65,534 members
  b.add("last", "", wide);
  const Deliveries more{nullptr, b};
  ASSERT_FALSE(write(one, &more, wide).ok());
  EXPECT_EQ(write(one, &more, wide).error().message(), "the project file exceeds the limits");
}

}  // namespace
}  // namespace kavrin_library::project
