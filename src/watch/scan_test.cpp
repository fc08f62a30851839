/*
 * Runs the watch code against real files in scratch folders, from the rules for names up to the
 * output folder of a finished run. The first tests call the snapshot and digest functions
 * directly; the fixtures below keep one scan state across calls and pass the time in as a number,
 * so no test sleeps. The order of the calls is part of each case: a first scan records a job's
 * stamps, a later one finds it due, and the output functions then take that due job. An expected
 * digest is computed here separately from the names and contents.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include "kavrin_model/sha256.hpp"
#include "kavrin_watch/scan.hpp"
#include "scratch.hpp"

namespace kavrin_watch {
namespace {

using kavrin::testing::Scratch;
using namespace std::chrono_literals;

// The pairs mark the edges of the rule. A prefix counts at the start alone, so "x~$" is an
// ordinary name. An ending needs its dot, so "part" and "download" are ordinary while ".part" is
// transient, and it must be the last thing in the name, which lets "x.tmpl" through. Case does not
// matter, and a name of one character is not transient.
TEST(TransientNames, AreTheFilesStillBeingWritten) {
  const std::pair<const char*, bool> cases[] = {
      {"~$bom.xlsx", true}, {".~lock.bom.xlsx#", true}, {"bom.xlsx.part", true},
      {"x.partial", true},  {"x.crdownload", true},     {"x.download", true},
      {"x.filepart", true}, {"X.TMP", true},            {".tmp", true},
      {".part", true},      {"~", false},               {".", false},
      {"bom.xlsx", false},  {"part", false},            {"x.tmpl", false},
      {"x~$", false},       {".note", false},           {"download", false},
  };
  // The name is streamed into the message because the loop runs all cases from one line.
  for (const auto& [name, transient] : cases) EXPECT_EQ(transient_name(name), transient) << name;
}

// As plain bytes '-' (0x2D) sorts before '/' (0x2F), which would put "j/a/x-z" ahead of "j/a/x/y".
// Compared by component, "x" is a prefix of "x-z" and comes first, together with what lies below
// it. The digest depends on this order.
TEST(PathOrder, ComparesComponentByComponent) {
  // The entries are given out of order, so the expected sequence can come from the map's
  // comparison alone.
  FileMap files{{"j/a/x-z", {}}, {"j/a/x/y", {}}, {"j/a/x", {}}, {"j/a/w", {}}};
  std::vector<std::string> order;
  for (const auto& [path, stamp] : files) order.push_back(path);
  EXPECT_EQ(order, (std::vector<std::string>{"j/a/w", "j/a/x", "j/a/x/y", "j/a/x-z"}));
}

// A job with one file per side unless the test lays it out otherwise.
struct Job {
  // Declared before the path, whose initializer uses it: members are initialized in the order of
  // their declaration.
  Scratch scratch;
  std::string path = scratch.folder("jobs/j");
  // Not called by the constructor: a test that wants another layout leaves it out and fills the
  // folder itself.
  void side_files() {
    scratch.file("jobs/j/a/part.dxf", "a");
    scratch.file("jobs/j/b/part.dxf", "b");
  }
};

// A job that is not ready is a success holding no inputs, not an error, so each case checks both
// levels.
TEST(Readiness, FollowsTheLayoutOfAJob) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each gets its
    // scratch folder as the argument.
    void (*lay_out)(Scratch&);
    bool ready;
  };
  const Case cases[] = {
      {"two side folders", [](Scratch& s) { s.file("jobs/j/a/x.dxf"); s.file("jobs/j/b/x.dxf"); }, true},
      {"zip files, upper case", [](Scratch& s) { s.file("jobs/j/A.ZIP"); s.file("jobs/j/B.zip"); }, true},
      {"a note inside a side", [](Scratch& s) { s.file("jobs/j/a/.note"); s.file("jobs/j/b/x"); }, true},
      {"no side b", [](Scratch& s) { s.file("jobs/j/a/x.dxf"); }, false},
      {"a and A.zip", [](Scratch& s) { s.file("jobs/j/a/x"); s.file("jobs/j/A.zip"); s.file("jobs/j/b/x"); }, false},
      {"a and A", [](Scratch& s) { s.file("jobs/j/a/x"); s.file("jobs/j/A/x"); s.file("jobs/j/b/x"); }, false},
      {"side a a link", [](Scratch& s) { s.file("real/x"); s.link("jobs/j/a", s / "real"); s.file("jobs/j/b/x"); }, false},
      {"a link deep inside", [](Scratch& s) { s.file("jobs/j/a/x"); s.folder("jobs/j/b/1/2"); s.file("jobs/j/b/y"); s.link("jobs/j/b/1/2/l", "/etc/passwd"); }, false},
      {"a zip side that is a link", [](Scratch& s) { s.file("z.zip"); s.link("jobs/j/a.zip", s / "z.zip"); s.file("jobs/j/b/x"); }, false},
      {"partial download", [](Scratch& s) { s.file("jobs/j/a/x"); s.file("jobs/j/b/bom.xlsx.part"); }, false},
      {"office lock file", [](Scratch& s) { s.file("jobs/j/a/x"); s.file("jobs/j/b/sub/~$bom.xlsx"); }, false},
      {"empty side", [](Scratch& s) { s.file("jobs/j/a/x"); s.folder("jobs/j/b"); }, false},
      {"only empty folders", [](Scratch& s) { s.file("jobs/j/a/x"); s.folder("jobs/j/b/1/2"); s.folder("jobs/j/b/3"); }, false},
      {"a pipe in a side", [](Scratch& s) { s.file("jobs/j/a/x"); s.folder("jobs/j/b"); s.fifo("jobs/j/b/p"); }, false},
      {"a side that is a file without .zip", [](Scratch& s) { s.file("jobs/j/a"); s.file("jobs/j/b/x"); }, false},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so that no layout sees the files of the one before.
    Scratch scratch;
    scratch.folder("jobs/j");
    c.lay_out(scratch);
    auto inputs = snapshot_job(scratch / "jobs/j");
    ASSERT_TRUE(inputs) << c.what << ": " << inputs.error().text;
    EXPECT_EQ(inputs->has_value(), c.ready) << c.what;
  }
}

// The 300 nested folders go past the limit of 256 below a side. The walk gives up when it meets
// the folder one level too deep, before it reaches the file at the bottom.
TEST(Readiness, ASideNestedTooDeeplyIsNotReadyAndDoesNotExhaustTheStack) {
  Job job;
  job.scratch.file("jobs/j/a/x");
  std::string deep = "jobs/j/b";
  for (int i = 0; i < 300; ++i) deep += "/d";
  job.scratch.file(deep + "/x");
  auto inputs = snapshot_job(job.path);
  ASSERT_TRUE(inputs);
  EXPECT_FALSE(inputs->has_value());
}

// Sides are matched without regard to case but reported with the spelling on disk, here "A" and
// "B.zip". A zip side counts as one file, so the total is two files below A and the zip itself.
TEST(Snapshot, NamesTheSidesAsListedAndStampsEveryFile) {
  Job job;
  job.scratch.file("jobs/j/A/part 1.dxf", "12345");
  job.scratch.file("jobs/j/A/sub/bom.csv", "1");
  job.scratch.file("jobs/j/B.zip", "zip");
  auto inputs = snapshot_job(job.path);
  ASSERT_TRUE(inputs && *inputs);
  EXPECT_EQ((*inputs)->a, job.path + "/A");
  EXPECT_EQ((*inputs)->b, job.path + "/B.zip");
  ASSERT_EQ((*inputs)->files.size(), 3u);
  const FileStamp& stamp = (*inputs)->files.at(job.path + "/A/part 1.dxf");
  EXPECT_EQ(stamp.size, 5u);
  EXPECT_TRUE(stamp.modified.has_value());
}

// The digest as the rule states it, from the names and contents alone.
std::string expected_digest(const std::vector<std::pair<std::string, std::string>>& files) {
  // For each file the outer hash takes the length of the name, the name, and then the hash of the
  // content. The length in front keeps the border between names and hashes fixed.
  kavrin_model::Sha256 outer;
  for (const auto& [name, content] : files) {
    std::uint8_t length[8] = {};
    // The length goes in as eight bytes, lowest first, whatever the byte order of the machine: a
    // name of 5 bytes gives 05 and seven zeros.
    for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(name.size() >> (8 * i));
    outer.update(std::span<const std::uint8_t>(length, 8));
    outer.update(name);
    const auto inner = kavrin_model::sha256(content);
    outer.update(std::span<const std::uint8_t>(inner.data(), inner.size()));
  }
  const auto digest = outer.finish();
  char hex[21] = {};
  // Only the first 10 bytes of the hash are used, which gives 20 hex digits. Each call writes two
  // digits and a terminator that the next call overwrites; the last terminator lands in the final
  // element of the array.
  for (int i = 0; i < 10; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

// The expected list starts with "B.zip" because 'B' sorts before 'a' as a byte, and it has "a/x/y"
// before "a/x-z", the order of the map rather than that of whole strings.
TEST(Digest, FeedsRelativeNamesAndContentsInPathOrder) {
  Job job;
  job.scratch.file("jobs/j/a/x/y", "first");
  job.scratch.file("jobs/j/a/x-z", "second");
  job.scratch.file("jobs/j/B.zip", std::string(200'000, 'z'));  // several blocks
  auto inputs = snapshot_job(job.path);
  ASSERT_TRUE(inputs && *inputs);
  auto name = job_inputs_digest(job.path, (*inputs)->files);
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, expected_digest({{"B.zip", std::string(200'000, 'z')}, {"a/x/y", "first"}, {"a/x-z", "second"}}));
  EXPECT_EQ(name->size(), 20u);

  // The job folder's own name does not enter it.
  ASSERT_EQ(::rename(job.path.c_str(), (job.scratch / "jobs/other").c_str()), 0);
  // The snapshot is taken again because its keys hold the full path, which the rename has changed;
  // the digest uses the part below the job folder.
  auto moved = snapshot_job(job.scratch / "jobs/other");
  ASSERT_TRUE(moved && *moved);
  EXPECT_EQ(job_inputs_digest(job.scratch / "jobs/other", (*moved)->files).value(), *name);
}

// The swap comes after the snapshot, so the map still lists the path as a regular file and the
// refusal has to come from the digest step.
TEST(Digest, RefusesAnInputSwappedForALinkOrAPipe) {
  for (const bool pipe : {false, true}) {
    Job job;
    job.side_files();
    auto inputs = snapshot_job(job.path);
    ASSERT_TRUE(inputs && *inputs);
    ::unlink((job.path + "/b/part.dxf").c_str());
    if (pipe) {
      job.scratch.fifo("jobs/j/b/part.dxf");
    } else {
      // The link leads to a file with the same content as the one removed, so a digest that
      // followed it would succeed and fail this test.
      job.scratch.link("jobs/j/b/part.dxf", job.scratch.file("outside", "b"));
    }
    auto name = job_inputs_digest(job.path, (*inputs)->files);
    EXPECT_FALSE(name) << (pipe ? "pipe" : "link");
  }
}

// The flag is set before the call, so even these one-byte inputs must give no digest. The error
// number matters: the scan takes ECANCELED as the end of the tick and not as a failure of the job.
TEST(Digest, StopsBetweenBlocksWhenAsked) {
  Job job;
  job.side_files();
  auto inputs = snapshot_job(job.path);
  std::atomic<bool> stop{true};
  auto name = job_inputs_digest(job.path, (*inputs)->files, &stop);
  ASSERT_FALSE(name);
  EXPECT_EQ(name.error().number, ECANCELED);
}

// Holds the scan state that successive calls share, with a settle time of 10 seconds. The times
// passed in are plain durations, so a test moves the clock by choosing the next number.
class Scanning : public ::testing::Test {
 protected:
  // Must stay ahead of the scan state, whose initializer creates the watched folder through it.
  Scratch scratch;
  ScanState scan{scratch.folder("jobs"), 10s, {}};

  // Every call is a real tick that changes the scan state, so tests also call it just to record a
  // job and drop the result. A failed scan is reported here, since the empty list it returns would
  // otherwise look like "nothing due".
  std::vector<std::string> due_at(Moment now) {
    auto due = scan_watched_folder(scan, now);
    EXPECT_TRUE(due) << (due ? "" : due.error().text);
    std::vector<std::string> names;
    if (due) {
      for (const DueJob& job : *due) names.push_back(job.name);
    }
    return names;
  }
  void make_job(const std::string& name) {
    scratch.file("jobs/" + name + "/a/x.dxf", "a");
    scratch.file("jobs/" + name + "/b/x.dxf", "b");
  }
  // The modified time is derived from the length: 7 bytes give second 2007. Two calls with
  // contents of equal length would therefore leave equal stamps, and a scan would see no change.
  void touch(const std::string& relative, std::string_view bytes) {
    kavrin::testing::put(scratch / relative, bytes);
    // A distinct time, whatever the file system's clock granularity.
    const timespec times[2] = {{1000, 0}, {static_cast<time_t>(2000 + bytes.size()), 0}};
    ::utimensat(AT_FDCWD, (scratch / relative).c_str(), times, 0);
  }
};

// The job is recorded at 0s, so 9s is one second short and 10s is enough. The edit is seen at 31s,
// which becomes the new start: 40s is again too early and 41s is due.
TEST_F(Scanning, RunsAJobOnceItsInputsHaveSettled) {
  make_job("j");
  EXPECT_TRUE(due_at(0s).empty());
  EXPECT_TRUE(due_at(9s).empty());
  EXPECT_EQ(due_at(10s), std::vector<std::string>{"j"});
  EXPECT_TRUE(due_at(30s).empty());  // handled for these stamps

  touch("jobs/j/b/x.dxf", "changed");  // restarts the wait
  EXPECT_TRUE(due_at(31s).empty());
  EXPECT_TRUE(due_at(40s).empty());
  EXPECT_EQ(due_at(41s), std::vector<std::string>{"j"});
}

// While the transient name is there the job is not ready and has no state, so the 20 seconds
// before the rename count for nothing. The wait starts at 21s, when the job is first seen ready.
TEST_F(Scanning, WaitsAfterATransientNameIsGone) {
  make_job("j");
  scratch.file("jobs/j/b/bom.xlsx.part");
  EXPECT_TRUE(due_at(0s).empty());
  EXPECT_TRUE(due_at(20s).empty());
  ASSERT_EQ(::rename((scratch / "jobs/j/b/bom.xlsx.part").c_str(), (scratch / "jobs/j/b/bom.xlsx").c_str()), 0);
  EXPECT_TRUE(due_at(21s).empty());
  EXPECT_EQ(due_at(31s), std::vector<std::string>{"j"});
}

// The hidden folder and the loose file are left out when names are listed. The name that is not
// UTF-8 no longer matches its folder once converted, so it must leave no state behind, hence the
// count of 2.
TEST_F(Scanning, OrdersJobsByNameAndIgnoresHiddenAndUndecodableOnes) {
  for (const char* name : {"b-job", "a-job", ".incoming", "bad\xff"}) make_job(name);
  scratch.file("jobs/loose-file");
  due_at(0s);
  EXPECT_EQ(due_at(10s), (std::vector<std::string>{"a-job", "b-job"}));
  EXPECT_EQ(scan.jobs.size(), 2u);
}

// Under its new name the job is unknown at 11s and waits until 21s. Its digest is unchanged, as
// the job folder's name is not part of it, so the existing result folder is found and the job is
// marked handled without becoming due.
TEST_F(Scanning, AFinishedJobIsFoundFinishedAlsoUnderANewName) {
  make_job("j");
  due_at(0s);
  auto due = scan_watched_folder(scan, 10s);
  ASSERT_TRUE(due && due->size() == 1);
  scratch.folder("jobs/j/results/" + (*due)[0].result_name);
  ASSERT_EQ(::rename((scratch / "jobs/j").c_str(), (scratch / "jobs/k").c_str()), 0);
  EXPECT_TRUE(due_at(11s).empty());
  EXPECT_TRUE(due_at(21s).empty());
  EXPECT_TRUE(scan.jobs.at("k").handled);
}

// The edit is recorded at 11s and due at 21s. The result folder's name comes from the contents, so
// the second run cannot collide with the first.
TEST_F(Scanning, ChangedInputsOfAFinishedJobGiveASecondResultName) {
  make_job("j");
  due_at(0s);
  auto first = scan_watched_folder(scan, 10s);
  ASSERT_TRUE(first && first->size() == 1);
  touch("jobs/j/a/x.dxf", "edited");
  due_at(11s);
  auto second = scan_watched_folder(scan, 21s);
  ASSERT_TRUE(second && second->size() == 1);
  EXPECT_NE((*first)[0].result_name, (*second)[0].result_name);
}

// A missing job folder is skipped, but the same error on the watched folder itself has to reach
// the caller.
TEST_F(Scanning, AnUnreadableWatchedFolderFailsTheTick) {
  ASSERT_EQ(::rmdir(scan.folder.c_str()), 0);
  EXPECT_FALSE(scan_watched_folder(scan, 0s));
}

// Starts each test from a job that a scan has just returned as due, with the stamps and result
// name that the output functions compare against later.
class Outputs : public Scanning {
 protected:
  DueJob due() {
    make_job("j");
    due_at(0s);
    auto jobs = scan_watched_folder(scan, 10s);
    EXPECT_TRUE(jobs && jobs->size() == 1);
    return (*jobs)[0];
  }
};

// Walks through both ends of a run. Preparing removes the left-over of an earlier run, and
// finishing renames the folder with its contents. The second round shows that discarding removes
// the unfinished folder and leaves the finished result in place.
TEST_F(Outputs, PrepareFinishAndDiscard) {
  const DueJob job = due();
  scratch.file("jobs/j/results/.unfinished-old/run.json");
  auto out = prepare_job_output(scan, job);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, scratch / ("jobs/j/results/.unfinished-" + job.result_name));
  EXPECT_EQ(kavrin::testing::names_in(scratch / "jobs/j/results"),
            std::set<std::string>{".unfinished-" + job.result_name});

  scratch.file("jobs/j/results/.unfinished-" + job.result_name + "/result.json");
  auto finished = finish_job_output(scan, job);
  ASSERT_TRUE(finished && *finished);
  EXPECT_EQ(**finished, scratch / ("jobs/j/results/" + job.result_name));
  EXPECT_EQ(kavrin::testing::names_in(**finished), std::set<std::string>{"result.json"});

  ASSERT_TRUE(prepare_job_output(scan, job));
  discard_job_output(scan, job);
  EXPECT_EQ(kavrin::testing::names_in(scratch / "jobs/j/results"), std::set<std::string>{job.result_name});
}

// Size and times are put back after the edit, so the stamps still match and only the digest can
// tell. The outcome is a success without a path: the output is gone, and the job's state is erased
// so that the next scan starts a new wait.
TEST_F(Outputs, AnInputChangedDuringTheRunWithoutNewStampsIsNoticed) {
  const DueJob job = due();
  ASSERT_TRUE(prepare_job_output(scan, job));
  struct stat before {};
  ::stat((scratch / "jobs/j/a/x.dxf").c_str(), &before);
  kavrin::testing::put(scratch / "jobs/j/a/x.dxf", "z");  // same size
  // Restores the access time as well as the modified time, in the order utimensat expects.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ::utimensat(AT_FDCWD, (scratch / "jobs/j/a/x.dxf").c_str(), times, 0);
  auto finished = finish_job_output(scan, job);
  ASSERT_TRUE(finished);
  EXPECT_FALSE(finished->has_value());
  EXPECT_TRUE(kavrin::testing::names_in(scratch / "jobs/j/results").empty());
  EXPECT_EQ(scan.jobs.count("j"), 0u);
}

// One link stands directly in the results folder and one inside a left-over folder, since removal
// meets them on different paths: as the entry itself and while walking down a tree.
TEST_F(Outputs, LeftOversThatAreLinksAreRemovedWithoutFollowingThem) {
  const DueJob job = due();
  const std::string home = scratch.folder("home");
  scratch.file("home/thesis.txt", "precious");
  scratch.folder("jobs/j/results/.unfinished-dir");
  scratch.link("jobs/j/results/.unfinished-x", home);
  scratch.link("jobs/j/results/.unfinished-dir/inner", home);
  ASSERT_TRUE(prepare_job_output(scan, job));
  EXPECT_EQ(kavrin::testing::contents(scratch / "home/thesis.txt"), "precious");
  EXPECT_EQ(kavrin::testing::names_in(scratch / "jobs/j/results"),
            std::set<std::string>{".unfinished-" + job.result_name});
}

// The link's target holds a folder that the clean-up would remove by its name, so its survival
// shows that the link was refused before anything was listed.
TEST_F(Outputs, AResultsFolderThatIsALinkIsNeverFollowed) {
  const DueJob job = due();
  const std::string elsewhere = scratch.folder("elsewhere");
  scratch.folder("elsewhere/.unfinished-x");
  scratch.link("jobs/j/results", elsewhere);
  EXPECT_FALSE(prepare_job_output(scan, job));
  EXPECT_EQ(kavrin::testing::names_in(elsewhere), std::set<std::string>{".unfinished-x"});
}

}  // namespace
}  // namespace kavrin_watch
