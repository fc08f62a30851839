/*
 * Exercises the folder helpers against a real temporary tree and against literal strings. The
 * walking tests build their tree through a fixture, run files_below on it and compare paths or
 * counts, so they need a writable temporary folder and symbolic links. The tests of names and
 * script text compare exact bytes.
 */
#include "kavrin_desktop/folder_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Folder {
  // The process id keeps parallel runs apart. Tests within one process share this path, so each
  // relies on the destructor having emptied it.
  fs::path root = fs::temp_directory_path() / ("kavrin-folder-files-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(root); }
  ~Folder() {
    std::error_code ignored;
    // Access must come back before remove_all, which cannot list a closed folder. The error code
    // keeps a missing "closed" from throwing out of the destructor.
    fs::permissions(root / "closed", fs::perms::owner_all, ignored);
    fs::remove_all(root, ignored);
  }
  void file(const std::string& name) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << "x";
  }
};

TEST(FilesBelow, DepthFirstInNameOrderWithoutFolderLinks) {
  Folder folder;
  for (const char* name : {"b.dxf", "a/y.dxf", "a/x.dxf", "a/sub/z.dxf", "c.csv"}) folder.file(name);
  // Following this link would list the files of "a" again under "loop".
  fs::create_directory_symlink(folder.root / "a", folder.root / "loop");
  fs::create_symlink(folder.root / "c.csv", folder.root / "d.csv");
  std::vector<std::string> relative;
  for (const auto& path : kavrin_desktop::files_below(folder.root, 100)) {
    relative.push_back(fs::path(path).lexically_relative(folder.root).string());
  }
  // "sub" sorts before "x.dxf", so folders take their place among the files by name. The link
  // d.csv counts because it leads to a regular file.
  EXPECT_EQ(relative, (std::vector<std::string>{"a/sub/z.dxf", "a/x.dxf", "a/y.dxf", "b.dxf", "c.csv", "d.csv"}));
}

TEST(FilesBelow, StopsAtTheBoundAndPassesOverUnreadableFolders) {
  Folder folder;
  for (int i = 0; i < 20; ++i) folder.file("many/f" + std::to_string(100 + i) + ".dxf");
  EXPECT_EQ(kavrin_desktop::files_below(folder.root, 5).size(), 5u);
  folder.file("closed/hidden.dxf");
  fs::permissions(folder.root / "closed", fs::perms::none);
  if (::geteuid() != 0) {  // root reads every folder
    // Only the 20 files in "many" remain; hidden.dxf is skipped without ending the walk.
    EXPECT_EQ(kavrin_desktop::files_below(folder.root, 100).size(), 20u);
  }
  EXPECT_TRUE(kavrin_desktop::files_below(folder.root / "missing", 100).empty());
}

TEST(NamesBelow, TheFolderNameThenThePathBelowItAsADroppedFolderGivesThem) {
  // The byte ff never occurs in UTF-8, so it turns into the three bytes ef bf bd.
  const std::vector<std::string> files{"/home/u/offer/a.dxf", "/home/u/offer/sub/b.dxf", "/home/u/offer/bad\xff.dxf"};
  const std::vector<std::string> expected{"offer/a.dxf", "offer/sub/b.dxf", "offer/bad\xef\xbf\xbd.dxf"};
  EXPECT_EQ(kavrin_desktop::names_below("/home/u/offer", files), expected);
  EXPECT_EQ(kavrin_desktop::names_below("/home/u/offer/", files), expected);
  // The root folder has no name of its own to put in front.
  EXPECT_EQ(kavrin_desktop::names_below("/", {"/a.dxf"}), (std::vector<std::string>{"a.dxf"}));
}

TEST(FolderNamesScript, AnnouncesTheNamesAsJsonStrings) {
  EXPECT_EQ(kavrin_desktop::folder_names_script({"offer/a \"1\".dxf", "offer/back\\slash\n.dxf"}),
            "window.dispatchEvent(new CustomEvent(\"kavrin-folder-names\", "
            "{detail: [\"offer/a \\\"1\\\".dxf\",\"offer/back\\\\slash\\n.dxf\"]}));");
  EXPECT_EQ(kavrin_desktop::folder_names_script({}),
            "window.dispatchEvent(new CustomEvent(\"kavrin-folder-names\", {detail: []}));");
}

}  // namespace
