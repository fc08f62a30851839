// The client against the fault-injecting host: a host that crashes, hangs, runs out of memory
// or breaks the framing costs the operation under way and the handles held, nothing else.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "kavrin_process/child.hpp"
#include "testing.hpp"

namespace kavrin_occt {
namespace {

using namespace kavrin_solid::kernel;
using testing::error_of;
using testing::fixture;
using testing::must;
using testing::root_shape;
using testing::started;
using testing::with_fault;

// Every test of this program uses the faulty host.
const bool SELECTED = (::setenv("KAVRIN_OCCT_HOST", KAVRIN_FAULT_HOST, 1), true);

// Provokes one failure of the host at a time and checks the text the client reports for it, then
// in some tests that the process is gone, that old handles are refused and that a later open
// works. The fault is chosen by the STEP text that with_fault makes from a fixture, so it travels
// to the host as an ordinary payload. This helper compares only the fixed beginning and end of the
// refusal text, leaving out the byte counts between them.
bool memory_text(const std::string& text) {
  return text.starts_with("memory limit: growing linear memory from ") &&
         text.ends_with(" bytes was refused");
}

TEST(Faults, AHostThatFailsCostsItsOperationAndItsHandles) {
  // The variable is set while the program's globals are initialised, ahead of the first look for
  // the host, whose result is kept for the whole process.
  ASSERT_TRUE(SELECTED);
  const std::string plate = fixture("plate.step");
  const struct {
    const char* fault;
    const char* text;  // the beginning of the failure's text
  } cases[] = {
      {"crash-open", "WASM runtime error: the kernel host ended during xcaf_import_step"},
      {"exit-open", "WASM runtime error: the kernel host ended during xcaf_import_step"},
      {"malformed-open", "WASM runtime error: the kernel's answer cannot be read: "},
      {"oversized-open", "WASM runtime error: the kernel host announced an answer of 4294967296 bytes"},
  };
  // The oversized case announces 4294967296 bytes, four times the 1 GiB of MAX_ANSWER, so the
  // client refuses it from the 8-byte head alone.
  for (const auto& c : cases) {
    auto k = started();
    ASSERT_TRUE(k);
    const Handle first = must(k->open(plate));
    const Handle second = must(k->open(plate));
    const Handle shape = root_shape(*k, second);
    const pid_t host = must(k->host_pid());
    // The open in the message runs only when the check fails; on a pass it starts no host.
    EXPECT_TRUE(error_of(k->open(with_fault(plate, c.fault))).starts_with(c.text))
        << c.fault << ": " << error_of(k->open(plate));
    EXPECT_TRUE(testing::gone_within(host, 2)) << c.fault;
    EXPECT_EQ(error_of(k->roots(first)), "no document " + std::to_string(first));
    EXPECT_EQ(error_of(k->roots(second)), "no document " + std::to_string(second));
    EXPECT_EQ(error_of(k->volume(shape)), "no shape " + std::to_string(shape));
    // The next operation runs in a fresh host, and no handle is given out twice.
    const auto third = k->open(plate);
    ASSERT_TRUE(third.ok()) << c.fault << ": " << third.error().text;
    // The client passes its next free numbers to the fresh host in the request head, so counting
    // goes on and a stale handle cannot name a new object.
    EXPECT_GT(*third, second);
    const Handle fresh = root_shape(*k, *third);
    EXPECT_GT(fresh, shape);
    const pid_t next = must(k->host_pid());
    k.reset();
    EXPECT_TRUE(testing::gone_within(next, 2)) << c.fault;
  }
}

TEST(Faults, FaultsInTheNextBooleanOrClassification) {
  const std::string plate = fixture("plate.step");
  for (const char* fault : {"crash-cut", "crash-contains"}) {
    auto k = started();
    ASSERT_TRUE(k);
    // The open itself must succeed here; the fault strikes only in the cut or the classification
    // that follows.
    const Handle d = must(k->open(with_fault(plate, fault)));
    const Handle shape = root_shape(*k, d);
    const auto failed = std::string(fault) == "crash-cut" ? error_of(k->cut(shape, shape))
                                                          : error_of(k->contains(shape, {1, 1, 1}));
    EXPECT_TRUE(failed.starts_with("WASM runtime error: the kernel host ended")) << failed;
  }
}

TEST(Faults, MemoryRefusalsAreReportedWhateverFollows) {
  const std::string plate = fixture("plate.step");
  for (const char* fault : {"alloc-open", "alloc-crash-open"}) {
    auto k = started(256 << 20);
    ASSERT_TRUE(k);
    // When the host dies after a refusal, the notice it left in the pipe is still read and takes
    // the place of the text about its end.
    const auto text = error_of(k->open(with_fault(plate, fault)));
    EXPECT_TRUE(memory_text(text)) << fault << ": " << text;
  }
  // A limit below what the import needs.
  auto k = started(24 << 20);
  ASSERT_TRUE(k);
  const auto text = error_of(k->open(fixture("perforated-60.step")));
  EXPECT_TRUE(memory_text(text)) << text;
}

TEST(Faults, AHangIsEndedAtTheTimeLimit) {
  ::setenv("KAVRIN_OCCT_SECONDS", "1", 1);
  // The limit is read when the client is constructed, so this client keeps 1 s after the variable
  // is unset and later clients are not affected.
  auto k = started();
  ::unsetenv("KAVRIN_OCCT_SECONDS");
  ASSERT_TRUE(k);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of(k->open(with_fault(fixture("plate.step"), "hang-open"))),
            "WASM runtime error: xcaf_import_step ran past its time limit of 1 s");
  // The client waits 1 s plus 5 s of grace, then up to 1 s for the host to leave once its input is
  // closed: about 7 s in all.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(8));
}

TEST(Faults, NoHostOutlivesAKilledKavrin) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto k = Native::start(testing::LIMIT);
    // A process id of 0 stands for a failed start and is caught by the check in the parent.
    const pid_t host = k.ok() ? *k.value()->host_pid() : 0;
    [[maybe_unused]] const ssize_t n = ::write(report[1], &host, sizeof host);
    // The child must stay here holding its client; returning would run the remaining tests a
    // second time. SIGKILL then ends it without any destructor, so the host has to go without the
    // help of ~Host.
    for (;;) ::pause();
  }
  ::close(report[1]);
  pid_t host = 0;
  const ssize_t got = ::read(report[0], &host, sizeof host);
  ::close(report[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The checks come after the kill and the wait, so a failed one leaves no paused child behind.
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof host));
  ASSERT_GT(host, 0);
  EXPECT_TRUE(testing::gone_within(host, 3));
}

TEST(Faults, TheAbortPathKillsEveryEnlistedHost) {
  auto k = started();
  ASSERT_TRUE(k);
  const pid_t host = must(k->host_pid());
  kavrin::process::kill_enlisted();
  siginfo_t info{};
  // Killed, not yet reaped: the client reaps it when the kernel is dropped.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(host), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(info.si_code, CLD_KILLED);
  k.reset();
  EXPECT_TRUE(testing::gone_within(host, 2));
}

}  // namespace
}  // namespace kavrin_occt
