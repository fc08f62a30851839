/*
 * Runs `load` on scratch folders, archives and awkward paths and checks what comes back: the names
 * taken, the names set aside, whether the package is incomplete, and the input kind. A test lays
 * out its tree with Scratch, loads it through `loaded`, or through `load_error` where a refusal is
 * expected, and compares lists of names. Several expected results follow from the order in which
 * the walk meets files and from its running totals, so a change to that order shows up here.
 */
#include "kavrin_cli/load.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "scratch.hpp"
#include "zip_builder.hpp"

namespace kavrin {
namespace {

using kavrin_engine::package::Limits;
using kavrin_model::contract::InputKind;
using testing::Scratch;
using Names = std::vector<std::string>;

// Names come in the order files() iterates, which the tests take to be sorted by name, not the
// order of the walk.
Names names_of(const kavrin_engine::package::Package& package) {
  Names names;
  for (const auto& [name, bytes] : package.files()) names.push_back(name);
  return names;
}

// A failed load is recorded as a test failure and gives an empty Delivery, so the caller's checks
// go on without touching the value of a failed result.
Delivery loaded(const std::string& path, const Limits& limits = {}) {
  auto delivery = load(path, limits);
  if (!delivery.ok()) {
    ADD_FAILURE() << path << ": " << delivery.error();
    return {};
  }
  return std::move(delivery).value();
}

// Success is turned into the text "loaded", so a load that should have been refused shows up as an
// ordinary mismatch.
std::string load_error(const std::string& path) {
  auto delivery = load(path, Limits{});
  return delivery.ok() ? "loaded" : delivery.error();
}

// Walk order: files of a folder in byte order of their names ("B" before "a"), then its
// sub-folders in descending order, each with everything below it before the next.
TEST(LoadFolder, WalkOrderDecidesWhichFilesALimitKeeps) {
  Scratch root;
  for (const char* name : {"a", "B", "p/q/f1", "p/f2", "r/f3"}) root.file(name);
  // "B" is byte 0x42 and "a" is 0x61, so "B" comes first. The root pushes p, then r, and the stack
  // gives back r first. Visiting p takes f2 at once and only pushes q, so f1 comes last.
  const Names order = {"B", "a", "r/f3", "p/f2", "p/q/f1"};
  // A limit is reported only when a file beyond it is met. Room 2 keeps "B" and "a" and stops at
  // r/f3; room 5 holds all five files, so it is as complete as room 6.
  for (std::size_t room = 0; room <= order.size() + 1; ++room) {
    const Delivery delivery = loaded(root.path(), Limits{.files_per_side = room});
    Names expected(order.begin(), order.begin() + std::min(room, order.size()));
    // The files kept are a prefix of the walk order, but the package lists them by name.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_of(delivery.package), expected) << room;
    EXPECT_EQ(delivery.package.incomplete(), room < order.size()) << room;
    EXPECT_FALSE(delivery.package.damaged()) << room;
    EXPECT_EQ(delivery.package.limits_reached().size(), room < order.size() ? 1u : 0u) << room;
    EXPECT_EQ(delivery.kind, InputKind::Folder);
  }
}

TEST(LoadFolder, NamesOfThePackage) {
  Scratch root;
  // The byte 0xff occurs in no valid UTF-8, so the name arrives with U+FFFD in its place, the
  // bytes ef bf bd expected below.
  root.file("bad\xff.dxf", "1");
  root.file(".hidden/x.dxf", "2");
  root.file("x:y.dxf", "3");
  root.file("line\nfeed.dxf", "4");
  const Delivery delivery = loaded(root.path());
  EXPECT_EQ(names_of(delivery.package), (Names{".hidden/x.dxf", "bad\xef\xbf\xbd.dxf"}));
  // The colon and the line feed get a file set aside, but do not make the package incomplete.
  EXPECT_EQ(delivery.package.set_aside(), (Names{"line\nfeed.dxf", "x:y.dxf"}));
  EXPECT_FALSE(delivery.package.incomplete());
}

// Mended: the later of two files giving one name replaced the earlier one unnoticed. Now the
// name is set aside as a collision and neither file's bytes are kept.
TEST(LoadFolder, TwoPathsGivingOneNameAreSetAside) {
  Scratch root;
  // Here the backslash is part of the file's own name; it becomes "/" in the package and so gives
  // a/b.dxf. Files of the root are taken before its sub-folders, so this file is added first and
  // the one in a/ meets its name.
  root.file("a\\b.dxf", "root");
  root.file("a/b.dxf", "folder");
  root.file("a/c.dxf", "kept");
  const Delivery delivery = loaded(root.path());
  EXPECT_EQ(names_of(delivery.package), (Names{"a/c.dxf"}));
  EXPECT_EQ(delivery.package.set_aside(), (Names{"a/b.dxf"}));
}

TEST(LoadFolder, LinksPipesAndSocketsArePassedOver) {
  // The targets lie outside the walked root, so a link that was followed would bring in a name the
  // root does not have.
  Scratch outside;
  outside.file("target.dxf");
  Scratch root;
  root.file("kept.dxf");
  root.link("file-link.dxf", outside.at("target.dxf"));
  root.link("folder-link", outside.path());
  root.link("dangling", outside.at("missing"));
  root.fifo("pipe.dxf");  // read without O_NONBLOCK, it would never open
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = root.at("socket.dxf");
  // sun_path is an array of fixed size, and the copy below takes the path and its final NUL; a
  // long scratch path must end the test here.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  // It is bind that creates the socket's entry in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const Delivery delivery = loaded(root.path());
  ::close(sock);
  EXPECT_EQ(names_of(delivery.package), (Names{"kept.dxf"}));
  // Passed over is less than set aside: the walk skips these types before `take`, so the package
  // never hears of them.
  EXPECT_TRUE(delivery.package.set_aside().empty());
  EXPECT_FALSE(delivery.package.incomplete());
}

TEST(LoadFolder, RootGivenAsALinkIsWalked) {
  Scratch root;
  root.file("d/x.dxf", "x");
  // Links are followed for the root only. Names start below the folder it leads to, so neither
  // "via" nor "d" appears in them.
  root.link("via", root.at("d"));
  const Delivery delivery = loaded(root.at("via"));
  EXPECT_EQ(names_of(delivery.package), (Names{"x.dxf"}));
  EXPECT_EQ(delivery.package.files().at("x.dxf"), "x");
}

TEST(LoadFolder, EmptyFolderIsCompleteAndEmpty) {
  Scratch root;
  const Delivery delivery = loaded(root.path());
  EXPECT_TRUE(delivery.package.files().empty());
  EXPECT_TRUE(delivery.package.set_aside().empty());
  EXPECT_FALSE(delivery.package.incomplete());
  EXPECT_EQ(delivery.kind, InputKind::Folder);
}

TEST(LoadFolder, SizeLimits) {
  struct Case {
    const char* title;
    std::map<std::string, std::string> files;
    Limits limits;
    Names taken;
    Names set_aside;
    bool incomplete;
  };
  // Totals are compared with ">", so 3 + 3 = 6 still fits a side of 6. In the third case a brings
  // the total to 3 and b, though set aside, to 8; c makes it 9 and stops the walk. In the last,
  // "0" and the two set-aside files fill the three places, so a/more stops it.
  const Case cases[] = {
      {"a file of exactly the limit is taken, one byte more is set aside",
       {{"a", "1234"}, {"b", "12345"}},
       {.file_bytes = 4},
       {"a"},
       {"b"},
       false},
      {"a side of exactly the limit is taken",
       {{"a", "123"}, {"b", "123"}},
       {.side_bytes = 6},
       {"a", "b"},
       {},
       false},
      {"a set-aside file's size counts towards the side",
       {{"a", "123"}, {"b", "12345"}, {"c", "1"}},
       {.file_bytes = 4, .side_bytes = 8},
       {"a"},
       {"b"},
       true},
      // z/ is walked before a/, yet the names set aside come out sorted.
      {"a walk stopped by a limit keeps its set-aside names sorted",
       {{"z/big", "12345"}, {"a/big", "12345"}, {"0", "1"}, {"a/more", "1"}},
       {.files_per_side = 3, .file_bytes = 4},
       {"0"},
       {"a/big", "z/big"},
       true},
  };
  for (const Case& c : cases) {
    Scratch root;
    for (const auto& [name, bytes] : c.files) root.file(name, bytes);
    const Delivery delivery = loaded(root.path(), c.limits);
    EXPECT_EQ(names_of(delivery.package), c.taken) << c.title;
    EXPECT_EQ(delivery.package.set_aside(), c.set_aside) << c.title;
    EXPECT_EQ(delivery.package.incomplete(), c.incomplete) << c.title;
  }
}

// The open fails, but the file can still be sized through its folder, so it is set aside by name
// and the load goes on.
TEST(LoadFolder, UnreadableFileIsSetAside) {
  if (!testing::permissions_bind()) GTEST_SKIP() << "the superuser reads every file";
  Scratch root;
  root.file("a.dxf");
  root.file("locked.dxf");
  root.lock("locked.dxf");
  const Delivery delivery = loaded(root.path());
  EXPECT_EQ(names_of(delivery.package), (Names{"a.dxf"}));
  EXPECT_EQ(delivery.package.set_aside(), (Names{"locked.dxf"}));
}

// Unlike an unreadable file, a folder that cannot be visited ends the whole walk: the error from
// `visit` is returned by `run`, and a.dxf, already taken, is lost with the package.
TEST(LoadFolder, UnlistableSubFolderFailsTheLoad) {
  if (!testing::permissions_bind()) GTEST_SKIP() << "the superuser lists every folder";
  Scratch root;
  root.file("a.dxf");
  root.file("deep/locked/x.dxf");
  root.lock("deep/locked");
  EXPECT_EQ(load_error(root.path()), "Permission denied (os error 13)");
}

TEST(LoadPath, Refusals) {
  Scratch root;
  root.fifo("pipe");
  // The pipe is refused by stat, before any open that could wait for a writer. In the last path
  // the NUL follows an existing folder, so a C string cut there would name that folder and load
  // it.
  const std::pair<std::string, std::string> cases[] = {
      {root.at("missing"), "No such file or directory (os error 2)"},
      {root.at("pipe"), "neither a folder nor a regular file"},
      {"/dev/null", "neither a folder nor a regular file"},
      {root.path() + std::string(1, '\0') + "x", "the path contains a NUL byte"},
  };
  for (const auto& [path, error] : cases) EXPECT_EQ(load_error(path), error) << path;
}

// The kind depends on whether the bytes open as an archive. Bytes that do not, even none at all,
// are no error: they give kind File and an incomplete package without files.
TEST(LoadPath, FilesAreReadAsArchives) {
  kavrin_zip::testing::ZipBuilder zip;
  zip.add("parts\\p1.dxf", "p1");
  zip.add("p2.dxf", "p2");
  struct Case {
    const char* name;
    std::string bytes;
    InputKind kind;
    Names files;
    bool incomplete;
  };
  const Case cases[] = {
      {"d.zip", zip.build(), InputKind::Zip, {"p2.dxf", "parts/p1.dxf"}, false},
      {"d.txt", "no archive", InputKind::File, {}, true},
      {"empty", "", InputKind::File, {}, true},
  };
  Scratch root;
  for (const Case& c : cases) {
    root.file(c.name, c.bytes);
    const Delivery delivery = loaded(root.at(c.name));
    EXPECT_EQ(delivery.kind, c.kind) << c.name;
    EXPECT_EQ(names_of(delivery.package), c.files) << c.name;
    EXPECT_EQ(delivery.package.incomplete(), c.incomplete) << c.name;
  }
}

}  // namespace
}  // namespace kavrin
