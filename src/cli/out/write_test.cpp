/*
 * Checks the public write from the path to its result: a new or replaced file goes through the
 * atomic write and is recorded, while devices, pipes and sockets are opened and written in place.
 * Complaints are compared as whole texts, path included. Folder listings after the writes show
 * that no temporary stays behind.
 */
#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "testing.hpp"

namespace kavrin::out {
namespace {

using testing::contents;
using testing::names_in;
using testing::TempDir;

// The list of written paths lasts for the whole process and is not reset between tests, so one
// path is looked for instead of comparing the list.
bool recorded(const std::string& path) {
  const auto paths = written();
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

std::string complaint_of(const Done& done) { return done.ok() ? "" : done.error().message; }

class Write : public testing::OutTest {
 protected:
  TempDir dir;
};

TEST_F(Write, WritesANewFileAndRecordsIt) {
  testing::Umask mask(0);
  const std::string path = dir / "out.json";
  ASSERT_TRUE(write(path, "{}").ok());
  EXPECT_EQ(contents(path), "{}");
  EXPECT_EQ(testing::mode_of(path), 0666u);
  EXPECT_TRUE(recorded(path));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.json"});
}

TEST_F(Write, KeepsAnExistingFileWithoutForce) {
  const std::string path = dir / "out.json";
  testing::put(path, "old");
  EXPECT_EQ(complaint_of(write(path, "new")),
            path + ": there is a file of this name; --force replaces it");
  EXPECT_EQ(contents(path), "old");
  EXPECT_FALSE(recorded(path));
}

// Replaced by a new file: a second name of the old file keeps the old bytes, so it was never
// truncated in place.
TEST_F(Write, ForceReplacesAFileAtomically) {
  FORCE = true;
  const std::string path = dir / "out.json";
  testing::put(path, "old");
  // The hard link keeps the old file reachable under another name, which tells a new file from one
  // rewritten in place.
  ASSERT_EQ(::link(path.c_str(), (dir / "second").c_str()), 0);
  // A read-only file may refuse to be opened for writing, and that must lead to the atomic
  // replacement, not to an error.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_TRUE(write(path, "new").ok());
  EXPECT_EQ(contents(path), "new");
  EXPECT_EQ(contents(dir / "second"), "old");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"out.json", "second"}));
}

TEST_F(Write, ForceReplacesTheFileALinkLeadsTo) {
  FORCE = true;
  testing::put(dir / "file", "old");
  ASSERT_EQ(::symlink("file", (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("nothing", (dir / "dangling").c_str()), 0);
  // The link is resolved first, so the file it leads to is replaced and the link stays a link.
  ASSERT_TRUE(write(dir / "link", "new").ok());
  // A dangling link cannot be resolved, so the path itself is the target: the link gives way to a
  // regular file and "nothing" is not created.
  ASSERT_TRUE(write(dir / "dangling", "made").ok());
  EXPECT_EQ(contents(dir / "file"), "new");
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat((dir / "dangling").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(contents(dir / "dangling"), "made");
  EXPECT_FALSE(names_in(dir.path()).contains("nothing"));
}

TEST_F(Write, ForceOnAFolderIsTheSystemsError) {
  FORCE = true;
  const std::string path = dir / "folder";
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  // Force lets the folder past the first check, and the atomic write then fails on it; both
  // listings confirm that nothing was left inside or beside it.
  EXPECT_EQ(complaint_of(write(path, "x")), path + ": Is a directory (os error 21)");
  EXPECT_TRUE(names_in(path).empty());
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"folder"});
}

TEST_F(Write, WritesDevicesAndPipesPlainly) {
  EXPECT_TRUE(write("/dev/null", "gone").ok());
  EXPECT_FALSE(recorded("/dev/null"));

  const std::string pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reader has to be open first, since opening a pipe for writing waits for one. O_NONBLOCK
  // keeps this open from waiting for a writer in turn.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(write(pipe, "through the pipe").ok());
  char buffer[64] = {};
  // The text is 16 bytes long, and the zeros left in the 64-byte buffer end it for the string
  // comparison.
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 16);
  EXPECT_STREQ(buffer, "through the pipe");
  ::close(reader);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"pipe"});
}

TEST_F(Write, ComplainsWithThePathAndTheError) {
  const std::string missing = dir / "missing/out.json";
  EXPECT_EQ(complaint_of(write(missing, "x")), missing + ": No such file or directory (os error 2)");
  // The whole name with its NUL must be refused; passed to the system it would be cut short to
  // "a".
  const std::string nul = dir / std::string("a\0b", 3);
  EXPECT_EQ(complaint_of(write(nul, "x")), nul + ": invalid input parameter");
  EXPECT_TRUE(names_in(dir.path()).empty());

  // A socket is no file: it is opened like a device, which the system refuses.
  const std::string socket_path = dir / "socket";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The copy adds no terminator; the zeroed address and the byte held back provide it.
  socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
  // Binding is what creates the socket's name in the folder.
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(complaint_of(write(socket_path, "x")),
            socket_path + ": No such device or address (os error 6)");
  ::close(listener);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"socket"});
}

}  // namespace
}  // namespace kavrin::out
