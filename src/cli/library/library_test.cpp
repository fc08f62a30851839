// The project commands end to end: save, open and merge as a person runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dxf_plate.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/main.hpp"
#include "kavrin_library/project_file.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/run_id.hpp"
#include "program_run.hpp"
#include "two_plates.hpp"

namespace kavrin {
namespace {

using kavrin_inspect::testing::plate;
using testing::contents;
using testing::put;
using testing::run;
using testing::Deliveries;
using testing::Scratch;
namespace json = kavrin_model::json;
namespace project = kavrin_library::project;


// A usage complaint can be followed by the usage text, so the tests compare the first line.
// Without a line feed find gives npos, and substr then takes the whole text.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// A file that does not parse records a failure and gives an empty project. ASSERT_TRUE cannot
// stand here, because it returns without a value.
project::Opened read_project(const std::string& path) {
  auto opened = project::read(contents(path));
  EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().message());
  return opened.ok() ? std::move(opened).value() : project::Opened{};
}

// Writes a project that a test has edited in memory straight to a file, without the save command.
// Side A goes in as a null pointer when it is absent; without side B no deliveries are written.
void put_project(const std::string& path, const project::Opened& opened) {
  std::optional<project::Deliveries> inside;
  if (opened.b) inside.emplace(project::Deliveries{opened.a ? &*opened.a : nullptr, *opened.b});
  auto bytes = project::write(opened.project, inside ? &*inside : nullptr);
  ASSERT_TRUE(bytes.ok());
  put(path, *bytes);
}

// The result without its timings, which differ from run to run.
json::Value timeless(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.ok()) << text;
  if (!value.ok()) return {};
  json::Object object = *value->as_object();
  // The member is overwritten and not compared, so both results end with the same null. It would
  // also be added where it is absent, so a result lacking its timings would not fail the
  // comparison.
  object.insert_or_assign("timings", nullptr);
  return json::Value(std::move(object));
}

// A review log with one decision per action on the first position of a compare run.
std::string decisions_on(const std::string& match_id, std::string_view id, std::string_view action) {
  // The parts are pasted in without JSON escaping, so the identifiers and the action must hold no
  // quotation marks or backslashes.
  return R"([{"id":")" + std::string(id) + R"(","match_id":")" + match_id +
         R"(","report_version":1,"action":")" + std::string(action) +
         R"(","note":"","reviewer":"r","at_utc":"2026-01-01T00:00:00Z","after":[]}])";
}

// Learns a real position identifier by running compare; decisions that name it are then accepted
// by save on the same two deliveries. The text is empty when the output does not parse or holds no
// match, and the first case is recorded as a failure.
std::string a_match_id(const Deliveries& d) {
  auto result = kavrin_model::contract::RunResult::from_json(run(d.scratch, {"compare", d.a, d.b}).out);
  EXPECT_TRUE(result.ok());
  return std::string(result.ok() && !result->matches.empty() ? result->matches[0].id.text() : "");
}

// Inputs such as missing-a are not created by the test, so the expected message shows that the
// arguments were judged before any loading. The cases with --force show that the option does not
// let open write over the project it reads.
TEST(Projects, WrongUseIsRefusedBeforeAnythingIsRead) {
  Scratch scratch;
  const std::string taken = scratch.file("taken.kavrin");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"save", "missing-a", "missing-b"}, "save needs --out"},
      {{"save", "missing-a", "--out", "p.kavrin"}, "save needs exactly two inputs"},
      {{"save", "x", "y", "z", "--out", "p.kavrin"}, "save needs exactly two inputs"},
      {{"save", "x", "y", "--out", taken}, taken + ": there is a file of this name; --force replaces it"},
      {{"open", "p.kavrin", "a"}, "open needs a project file, and the two deliveries when they are not inside"},
      {{"open", "p.kavrin", "a", "b", "c"}, "open needs a project file, and the two deliveries when they are not inside"},
      {{"open", "p.kavrin", "--review", taken}, taken + ": there is a file of this name; --force replaces it"},
      {{"open", "p.kavrin", "--out", "r.json", "--review", "r.json"}, "--out and --review name one file"},
      {{"open", taken, "--out", taken, "--force"}, taken + ": is the project file; open does not write it"},
      {{"open", taken, "--review", taken, "--force"}, taken + ": is the project file; open does not write it"},
      {{"merge", "mine.kavrin"}, "merge needs --out"},
      {{"merge", "x", "y", "z", "--out", "m.kavrin"}, "merge needs two project files"},
  };
  for (const Case& c : cases) {
    const auto ran = run(scratch, c.args);
    EXPECT_EQ(ran.status, 3) << c.message;
    EXPECT_EQ(first_line(ran.err), "kavrin: " + c.message);
    // A file made without given contents holds "x"; a command that wrote to it before refusing
    // would show here.
    EXPECT_EQ(contents(taken), "x");
  }
}

TEST(Projects, SaveAndOpenGiveTheResultOfCompare) {
  Deliveries d;
  // The result and exit status of a plain compare are the measure for both ways of opening below.
  const auto compared = run(d.scratch, {"compare", d.a, d.b});
  const std::string p = d.scratch / "p.kavrin";
  const auto saved = run(d.scratch, {"save", d.a, d.b, "--out", p, "--embed"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, "");

  // The project is named alone, which works because --embed put both deliveries inside it.
  const auto opened = run(d.scratch, {"open", p});
  EXPECT_EQ(opened.status, compared.status) << opened.err;
  EXPECT_EQ(timeless(opened.out), timeless(compared.out));
  EXPECT_EQ(opened.out.back(), '\n');

  // Named deliveries that match are used; --out keeps standard output empty, --review gets [].
  const std::string out = d.scratch / "r.json";
  const std::string review = d.scratch / "review.json";
  const auto named = run(d.scratch, {"open", p, d.a, d.b, "--out", out, "--review", review});
  EXPECT_EQ(named.status, compared.status) << named.err;
  EXPECT_EQ(named.out, "");
  EXPECT_EQ(timeless(contents(out)), timeless(compared.out));
  // No decisions were saved, so the review log is an empty array with the final line feed of every
  // pretty document.
  EXPECT_EQ(contents(review), "[]\n");
}

// Sends several logs through save --review. Either the project is stored with its decisions, or
// the command fails and leaves no project file behind.
TEST(Projects, ReviewDecisionsAreCheckedAndStored) {
  Deliveries d;
  const std::string id = a_match_id(d);
  const std::string p = d.scratch / "p.kavrin";
  // The entry lacks its note, and the parser reports that at the closing brace of the entry. That
  // brace is the last character but one, before the closing bracket, so its column, counted from
  // 1, is the text's length less one.
  const std::string missing_note = R"([{"id":"e","match_id":")" + id +
                                   R"(","report_version":1,"action":"query","reviewer":"r","at_utc":"","after":[]}])";
  struct Case {
    std::string log;
    std::string message;  // empty when saved
  } cases[] = {
      {"[]", ""},
      {decisions_on("m-nowhere", "e1", "query"),
       "a decision names position m-nowhere that this comparison does not have"},
      {missing_note, "{path}: missing field `note` at line 1 column " + std::to_string(missing_note.size() - 1)},
      {decisions_on(id, "e1", "query"), ""},
  };
  for (const Case& c : cases) {
    // The project of the case before is unlinked next. Otherwise save would refuse the existing
    // output for want of --force, and the check for a missing file would find the old one.
    const std::string log = d.file("log.json", c.log);
    ::unlink(p.c_str());
    const auto saved = run(d.scratch, {"save", d.a, d.b, "--out", p, "--review", log});
    if (!c.message.empty()) {
      std::string message = c.message;
      // The log's path is known only at run time, so the table holds a six-character placeholder
      // that is exchanged here.
      if (message.starts_with("{path}")) message.replace(0, 6, log);
      EXPECT_EQ(saved.status, 3);
      EXPECT_EQ(first_line(saved.err), "kavrin: " + message);
      // An absent file reads as this marker, which shows that a refused log leaves nothing at the
      // output path.
      EXPECT_EQ(contents(p), "<missing>");
      continue;
    }
    ASSERT_EQ(saved.status, 0) << saved.err;
    const auto opened = read_project(p);
    ASSERT_EQ(opened.project.versions.size(), 1u);
    const auto& entries = opened.project.versions[0].review;
    EXPECT_EQ(entries.size(), c.log == "[]" ? 0u : 1u);
    // The logs give no change_id, and storing them must not make one up.
    for (const auto& e : entries) EXPECT_FALSE(e.change_id.has_value());
    // Neither --reference nor --embed was given, so both must be absent from the file, not present
    // and empty.
    EXPECT_FALSE(opened.project.reference.has_value());
    EXPECT_FALSE(opened.b.has_value());
  }
}

// One project file goes through a chain of saves, and each step relies on what the step before
// left in it: first embedded deliveries and an empty reference, then one decision, then a second
// calculation.
TEST(Projects, SaveIntoAddsOrReplacesACalculation) {
  Deliveries d;
  const std::string p = d.scratch / "p.kavrin";
  ASSERT_EQ(run(d.scratch, {"save", d.a, d.b, "--out", p, "--embed", "--reference", ""}).status, 0);
  // An empty reference is a given value and differs from none, so the optional must hold an empty
  // text.
  EXPECT_EQ(read_project(p).project.reference, std::optional<std::string>(""));

  // Same settings: the one calculation is replaced, the reference kept, the deliveries dropped.
  const std::string log = d.file("log.json", decisions_on(a_match_id(d), "e1", "confirmed"));
  // Naming the same file for --into and --out does not by itself permit replacing it. This attempt
  // lacks --force and ends with 3; the next one has it and succeeds.
  EXPECT_EQ(run(d.scratch, {"save", d.a, d.b, "--into", p, "--out", p, "--review", log}).status, 3);
  const auto same = run(d.scratch, {"save", d.a, d.b, "--into", p, "--out", p, "--review", log, "--force"});
  ASSERT_EQ(same.status, 0) << same.err;
  auto opened = read_project(p);
  EXPECT_EQ(opened.project.versions.size(), 1u);
  EXPECT_EQ(opened.project.versions[0].review.size(), 1u);
  EXPECT_EQ(opened.project.reference, std::optional<std::string>(""));
  // This save had no --embed, so the deliveries stored by the first save do not carry over.
  EXPECT_FALSE(opened.b.has_value());

  // Other table settings: appended and current, the earlier one keeps its decisions.
  const std::string tables = d.file("tables.json",
      R"([["b","t.xlsx","Sheet1",2,"comma",[{"field":"quantity","column":"C"}],true]])");
  // The tables become part of the run specification, so this calculation differs from the stored
  // one and gets a version of its own. No --review is given, which is why the new version has an
  // empty log while the earlier one keeps its entry.
  const auto other = run(d.scratch, {"save", d.a, d.b, "--into", p, "--out", p, "--force",
                                     "--tables", tables, "--embed", "--reference", "R"});
  ASSERT_EQ(other.status, 0) << other.err;
  opened = read_project(p);
  ASSERT_EQ(opened.project.versions.size(), 2u);
  // The index counts from zero, so 1 is the second version, the one just added.
  EXPECT_EQ(opened.project.current, 1u);
  EXPECT_EQ(opened.project.versions[0].review.size(), 1u);
  EXPECT_TRUE(opened.project.versions[1].review.empty());
  EXPECT_EQ(opened.project.reference, std::optional<std::string>("R"));
  EXPECT_TRUE(opened.a.has_value() && opened.b.has_value());

  // Other files on either side: refused, the project unchanged.
  const std::string before = contents(p);
  // This folder holds a single drawing under a name that neither delivery uses.
  const std::string c = d.scratch / "c";
  ::mkdir(c.c_str(), 0755);
  put(c + "/x.dxf", plate(10, 10).dxf());
  const std::string out = d.scratch / "q.kavrin";
  // Side A is exchanged in the first pass and side B in the second, so a mismatch on one side
  // alone must be enough for a refusal.
  for (const auto& [a, b] : {std::pair{c, d.b}, std::pair{d.a, c}}) {
    const auto ran = run(d.scratch, {"save", a, b, "--into", p, "--out", out});
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(first_line(ran.err), "kavrin: " + p + ": the project was made from other files");
    EXPECT_EQ(contents(out), "<missing>");
  }
  // Compares the bytes, so even rewriting the project with equal content in another form would
  // fail.
  EXPECT_EQ(contents(p), before);
}

// The project is saved without --embed, so open depends on the named deliveries and must hold them
// against the stored file lists. The later parts edit the stored project itself to reach the
// checks that come after the file lists.
TEST(Projects, OpenChecksTheDeliveriesAndTheStoredCalculation) {
  Deliveries d;
  const std::string p = d.scratch / "p.kavrin";
  ASSERT_EQ(run(d.scratch, {"save", d.a, d.b, "--out", p}).status, 0);
  EXPECT_EQ(first_line(run(d.scratch, {"open", p}).err),
            "kavrin: the deliveries are not inside this project: name them after the file");

  // One file changed in A; a file added to B, one left out.
  const std::string a2 = d.scratch / "a2";
  const std::string b2 = d.scratch / "b2";
  ::mkdir(a2.c_str(), 0755);
  ::mkdir(b2.c_str(), 0755);
  // This file is drawn as in the delivery and must not be listed. The next one keeps the name
  // hole.dxf but has no hole, so it is the one changed file.
  put(a2 + "/same.dxf", plate(100, 50).hole(20, 20, 8).dxf());
  put(a2 + "/hole.dxf", plate(200, 80).dxf());
  // Side B keeps same.dxf, leaves out hole.dxf and gains extra.dxf, which gives one missing and
  // one new name and no changed one.
  put(b2 + "/same.dxf", plate(100, 50).hole(20, 20, 8).dxf());
  put(b2 + "/extra.dxf", "0");
  auto ran = run(d.scratch, {"open", p, a2, d.b});
  EXPECT_EQ(ran.status, 3);
  // The whole of standard error is compared, so the complaint must be exactly one line that names
  // the delivery at fault.
  EXPECT_EQ(ran.err, "kavrin: " + a2 + R"(: not the files this project was made from (changed: ["hole.dxf"], missing: [], new: []))" "\n");
  ran = run(d.scratch, {"open", p, d.a, b2});
  EXPECT_EQ(ran.err, "kavrin: " + b2 + R"(: not the files this project was made from (changed: [], missing: ["hole.dxf"], new: ["extra.dxf"]))" "\n");

  // A name from a hostile project file stays one line, quoted and escaped.
  auto hostile = read_project(p);
  // The name holds an escape character, a line feed and a quotation mark. Written raw, it would
  // break the complaint into two lines; the expected text shows them as \x1b, \n and \".
  hostile.project.b.files.push_back({"x\x1b\n\"q.dxf", 1, "c_x"});
  hostile.project.b.content_id = "c_other";
  const std::string named = d.scratch / "hostile.kavrin";
  put_project(named, hostile);
  ran = run(d.scratch, {"open", named, d.a, d.b});
  EXPECT_EQ(ran.err, "kavrin: " + d.b + R"(: not the files this project was made from (changed: [], missing: ["x\x1b\n\"q.dxf"], new: []))" "\n");

  // A stored run id the engine does not compute, and a specification that breaks a value rule.
  auto opened = read_project(p);
  // The specification stays as it was, so the identifier the engine computes from it can no longer
  // equal the stored one.
  opened.project.versions[0].run_id = "r-other";
  const std::string other = d.scratch / "other.kavrin";
  put_project(other, opened);
  EXPECT_EQ(first_line(run(d.scratch, {"open", other, d.a, d.b}).err),
            "kavrin: this project was calculated by another version of the engine; its decisions "
            "do not apply to a new calculation");
  auto& spec = opened.project.versions[0].spec;
  spec.tolerance_profile.compare_abs_mm = 0;
  // The identifier is computed anew from the edited specification. With the old one the identifier
  // check could refuse the file first, and the rule that tolerances are above zero would not be
  // what is tested.
  opened.project.versions[0].run_id = kavrin_model::run_id(spec);
  put_project(other, opened);
  EXPECT_EQ(first_line(run(d.scratch, {"open", other, d.a, d.b}).err),
            "kavrin: " + other + ": damaged project file: tolerances must be greater than zero");
}

// Side A is optional. The saved project is cut down to side B by hand, then opened with nothing
// but its own contents.
TEST(Projects, OpenRunsAProjectWithoutSideA) {
  Deliveries d;
  const std::string p = d.scratch / "p.kavrin";
  ASSERT_EQ(run(d.scratch, {"save", d.a, d.b, "--out", p, "--embed"}).status, 0);
  auto opened = read_project(p);
  // Side A is recorded in the project, in the embedded deliveries and as the baseline of the
  // specification; the three are cleared together so that they agree.
  opened.project.a.reset();
  opened.a.reset();
  auto& version = opened.project.versions[0];
  version.spec.baseline.reset();
  // Without its baseline the specification has another identifier, and open refuses a version
  // whose stored identifier does not fit.
  version.run_id = kavrin_model::run_id(version.spec);
  put_project(p, opened);
  const auto ran = run(d.scratch, {"open", p});
  auto result = kavrin_model::contract::RunResult::from_json(ran.out);
  ASSERT_TRUE(result.ok()) << ran.err;
  EXPECT_EQ(result->run_id.text(), version.run_id);
  // The expected status is derived from the printed result, so the test does not fix how such a
  // run ends.
  EXPECT_EQ(ran.status, outcome_of(*result).status);
}

// Both projects hold the same calculation, made from the same deliveries and settings, but decide
// one position differently: e1 confirms it and e2 queries it.
TEST(Projects, MergePrintsTheConflicts) {
  Deliveries d;
  const std::string id = a_match_id(d);
  const std::string mine = d.scratch / "mine.kavrin";
  const std::string theirs = d.scratch / "theirs.kavrin";
  const std::string merged = d.scratch / "merged.kavrin";
  ASSERT_EQ(run(d.scratch, {"save", d.a, d.b, "--out", mine, "--review",
                            d.file("m.json", decisions_on(id, "e1", "confirmed"))}).status, 0);
  ASSERT_EQ(run(d.scratch, {"save", d.a, d.b, "--out", theirs, "--embed", "--review",
                            d.file("t.json", decisions_on(id, "e2", "query"))}).status, 0);

  // Merging a project with itself gives no conflict, and the calculation they share is not stored
  // twice.
  auto ran = run(d.scratch, {"merge", mine, mine, "--out", merged});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "{\n  \"conflicts\": []\n}\n");
  EXPECT_EQ(read_project(merged).project.versions.size(), 1u);

  // The first pass merely repeats --force; the second adds --json, which sets the form of
  // complaints and must leave the printed conflicts alone. Both passes need --force because the
  // merge above already made the output.
  for (const char* form : {"--force", "--json"}) {
    ran = run(d.scratch, {"merge", mine, theirs, "--out", merged, "--force", form});
    // Status 2 reports open conflicts, not a failure: standard error stays empty and the merged
    // file is written all the same.
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err, "");
    auto printed = json::parse(ran.out);
    ASSERT_TRUE(printed.ok()) << ran.out;
    const json::Array& conflicts = *printed->as_object()->find("conflicts")->as_array();
    ASSERT_EQ(conflicts.size(), 1u);
    // One conflict holds two states, one for each side's decision on the position.
    EXPECT_EQ(conflicts[0].as_object()->find("conflict")->as_object()->find("states")->as_array()->size(), 2u);
    const auto joined = read_project(merged);
    // Neither decision wins: both entries, e1 and e2, stay in the merged log.
    EXPECT_EQ(joined.project.versions[0].review.size(), 2u);
    EXPECT_FALSE(joined.b.has_value());  // MINE holds no deliveries
  }
}

// Calls the check directly, so that the replacement falls exactly between reading the file and
// placing the output.
TEST(Projects, AFileReplacedSinceItWasReadIsNotOverwritten) {
  Scratch scratch;
  const std::string path = scratch.file("p.kavrin", "first");
  const auto then = stamp_of(path);
  ASSERT_TRUE(then.has_value());
  // The same stamp serves as that of the output and that of the file read, which is the case of a
  // command writing back to its own project.
  EXPECT_TRUE(library::unchanged_since_read(path, then, *then).ok());
  // Another program placed its own file there meanwhile.
  const std::string other = scratch.file("other", "second");
  // Both files exist at this moment, so their inodes differ. The rename puts the other inode under
  // the old path, and the stamp taken afresh no longer equals the one read.
  ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
  const auto refused = library::unchanged_since_read(path, then, *then);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            path + ": the project file changed while this command ran; nothing was written");
  // An output that was never the file read is not looked at.
  EXPECT_TRUE(library::unchanged_since_read(scratch / "new.kavrin", std::nullopt, *then).ok());
}

TEST(Projects, AProjectFileAboveTheWriterBoundIsNotRead) {
  Scratch scratch;
  const std::string path = scratch / "huge.kavrin";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The length is one byte above the largest project file, the smallest size that must be refused.
  // Setting the length writes no data, so the test stays quick.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(project::kMaxFileBytes) + 1), 0);  // sparse
  ::close(fd);
  const auto read = library::opened(path);
  ASSERT_FALSE(read.ok());
  // The wording is the one opened passes down for the size check, with the path in front.
  EXPECT_EQ(read.error().message, path + ": the project file exceeds the limits");
}

}  // namespace
}  // namespace kavrin
