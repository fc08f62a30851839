// `kavrin serve` started as a program: its complaints, its ready line, its work folder and its
// stop on a signal.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <thread>

#include "kavrin_cli/serve.hpp"
#include "loopback.hpp"
#include "program_run.hpp"

namespace kavrin::serve {
namespace {

using testing::Scratch;
using namespace std::chrono_literals;

// Runs the kavrin program as a child process and judges it by exit status, output and the folders
// it leaves. The helpers read the ready line from the captured output and list the work folders
// below a TMPDIR that belongs to the test. A started service has to be ready before its port,
// token or folder can be checked, and it is ended by a signal and then waited for. The last two
// tests call whole_number, url_base64 and random directly, without a process.
struct Ready {
  std::string token;
  std::uint16_t port = 0;
  std::string line;
};

// Waits for the ready line in the captured output.
std::optional<Ready> ready_of(const testing::Started& started) {
  // The token is 43 characters long because 32 random bytes are 256 bits, and at 6 bits a
  // character that takes 43 without padding.
  const std::regex form(
      R"re(\{"engine_version":"0\.1\.0","token":"([A-Za-z0-9_-]{43})","url":"http://127\.0\.0\.1:([0-9]+)"\}\n)re");
  // Looks up to 500 times with 10 ms between, so a service that prints nothing costs about 5
  // seconds.
  for (int i = 0; i < 500; ++i) {
    const std::string out = testing::contents(started.out_path);
    // The file may be read while the line is half written; the newline at its end marks it as
    // whole. A whole line of the wrong form gives up at once instead of waiting on.
    if (!out.empty() && out.back() == '\n') {
      std::smatch match;
      if (!std::regex_match(out, match, form)) return std::nullopt;
      return Ready{match[1], static_cast<std::uint16_t>(std::stoi(match[2])), out};
    }
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

// The work folders below `tmp`.
std::vector<std::string> work_folders(const std::string& tmp) {
  std::vector<std::string> found;
  for (const std::string& name : testing::names_in(tmp)) {
    if (name.rfind("kavrin-serve-", 0) == 0) found.push_back(tmp + "/" + name);
  }
  return found;
}

// Some cases hold two mistakes and fix which one is reported: a stray file wins over a bad port,
// and a bad port wins over a missing root.
TEST(Serve, StartUpComplaints) {
  Scratch scratch;
  const std::string root = scratch.folder("root");
  const std::string file = scratch.file("file");
  const std::string usage_line = "kavrin: ";
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"serve", "x", "--port", "bad"}, "kavrin: serve takes no file; its folder is --root"},
      {{"serve"}, "kavrin: serve needs --root FOLDER"},
      {{"serve", "--root", scratch / "missing"}, "kavrin: " + scratch / "missing" + ": not a folder"},
      {{"serve", "--root", file}, "kavrin: " + file + ": not a folder"},
      {{"serve", "--root", root, "--port", "65536"}, "kavrin: --port is a number from 0 to 65535"},
      {{"serve", "--root", root, "--port", "-1"}, "kavrin: --port is a number from 0 to 65535"},
      {{"serve", "--root", root, "--port", "+"}, "kavrin: --port is a number from 0 to 65535"},
      {{"serve", "--root", root, "--port", ""}, "kavrin: --port is a number from 0 to 65535"},
      {{"serve", "--root", root, "--port", "8a"}, "kavrin: --port is a number from 0 to 65535"},
      {{"serve", "--root", root, "--port", "4294967296"}, "kavrin: --port is a number from 0 to 65535"},
      {{"serve", "--port", "99999"}, "kavrin: --port is a number from 0 to 65535"},
      {{"serve", "--root", root, "--queue", "0"}, "kavrin: --queue is a number from 1 to 1000"},
      {{"serve", "--root", root, "--job-seconds", "86401"},
       "kavrin: --job-seconds is a number from 1 to 86400"},
      {{"serve", "--root", root, "--unknown", "1"}, "kavrin: unknown option --unknown"},
  };
  for (const Case& c : cases) {
    // TMPDIR points into the scratch folder, so a work folder left by any of these starts would
    // show up in the last check.
    const auto ran = testing::run(scratch, c.args, {"TMPDIR=" + scratch.path()});
    EXPECT_EQ(ran.status, 3) << ::testing::PrintToString(c.args);
    EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), c.first_line);
    EXPECT_EQ(ran.out, "");
  }
  // With --json the same complaint comes as one JSON line on standard error, and the status stays
  // 3.
  const auto json = testing::run(scratch, {"serve", "--json"});
  EXPECT_EQ(json.status, 3);
  EXPECT_EQ(json.err,
            "{\"error\":{\"code\":\"usage\",\"message\":\"serve needs --root FOLDER\",\"status\":3}}\n");
  EXPECT_TRUE(work_folders(scratch.path()).empty());
}

TEST(Serve, ReadyLineWorkFolderAndStopOnEachSignal) {
  Scratch scratch;
  const std::string root = scratch.folder("root");
  const std::string tmp = scratch.folder("tmp");
  std::string earlier_token;
  // Each round is a full start and stop in the same TMPDIR, so a folder left by one round would
  // break the count of one in the next.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    auto started = testing::start(scratch, {"serve", "--root", root}, {"TMPDIR=" + tmp});
    const auto ready = ready_of(started);
    ASSERT_TRUE(ready) << testing::contents(started.out_path) << testing::contents(started.err_path);
    EXPECT_NE(ready->port, 0);
    // Every start draws its own token; a token from an earlier run must not come back.
    EXPECT_NE(ready->token, earlier_token);
    earlier_token = ready->token;
    const auto folders = work_folders(tmp);
    ASSERT_EQ(folders.size(), 1u);
    // The name holds the pid of the service and 9 random bytes, which are 72 bits and so exactly
    // 12 characters.
    const std::regex name("kavrin-serve-" + std::to_string(started.pid) + "-[A-Za-z0-9_-]{12}");
    EXPECT_TRUE(std::regex_match(folders[0].substr(tmp.size() + 1), name)) << folders[0];
    EXPECT_EQ(testing::mode_of(folders[0]), 0700u);

    // The service answers on the port it printed (and nothing of the request is on stdout).
    testing::Client client(ready->port);
    // The request carries no token. Only the arrival of an answer and its Cache-Control field
    // matter here, not the status.
    ASSERT_TRUE(client.send("GET /v1/none HTTP/1.1\r\nHost: 127.0.0.1:" +
                            std::to_string(ready->port) + "\r\n\r\n"));
    const auto answer = client.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->field("Cache-Control"), "no-store");

    const auto sent = std::chrono::steady_clock::now();
    ::kill(started.pid, signal);
    const auto ran = started.wait();
    // No job runs, so the stop must not use up the 5 seconds of grace it gives the worker.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
    EXPECT_EQ(ran.status, 0);
    // Standard output holds the ready line and nothing else, even after a request and the stop.
    EXPECT_EQ(ran.out, ready->line);
    EXPECT_TRUE(work_folders(tmp).empty());
  }
}

TEST(Serve, PortsAndFailuresAfterTheWorkFolderIsMade) {
  Scratch scratch;
  const std::string root = scratch.folder("root");
  const std::string tmp = scratch.folder("tmp");
  auto first = testing::start(scratch, {"serve", "--root", root, "--port", "0"}, {"TMPDIR=" + tmp});
  const auto ready = ready_of(first);
  ASSERT_TRUE(ready);
  // The same port again: in use.
  for (const std::string& port : {std::to_string(ready->port), "+" + std::to_string(ready->port),
                                 "00" + std::to_string(ready->port)}) {
    // The three spellings stand for one number, so each must reach bind and fail there. Were "+"
    // or "00" not understood, the complaint would name --port instead.
    const auto ran = testing::run(scratch, {"serve", "--root", root, "--port", port}, {"TMPDIR=" + tmp});
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(ran.err, "kavrin: 127.0.0.1: Address already in use (os error 98)\n");
  }
  // Standard output closed: the complaint of say, and no work folder left behind.
  const auto full = testing::run(scratch, {"serve", "--root", root}, {"TMPDIR=" + tmp}, "/dev/full");
  // Writes to /dev/full fail for lack of space. The ready line is said after the work folder is
  // made, so this start has to remove its folder again.
  EXPECT_EQ(full.status, 3);
  EXPECT_NE(full.err, "");
  ::kill(first.pid, SIGTERM);
  EXPECT_EQ(first.wait().status, 0);
  // Covers both the service that was stopped and the start that failed in the same TMPDIR.
  EXPECT_TRUE(work_folders(tmp).empty());
  // An empty TMPDIR counts as unset.
  auto second = testing::start(scratch, {"serve", "--root", root}, {"TMPDIR="});
  ASSERT_TRUE(ready_of(second));
  // Other programs use /tmp too, so the search goes by the pid of this service.
  const std::string prefix = "kavrin-serve-" + std::to_string(second.pid) + "-";
  bool in_tmp = false;
  for (const std::string& name : testing::names_in("/tmp")) in_tmp = in_tmp || name.rfind(prefix, 0) == 0;
  EXPECT_TRUE(in_tmp);
  ::kill(second.pid, SIGTERM);
  EXPECT_EQ(second.wait().status, 0);
}

TEST(Serve, WholeNumbers) {
  EXPECT_EQ(whole_number("65535"), 65535u);
  EXPECT_EQ(whole_number("+80"), 80u);
  EXPECT_EQ(whole_number("0080"), 80u);
  EXPECT_EQ(whole_number("4294967295"), 4294967295u);
  // The one value with digits alone is one above the largest 32-bit number; the blank and the
  // second plus show that nothing but a single plus is skipped.
  for (const char* bad : {"", "+", "-1", "8a", "4294967296", " 1", "++1"}) {
    EXPECT_FALSE(whole_number(bad)) << bad;
  }
}

TEST(Serve, RandomTextIsUrlSafeBase64WithoutPadding) {
  EXPECT_EQ(url_base64(""), "");
  EXPECT_EQ(url_base64("f"), "Zg");
  EXPECT_EQ(url_base64("fo"), "Zm8");
  EXPECT_EQ(url_base64("foo"), "Zm9v");
  // These two bytes give the 6-bit values 62, 63 and 60. The first two are the places where the
  // URL alphabet has - and _ instead of + and /.
  EXPECT_EQ(url_base64("\xfb\xff"), "-_8");
  const auto token = random(32);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->size(), 43u);
  EXPECT_EQ(random(9)->size(), 12u);
}

}  // namespace
}  // namespace kavrin::serve
