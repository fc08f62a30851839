/*
 * Tests the program from outside and its helpers from inside. The program runs as a child process
 * with files as its standard streams, and its exit status and both outputs are compared with what
 * is expected. The reading and writing helpers are called directly, one with scripted read
 * functions, the other through a real pipe. File names carry the process id, so test processes
 * running side by side do not share files, and each test removes the input it made.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filter.hpp"

namespace kavrin_dwg::program {
namespace {

// `status` is the exit code, or 128 plus the signal's number for a killed child; -1 remains when
// the pipe could not be made.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string temporary(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/kavrin_dwg_" + std::to_string(::getpid()) + "_" + name;
}

// A file that cannot be opened gives an empty string, not an error.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with `arguments` and standard input from the file `input`; `close_output`
// gives it a pipe to write to whose reading end is already closed.
Outcome run(std::vector<std::string> arguments, const std::string& input, bool close_output = false) {
  // Named before the fork: the names contain the process id, so the child would arrive at
  // different ones.
  const std::string out = temporary("out"), err = temporary("err");
  int pipe_ends[2] = {-1, -1};
  if (close_output && ::pipe(pipe_ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    const int in_fd = ::open(input.c_str(), O_RDONLY);
    const int out_fd =
        close_output ? pipe_ends[1] : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The pipe is without a reader only when both processes have closed this end; the parent
    // closes its copy after the fork.
    if (close_output) ::close(pipe_ends[0]);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    std::vector<char*> argv = {const_cast<char*>(KAVRIN_DWG_PROGRAM)};
    for (auto& a : arguments) argv.push_back(a.data());
    // execve finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // An empty environment keeps the variables of the test run from reaching the program.
    char* environment[] = {nullptr};
    ::execve(KAVRIN_DWG_PROGRAM, argv.data(), environment);
    ::_exit(127);
  }
  if (close_output) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Outcome result;
  // A death by SIGPIPE, signal 13 on Linux, would show as 141 and cannot be mistaken for the
  // program's own 3.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = close_output ? "" : contents(out);
  result.err = contents(err);
  ::unlink(out.c_str());
  ::unlink(err.c_str());
  return result;
}

// A file of `size` bytes (zeros, sparse) beginning with `start`.
std::string input_file(const char* name, std::string_view start, off_t size = -1) {
  const std::string path = temporary(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(::write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  // The default of -1 leaves the file just as long as `start`.
  if (size >= 0) {
    EXPECT_EQ(::ftruncate(fd, size), 0);
  }
  ::close(fd);
  return path;
}

// Compared whole, so the order of the fields, the version and the missing line feed all count; a
// new kVersion has to be entered here too.
const std::string kEmptyAnswer =
    R"({"format":"kavrin.dwg/1","reader":"kavrin_dwg 0.1.0","magic":"","status":"error",)"
    R"("error":"empty","message":"no bytes","remarks":0,"notes":[]})";

TEST(Program, AnswersOnStandardOutputWithoutALineFeed) {
  const std::string empty = input_file("empty", "");
  const Outcome answer = run({}, empty);
  EXPECT_EQ(answer.status, 0);
  EXPECT_EQ(answer.out, kEmptyAnswer);
  EXPECT_EQ(answer.err, "");

  const Outcome version = run({"--version"}, empty);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kavrin.dwg/1 0.1.0\n");

  // Near misses: wrong case, a short form, an extra argument on either side, and an empty string,
  // which still counts as an argument and so does not select the filter.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--Version"}, {"-v"}, {"--version", "x"}, {"x", "--version"},
        {""}}) {
    const Outcome usage = run(arguments, empty);
    EXPECT_EQ(usage.status, 3);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, "usage: kavrin-dwg < file.dwg > groups.json\n");
  }
  ::unlink(empty.c_str());
}

TEST(Program, ReadsAtMost256MiB) {
  // Exactly the limit is still read, since read_whole refuses only sizes above it; the second file
  // is one byte longer.
  const std::string whole = input_file("limit", "AC1012", 268435456);
  const Outcome read = run({}, whole);
  EXPECT_EQ(read.status, 0);
  EXPECT_NE(read.out.find(R"("magic":"AC1012","status":"error","error":"unsupported_version")"),
            std::string::npos);
  ::unlink(whole.c_str());

  const std::string over = input_file("over", "AC1012", 268435457);
  const Outcome refused = run({}, over);
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "kavrin-dwg: more than 256 MiB\n");
  ::unlink(over.c_str());
}

TEST(Program, AClosedOutputIsAFailureNotADeath) {
  const std::string empty = input_file("closed", "");
  const Outcome closed = run({}, empty, true);
  // Status 3 with a message shows that the write failed and was reported, where the signal would
  // have left no line.
  EXPECT_EQ(closed.status, 3);
  EXPECT_EQ(closed.err, "kavrin-dwg: kavrin_dwg::OutputFailed\n");
  ::unlink(empty.c_str());
}

TEST(ReadWhole, AppendsEveryChunkAndRetriesInterruptions) {
  // Reads of 1, then 65,536 bytes, an interruption, then the rest; the limit applies after
  // each append.
  const std::string source = std::string(70000, 'a') + "end";
  std::size_t at = 0;
  int call = 0;
  auto reader = [&](char* buffer, std::size_t size) -> ssize_t {
    EXPECT_LE(size, kChunk);
    // `at` stays put on the interruption, so the retry continues with the same byte.
    if (++call == 3) {
      errno = EINTR;
      return -1;
    }
    // Of the 70,003 bytes, the calls give 1, then 65,536, then after the interruption 4,466, and
    // at last 0 for the end.
    const std::size_t n = std::min({size, source.size() - at, call == 1 ? std::size_t{1} : size});
    std::copy_n(source.data() + at, n, buffer);
    at += n;
    return static_cast<ssize_t>(n);
  };
  std::string out;
  EXPECT_EQ(read_whole(reader, out), InputStatus::Complete);
  EXPECT_EQ(out, source);

  // Both counters restart so that the 1-byte read comes first again and the second append reaches
  // 65,537.
  at = 0;
  call = 0;
  out.clear();
  EXPECT_EQ(read_whole(reader, out, 65536), InputStatus::TooLarge);
  EXPECT_EQ(out.size(), 65537u);  // stops after the append that passed the limit

  auto failing = [](char*, std::size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(read_whole(failing, out), InputStatus::Failed);
}

TEST(WriteAll, ContinuesPartialWrites) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // More than a pipe holds, so writev returns short counts while the reader drains it.
  const std::string head = "head", body(1 << 20, 'b'), tail = "tail";
  std::string received;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    // The empty part in the middle must neither stall the writing nor shift what follows.
    const std::string_view parts[] = {head, body, "", tail};
    ::_exit(write_all(ends[1], parts) ? 0 : 1);
  }
  ::close(ends[1]);
  // read returns 0 only when no writing end is open, which is why the parent closes its own before
  // this loop.
  char buffer[4096];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    received.append(buffer, static_cast<std::size_t>(n));
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(received, head + body + tail);
}

}  // namespace
}  // namespace kavrin_dwg::program
