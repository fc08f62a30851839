/*
 * Checks the name rules, the saving under a free name, the atomic replacement and the digest text
 * against real files in a scratch folder. The saving tests look at the returned path, the contents
 * and the full list of names in the folder, so a replaced file or a forgotten temporary shows up.
 * File systems without hard links are imitated by handing save_plain_file another link call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_platform/whole.hpp"
#include "kavrin_station/files.hpp"
#include "scratch.hpp"

namespace kavrin_station {
namespace {

using kavrin::testing::contents;
using kavrin::testing::names_in;
using kavrin::testing::Scratch;

TEST(PlainNames, RefuseWhatAFolderOfAnySystemCannotHold) {
  const std::string e100 = [] {
    std::string text;
    // Two bytes each, so 100 letters fill the limit of 200 exactly; one "x" more makes 201 and is
    // refused.
    for (int i = 0; i < 100; ++i) text += "\xc3\xa9";
    return text;
  }();
  const std::pair<std::string, bool> cases[] = {
      {"con.txt", false},    {"NUL", false},          {"Aux.pdf", false},       {"lpt1.pdf", false},
      {"comp.pdf", false},   {"prn", false},          {".hidden", false},       {"x.", false},
      {"x ", false},         {"a/b.pdf", false},      {"a\\b", false},          {"a:b", false},
      {"a*b", false},        {"a?b", false},          {"a\"b", false},          {"a<b>", false},
      {"a|b", false},        {"tab\t", false},        {"del\x7f", false},       {"c1\xc2\x85", false},
      {"", false},           {std::string(201, 'x'), false}, {e100 + "x", false}, {"bad\xff", false},
      {"console.txt", true}, {"com.pdf", true},       {"computer.pdf", true},   {"a b.pdf", true},
      {"Änderung 1.pdf", true}, {std::string(200, 'x'), true}, {e100, true},     {"nbsp\xc2\xa0x", true},
      {"archive.tar.gz", true}, {"notes", true},
  };
  for (const auto& [name, plain] : cases) {
    auto checked = check_plain_name(name);
    EXPECT_EQ(checked.ok(), plain) << name;
    if (!checked) {
      EXPECT_EQ(checked.error().text, "not a plain file name");
    }
  }
}

TEST(SaveFile, NeverReplacesAFile) {
  Scratch scratch;
  // Neither folder exists yet: the first save has to make both.
  const std::string folder = scratch / "Downloads/new";
  const auto first = save_plain_file(folder, "report.pdf", "one");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, folder + "/report.pdf");
  EXPECT_EQ(save_plain_file(folder, "report.pdf", "two").value(), folder + "/report (2).pdf");
  scratch.file("Downloads/new/archive.tar.gz");
  EXPECT_EQ(save_plain_file(folder, "archive.tar.gz", "z").value(), folder + "/archive.tar (2).gz");
  scratch.file("Downloads/new/notes");
  EXPECT_EQ(save_plain_file(folder, "notes", "n").value(), folder + "/notes (2)");
  EXPECT_EQ(contents(folder + "/report.pdf"), "one");
  EXPECT_EQ(contents(folder + "/report (2).pdf"), "two");
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"report.pdf", "report (2).pdf", "archive.tar.gz",
                                                     "archive.tar (2).gz", "notes", "notes (2)"}));
  EXPECT_FALSE(save_plain_file(folder, "con.txt", "x"));
}

TEST(SaveFile, FailsWhenAllNamesAreTaken) {
  Scratch scratch;
  scratch.file("d/r.pdf");
  // Together with "r.pdf" these take all 999 candidates.
  for (int n = 2; n <= 999; ++n) scratch.file("d/r (" + std::to_string(n) + ").pdf");
  auto saved = save_plain_file(scratch / "d", "r.pdf", "x");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().number, EEXIST);
  // The temporary was written before the first name was tried, so it has to be gone after the
  // failure too.
  EXPECT_EQ(names_in(scratch / "d").size(), 999u) << "no temporary left";
}

// EPERM is what linkat reports where hard links are not supported. Any error but EEXIST sends
// save_plain_file on to the rename.
int no_hard_links(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}

TEST(SaveFile, WithoutHardLinksStillTakesAFreeNameOnly) {
  Scratch scratch;
  scratch.file("d/report.pdf", "theirs");
  // For "report.pdf" the link call fails, the rename finds the name taken, and the loop goes on to
  // number 2, where the rename succeeds.
  auto saved = save_plain_file(scratch / "d", "report.pdf", "mine", no_hard_links);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, scratch / "d/report (2).pdf");
  EXPECT_EQ(contents(scratch / "d/report.pdf"), "theirs");
  EXPECT_EQ(contents(*saved), "mine");
  EXPECT_EQ(names_in(scratch / "d"), (std::set<std::string>{"report.pdf", "report (2).pdf"}));
}

TEST(SaveFile, LeavesAForeignFileUnderItsTemporaryName) {
  Scratch scratch;
  const std::string victim = scratch.file("victim", "victim");
  scratch.folder("d");
  // The temporary's name follows from the file name and the process id, so the test can put
  // something in its place beforehand.
  EXPECT_EQ(kavrin::platform::temporary_name("report.pdf"), ".report.pdf.partial-" + std::to_string(::getpid()));
  // A link to another file: writing through it would overwrite the victim.
  scratch.link("d/" + kavrin::platform::temporary_name("report.pdf"), victim);
  auto saved = save_plain_file(scratch / "d", "report.pdf", "mine");
  ASSERT_TRUE(saved);
  EXPECT_EQ(contents(*saved), "mine");
  EXPECT_EQ(contents(victim), "victim");
  // The link is still there, so the save neither used nor removed what it had not made.
  EXPECT_EQ(names_in(scratch / "d"),
            (std::set<std::string>{"report.pdf", kavrin::platform::temporary_name("report.pdf")}));
}

TEST(WriteFileAtomically, ReplacesWithMode0600AndLeavesNoTemporary) {
  Scratch scratch;
  // Starts with mode 0644 to show that the new file does not take over the mode of the old one.
  const std::string path = scratch.file("d/settings.json", "old", 0644);
  scratch.link("d/" + kavrin::platform::temporary_name("settings.json"), scratch.file("victim", "v"));
  ASSERT_TRUE(write_file_atomically(path, "new"));
  EXPECT_EQ(contents(path), "new");
  EXPECT_EQ(kavrin::testing::mode_of(path), 0600u);
  EXPECT_EQ(contents(scratch / "victim"), "v");
  EXPECT_EQ(names_in(scratch / "d").size(), 2u) << "only the target and the foreign link";
  // A missing folder is an error and is not created.
  EXPECT_FALSE(write_file_atomically(scratch / "absent/x", "x"));
  // The last part ".." names a folder and can't be a file to write, hence EINVAL.
  const auto refused = write_file_atomically(scratch / "d/..", "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().number, EINVAL);
}

// The go-back record keeps this digest as text, so the case of its letters is part of the format.
TEST(Sha256Hex, IsLowerCaseHex) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace kavrin_station
