// The compare command end to end: its three ways of delivering, the run folder, the abort.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "dxf_plate.hpp"
#include "testing/dwg_writer.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/json/codec.hpp"
#include "program_run.hpp"
#include "two_plates.hpp"
#include "zip_builder.hpp"

namespace kavrin {
namespace {

using testing::Deliveries;
using testing::Scratch;
using testing::put;
using testing::run;
using testing::contents;
namespace json = kavrin_model::json;

// Works out the expected exit status from the result itself and not through outcome_of, so the two
// check each other. The order matters: one modified part together with one open review gives 2 and
// not 1.
int outcome_status(const kavrin_model::contract::RunResult& result) {
  const auto& c = result.issue_counts;
  if (result.completeness != kavrin_model::contract::Completeness::Complete || c.review ||
      !result.unresolved.empty()) {
    return 2;
  }
  return c.modified + c.added + c.removed == 0 ? 0 : 1;
}

// The record starts as zeros, so a path that cannot be looked up gives mode 0 and fails the
// comparison. The mask drops the file type and keeps the permission and special bits.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(Compare, ResultOnStandardOutputOrInAFile) {
  Deliveries d;
  const auto ran = run(d.scratch, {"compare", d.a, d.b});
  auto result = kavrin_model::contract::RunResult::from_json(ran.out);
  ASSERT_TRUE(result.ok()) << ran.out << ran.err;
  EXPECT_EQ(ran.status, outcome_status(*result));
  // The two deliveries differ in one part, so the tests that use them cannot end with status 0.
  EXPECT_EQ(result->issue_counts.modified, 1u);
  EXPECT_EQ(ran.out.back(), '\n');

  const std::string file = d.scratch / "result.json";
  const auto to_file = run(d.scratch, {"compare", d.a, d.b, "--out", file});
  EXPECT_EQ(to_file.status, ran.status);
  // With --out nothing may be printed, so the result is not delivered twice.
  EXPECT_EQ(to_file.out, "");
  EXPECT_TRUE(kavrin_model::contract::RunResult::from_json(contents(file)).ok());

  // The file left by the run before stands in the way now, so the same command is refused with 3,
  // the status of a complaint.
  const auto again = run(d.scratch, {"compare", d.a, d.b, "--out", file});
  EXPECT_EQ(again.status, 3);
  EXPECT_EQ(again.err, "kavrin: " + file + ": there is a file of this name; --force replaces it\n");
  // Once the file may be replaced, the status is again that of the comparison.
  EXPECT_EQ(run(d.scratch, {"compare", d.a, d.b, "--out", file, "--force"}).status, ran.status);
}

// A plate drawn as DWG by the test writer and the same plate as DXF: the same part.
TEST(Compare, ADwgPlateAndTheSameDxfPlateAreTheSame) {
  using namespace kavrin_io_dwg::testing;
  using Kind = DwgEntity::Kind;
  Scratch scratch;
  const std::string a = scratch / "a", b = scratch / "b";
  ::mkdir(a.c_str(), 0755);
  ::mkdir(b.c_str(), 0755);
  R2000Drawing dwg;
  dwg.layers = {"0", "CUT", "ETCH"};
  DwgEntity outline, hole, etch;
  outline.kind = Kind::Polyline, outline.layer = 1, outline.closed = true;
  // The second point carries 1 as its third number, and the DXF outline below has to carry the
  // same for the plates to match.
  outline.points = {{0, 0, 0}, {100, 0, 1}, {100, 50, 0}, {0, 50, 0}};
  // The circle is given by its radius of 4, while hole() below takes the diameter of 8.
  hole.kind = Kind::Circle, hole.layer = 1, hole.points = {{20, 20, 0}}, hole.radius = 4;
  etch.layer = 2, etch.points = {{10, 40, 0}, {60, 40, 0}};
  dwg.entities = {outline, hole, etch};
  put(a + "/plate.dwg", write_r2000(r2000_drawing(dwg)).bytes);
  put(b + "/plate.dxf", kavrin_inspect::testing::drawing()
                            .polyline({{0, 0}, {100, 0, 1}, {100, 50}, {0, 50}}, true)
                            .hole(20, 20, 8)
                            .etch(10, 40, 60, 40)
                            .dxf());
  const auto ran = run(scratch, {"compare", a, b});
  // Status 0 asks for more than equal shapes: the result must be complete and leave nothing
  // unresolved. On a mismatch the first 4000 characters of it are shown.
  EXPECT_EQ(ran.status, 0) << ran.out.substr(0, 4000) << ran.err;
}

TEST(Compare, RunFolder) {
  Deliveries d;
  const std::string folder = d.scratch / "run";
  const auto ran = run(d.scratch, {"compare", d.a, d.b, "--output", folder, "--formats", "json"});
  const std::string run_json = contents(folder + "/run.json");
  // What is printed and what the folder keeps must be the same text, byte for byte.
  EXPECT_EQ(ran.out, run_json);
  auto document = json::parse(run_json);
  ASSERT_TRUE(document.ok()) << run_json << ran.err;
  const auto& object = *document->as_object();
  EXPECT_EQ(*object.find("state")->as_string(), "done");
  // run.json does not list itself, only the files that were delivered beside it.
  EXPECT_EQ(*object.find("files"), json::Value(json::Array{"result.json"}));
  EXPECT_EQ(*object.find("format")->as_string(), "kavrin.run");
  // The key is present and null after a good run, so a reader need not test whether it exists.
  EXPECT_TRUE(object.find("error")->is_null());
  // The folder and its files are open to their owner alone: 0700 for the folder, 0600 for the
  // result.
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder + "/result.json") & 0777, 0600u & ~0u);
  auto result = kavrin_model::contract::RunResult::from_json(contents(folder + "/result.json"));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(ran.status, outcome_status(*result));
  // With a changed part in the deliveries "same" is ruled out, so any status but 1 must go with
  // "review".
  EXPECT_EQ(*object.find("outcome")->as_string(), ran.status == 1 ? "changed" : "review");
  // run.json gets its id before the comparison, and it must be the one that the result carries.
  EXPECT_EQ(*object.find("run_id")->as_string(), result->run_id.text());
}

// The side findings of a result: "code" or "code(limit)".
std::vector<std::string> side_codes(const kavrin_model::contract::RunResult& result) {
  std::vector<std::string> out;
  for (const auto& d : result.unresolved) {
    std::string s(d.code.text());
    // The parameter is expected to hold text; std::get throws on any other type, which fails the
    // test.
    if (auto limit = d.params.find("limit"); limit != d.params.end())
      s += "(" + std::get<std::string>(limit->second.variant) + ")";
    out.push_back(s);
  }
  return out;
}

// A folder that is only too large names the limit; a damaged archive says so. Either leaves the
// side incomplete and the run partial.
TEST(Compare, LimitOrDamageOfADelivery) {
  Deliveries d;
  const std::string many = d.scratch / "many";
  ::mkdir(many.c_str(), 0755);
  // One file more than the 5000 a side may hold. The files are empty, so the limits on bytes stay
  // out of play.
  for (int i = 0; i < 5001; ++i) put(many + "/" + std::to_string(i) + ".txt", "");
  const std::string damaged = d.scratch / "damaged.zip";
  kavrin_zip::testing::ZipBuilder zip;
  zip.add("nowhere.dxf", "0").declare_offset(1);  // an entry that does not open
  put(damaged, zip.build());
  struct Case {
    std::string b;
    std::vector<std::string> expected;
  };
  const Case cases[] = {{many, {"file.limit_exceeded(files_per_side)"}},
                        {damaged, {"file.archive_damaged"}}};
  for (const Case& c : cases) {
    const auto ran = run(d.scratch, {"compare", d.a, c.b});
    auto result = kavrin_model::contract::RunResult::from_json(ran.out);
    ASSERT_TRUE(result.ok()) << ran.err;
    // The whole list is compared, so an extra finding fails the test just as a missing one does.
    EXPECT_EQ(side_codes(*result), c.expected) << c.b;
    EXPECT_EQ(result->completeness, kavrin_model::contract::Completeness::Partial) << c.b;
    EXPECT_EQ(ran.status, 2) << c.b;
  }
}

TEST(Compare, OptionChecksBeforeAnythingIsRead) {
  Scratch scratch;
  // The message shows the refused piece as it was cut. For "json," the piece is empty, so the
  // semicolon follows a space; for "json, pdf" it begins with a space, which makes two in a row.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--profile", "bent"}, "--profile is flat: flat parts cut from sheet"},
      {{"--output", "f", "--out", "o"}, "--output is a folder and --out a file: one of the two"},
      {{"--locale", "de"}, "--formats, --locale and --reference go with --output"},
      {{"--reference", "X"}, "--formats, --locale and --reference go with --output"},
      {{"--output", "f", "--formats", "json,"},
       "unknown format ; a run writes json, pdf, pdf-letter, xlsx and csv"},
      {{"--output", "f", "--formats", "json, pdf"},
       "unknown format  pdf; a run writes json, pdf, pdf-letter, xlsx and csv"},
      {{"--output", "f", "--locale", "DE"}, "--locale is en, de, fr, it, es or pl"},
  };
  for (const Case& c : cases) {
    // Neither path exists, so a program that read the inputs first would complain about them and
    // not about the option.
    std::vector<std::string> args{"compare", "missing-a", "missing-b"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto ran = run(scratch, args);
    EXPECT_EQ(ran.status, 3);
    // Only the first line is compared, as a usage complaint may go on with the usage text.
    EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), "kavrin: " + c.message);
  }
}

TEST(Compare, AComplaintAfterTheFolderWasBegunMarksItFailed) {
  Deliveries d;
  const std::string folder = d.scratch / "run";
  // The parent folder is missing, so this write fails after the run folder was begun and before
  // result.json is due. That is the gap in which a run has to be marked as failed.
  const std::string normalized = d.scratch / "no-such-folder/n.json";
  const auto ran = run(d.scratch, {"compare", d.a, d.b, "--output", folder, "--normalized",
                                   normalized});
  EXPECT_EQ(ran.status, 3);
  EXPECT_EQ(ran.out, "");
  auto document = json::parse(contents(folder + "/run.json"));
  ASSERT_TRUE(document.ok());
  const auto& object = *document->as_object();
  EXPECT_EQ(*object.find("state")->as_string(), "failed");
  EXPECT_EQ(*object.find("files"), json::Value(json::Array{}));
  EXPECT_EQ(*object.find("error")->as_object()->find("code")->as_string(), "failed");
  // contents() gives this word for a file that is not there.
  EXPECT_EQ(contents(folder + "/result.json"), "<missing>");
}

// Asks up to 200 times with 10 ms between, about two seconds in all. A process that has ended but
// was not yet collected by its parent still answers signal 0, so the state Z in /proc counts as
// gone too.
bool gone(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    if (::kill(pid, 0) != 0) return true;
    const std::string stat = contents("/proc/" + std::to_string(pid) + "/stat");
    // The program name stands in parentheses and may hold a closing one itself, so the last one is
    // searched for. The state letter is two characters further on, as in "42 (sh) Z".
    const auto close = stat.rfind(')');
    if (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(Compare, TermDuringAReaderProgramAbortsTheRun) {
  Deliveries d;
  // A release whose file structure is not checked goes to the reader as it is.
  put(d.b + "/drawing.dwg", "AC1021" + std::string(256, '\0'));
  // A slow reader that starts a child of its own and records both process ids.
  const std::string reader = d.scratch / "slow-reader";
  // The child's id is written first, so once reader.pid has its text, child.pid is filled as well.
  // The wait keeps the script alive as long as its child sleeps.
  put(reader,
      "#!/bin/sh\n/bin/sleep 60 &\necho $! > " + d.scratch / "child.pid" + "\necho $$ > " +
          d.scratch / "reader.pid" + "\nwait\n",
      0755);
  const std::string folder = d.scratch / "run";
  const auto started = testing::start(d.scratch, {"compare", d.a, d.b, "--output", folder},
                                      {"KAVRIN_DWG_READER=" + reader});
  std::string reader_pid;
  // Waits about ten seconds at most. The shell creates the file before echo fills it, so an empty
  // text means waiting on, just like a missing file.
  for (int i = 0; i < 1000 && (reader_pid.empty() || reader_pid == "<missing>"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reader_pid = contents(d.scratch / "reader.pid");
  }
  ASSERT_NE(reader_pid, "<missing>") << "the reader program was not started";
  ::kill(started.pid, SIGTERM);
  const auto ran = started.wait();
  EXPECT_EQ(ran.status, 3);
  EXPECT_EQ(ran.err, "kavrin: aborted; no result was written\n");
  // Being stopped has a state of its own, apart from the "failed" that a complaint leaves.
  auto document = json::parse(contents(folder + "/run.json"));
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(*document->as_object()->find("state")->as_string(), "aborted");
  EXPECT_TRUE(gone(std::stoi(reader_pid)));
  // Stopping the reader alone would leave its child asleep for up to a minute, so both must be
  // gone.
  EXPECT_TRUE(gone(std::stoi(contents(d.scratch / "child.pid"))));
}

}  // namespace
}  // namespace kavrin
