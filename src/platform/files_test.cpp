/*
 * Exercises read_small_file and remove_tree_at on real files, pipes and links laid out in a
 * scratch folder. Both tests open a folder descriptor and pass names relative to it, so the cases
 * show which names are refused as well as what is read or removed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include "kavrin_platform/files.hpp"
#include "scratch.hpp"

namespace kavrin::platform {
namespace {

using kavrin::testing::Scratch;

TEST(ReadSmallFile, TakesOnlyARegularFileWithinTheCap) {
  Scratch scratch;
  scratch.file("f/small", "12345");
  // Six bytes are one past the cap of 5 used below, while "12345" fills it exactly and is still
  // read.
  scratch.file("f/large", std::string(6, 'x'));
  scratch.fifo("f/pipe");
  scratch.link("f/link", scratch / "f/small");
  scratch.folder("f/real");
  scratch.file("f/real/inner", "i");
  // real/inner and via/inner lead to the same file, but the path through the link must give
  // nothing.
  scratch.link("f/via", scratch / "f/real");
  Fd folder(::open(scratch.at("f").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"small", "12345"},      {"large", std::nullopt}, {"pipe", std::nullopt},
      {"link", std::nullopt},  {"absent", std::nullopt}, {"real", std::nullopt},
      {"real/inner", "i"},     {"via/inner", std::nullopt}, {"../f/small", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(read_small_file(folder.get(), name, 5), expected) << name;
}

TEST(RemoveTree, RemovesLinksThemselvesAndNothingTheyPointAt) {
  Scratch scratch;
  scratch.file("keep/precious", "p");
  scratch.file("tree/a/b/c/file");
  scratch.fifo("tree/a/pipe");
  scratch.link("tree/a/b/to-keep", scratch / "keep");
  scratch.link("link-to-keep", scratch / "keep");
  Fd root(::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_TRUE(remove_tree_at(root.get(), "tree"));
  EXPECT_TRUE(remove_tree_at(root.get(), "link-to-keep"));
  EXPECT_TRUE(remove_tree_at(root.get(), "absent"));
  EXPECT_FALSE(remove_tree_at(root.get(), ".."));
  // Had ".." been accepted or a link followed, keep would not be the one name left.
  EXPECT_EQ(kavrin::testing::names_in(scratch.path()), std::set<std::string>{"keep"});
  EXPECT_EQ(kavrin::testing::contents(scratch / "keep/precious"), "p");
}

}  // namespace
}  // namespace kavrin::platform
