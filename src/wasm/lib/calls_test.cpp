// The tool, project, review and library operations of kv_call.

#include <gtest/gtest.h>

#include <string>

#include "state_fixture.hpp"

namespace kavrin_wasm {
namespace {

using namespace kavrin_wasm::testing;
using kavrin_inspect::testing::plate;

// A reading that settles nothing: the unit and the other choices are left null and no layer is
// mapped.
constexpr const char* kReading = R"({"unit":null,"layers":{},"others":null,"join_tol_mm":null})";

// `fields` is the inside of a JSON object without its braces, pasted in unescaped. The comma
// appears only when there are fields, so op("project.open") gives {"op":"project.open"}.
std::string op(const std::string& name, const std::string& fields = "") {
  return R"({"op":")" + name + "\"" + (fields.empty() ? "" : "," + fields) + "}";
}

// Handle a is 0 throughout, which names no delivery, so these operations are shown to work from b
// alone.
TEST_F(Fixture, ToolsLookAtOneFileOfDeliveryB) {
  const std::uint32_t b =
      delivery({{"p.dxf", plate(100, 50).hole(20, 20, 8).dxf()},
                {"q.dxf", plate(100, 50).hole(20, 20, 8).dxf()},
                {"n.txt", "not a drawing"}});
  const std::string file = R"("file":"p.dxf","reading":)" + std::string(kReading);
  const json::Value facts = parsed(state.call(op("tool.facts", file), "", 0, b));
  EXPECT_TRUE(at(facts, "facts").as_object()) << text_of(facts);
  const json::Value view = parsed(state.call(op("tool.view", file), "", 0, b));
  // The reading gave no unit, so the millimetres reported here were not supplied by the request.
  EXPECT_EQ(text_of(at(at(view, "view"), "unit")), R"("mm")") << text_of(view);
  const json::Value version = parsed(state.call(op("tool.version", R"("file":"p.dxf")"), "", 0, b));
  EXPECT_EQ(text_of(at(at(version, "version"), "format")), R"("dxf")");
  const json::Value twins = parsed(state.call(op("tool.duplicates", R"("tol_mm":0)"), "", 0, b));
  EXPECT_TRUE(at(at(twins, "duplicates"), "groups").as_array()) << text_of(twins);

  const struct {
    std::string operation;
    std::string answer;  // a refusal as "reason: detail", or the whole answer
  } cases[] = {
      {op("tool.facts", R"("file":"x.dxf","reading":)" + std::string(kReading)), R"({"none":"missing"})"},
      {op("tool.view", R"("file":"n.txt","reading":)" + std::string(kReading)), R"({"none":"unreadable"})"},
      {op("tool.facts", R"("file":"p.dxf","reading":{"unit":"furlong"})"), "invalid: reading"},
      {op("tool.facts", R"("file":"p.dxf","reading":{"layers":{"CUT":5}})"),
       "invalid: reading: layers must map names to texts"},
      {op("tool.facts", R"("file":"p.dxf")"), "invalid: reading"},
      {op("tool.version", R"("file":"x.dxf")"), "invalid: no such file"},
      {op("tool.duplicates", R"("tol_mm":1.5)"), "invalid: tol_mm"},
      {op("tool.duplicates"), "invalid: tol_mm"},
      {op("library.describe", R"("file":"x.dxf")"), "invalid: no such file"},
  };
  // The same absent x.dxf is a "none" answer for tool.facts but a refusal for tool.version and
  // library.describe. A tolerance of 1.5 is refused with the same text as a missing one.
  for (const auto& c : cases) {
    const std::string answer = state.call(c.operation, "", 0, b);
    // A "none" answer is no refusal and is compared whole; the rest are first reduced to "reason:
    // detail".
    const std::string got = c.answer.starts_with("{") ? answer : refusal(answer);
    EXPECT_EQ(got, c.answer) << c.operation;
  }
  // The request itself is the one that succeeded above, so only the unknown handle 9 can cause
  // this refusal.
  EXPECT_EQ(refusal(state.call(op("tool.version", R"("file":"p.dxf")"), "", 0, 9)),
            "stale: no such delivery");
}

// Holds two deliveries that have been compared once, with the specification and result of that run
// as JSON text ready to be pasted into a save.
struct Saved : Fixture {
  std::uint32_t a = 0, b = 0;
  std::string spec, result;

  // The order matters: the proposal needs both handles and the run needs the proposal. Side b
  // differs from a by a plate 102 wide instead of 100 and by the extra q.dxf.
  void SetUp() override {
    a = delivery({{"p.dxf", plate(100, 50).dxf()}});
    b = delivery({{"p.dxf", plate(102, 50).dxf()}, {"q.dxf", plate(30, 30).dxf()}});
    spec = proposed(a, b);
    result = text_of(at(parsed(state.run(spec, a, b, "2026-01-02T03:04:05Z")), "result"));
  }
  // `project` is JSON text, where "null" starts a new project and an earlier answer's project
  // continues it. An empty `with` sends the result from SetUp; other text takes its place, which
  // lets a test offer a wrong result.
  std::string save(const std::string& project, bool originals, const std::string& with = "") {
    return state.call(op("project.save", R"("project":)" + project +
                                             R"(,"review":[],"reference":"R-1","saved_utc":"2026-01-02T03:04:05Z","originals":)" +
                                             (originals ? "true" : "false") +
                                             R"(,"job":null,"spec":)" + spec + R"(,"result":)" +
                                             (with.empty() ? result : with)),
                      "", a, b);
  }
};

TEST_F(Saved, ProjectsSavedOpenedIdentifiedAndMerged) {
  const json::Value saved = parsed(save("null", true));
  // Taken before any further call, since each call begins by clearing the output.
  const std::string file = state.take_output();
  ASSERT_FALSE(file.empty()) << text_of(saved);
  EXPECT_EQ(text_of(at(saved, "bytes")), std::to_string(file.size()));
  EXPECT_EQ(state.take_output(), "");
  const std::string project = text_of(at(saved, "project"));

  // The file travels as the payload and both handles are 0, because opening needs no delivery.
  const json::Value opened = parsed(state.call(op("project.open"), file, 0, 0));
  EXPECT_EQ(text_of(at(opened, "project")), project);
  EXPECT_EQ(text_of(at(opened, "embedded")), "true");
  // The bytes start like a zip archive but hold no project; that is reported as a "problem" and
  // not as a refusal.
  EXPECT_EQ(text_of(parsed(state.call(op("project.open"), "PK junk", 0, 0))),
            R"({"problem":"not_a_project"})");

  // Saving again into the project records the same run in its place.
  const json::Value again = parsed(save(project, false));
  EXPECT_EQ(at(at(again, "project"), "versions").as_array()->size(), 1u);
  // The argument is evaluated first, so the file has left the instance before call() clears the
  // output.
  const json::Value plain = parsed(state.call(op("project.open"), state.take_output(), 0, 0));
  EXPECT_EQ(text_of(at(plain, "embedded")), "false");

  // Delivery b is held against the project's side b, from which it was saved, and must be
  // recognised.
  const json::Value same =
      parsed(state.call(op("project.identify", R"("project":)" + project + R"(,"side":"b")"), "", 0, b));
  EXPECT_EQ(text_of(at(same, "identity")), R"("same")");
  const json::Value other =
      parsed(state.call(op("project.identify", R"("project":)" + project + R"(,"side":"a")"), "", 0, b));
  // Held against side a, the same delivery shows the wider p.dxf as changed and q.dxf as added.
  EXPECT_EQ(text_of(at(other, "identity")),
            R"({"different":{"added":["q.dxf"],"changed":["p.dxf"],"missing":[]}})");

  // Merging a project with itself must change nothing and raise no conflict.
  const json::Value merged = parsed(
      state.call(op("project.merge", R"("mine":)" + project + R"(,"theirs":)" + project), "", 0, 0));
  EXPECT_EQ(text_of(at(merged, "project")), project);
  EXPECT_EQ(text_of(at(merged, "conflicts")), "[]");
}

TEST_F(Saved, SavingIsRefusedForOtherResultsAndOtherFiles) {
  const std::string project = text_of(at(parsed(save("null", false)), "project"));
  std::string foreign = project;
  // The searched text is 19 characters long, so at_b + 19 is the first character of side b's
  // content id. Swapping it for '1' if it is '0', and for '0' otherwise, guarantees a different id
  // of the same length.
  const auto at_b = foreign.find(R"("b":{"content_id":")");
  ASSERT_NE(at_b, std::string::npos);
  foreign[at_b + 19] = foreign[at_b + 19] == '0' ? '1' : '0';

  std::string renamed = result;
  // The same change to the run id, whose searched text is 10 characters long. The result keeps its
  // form and differs only in the run it names.
  const auto at_run = renamed.find(R"("run_id":")");
  ASSERT_NE(at_run, std::string::npos);
  renamed[at_run + 10] = renamed[at_run + 10] == '0' ? '1' : '0';

  EXPECT_EQ(refusal(save("null", false, R"({"run_id":"x"})")), "invalid: not a result");
  EXPECT_EQ(refusal(save("null", false, renamed)),
            "stale: the result is not the result of this specification");
  EXPECT_EQ(refusal(save(foreign, false)), "stale: the project was made from other files");
  // rfind with position 0 tests for a prefix; the remainder is the reader's own message and is
  // left open.
  EXPECT_EQ(refusal(save(R"({"versions":[]})", false)).rfind("invalid: project: ", 0), 0u);
  // None of the refused saves may leave a file behind.
  EXPECT_EQ(state.take_output(), "");
  EXPECT_EQ(refusal(state.call(op("project.merge", R"("mine":)" + project + R"(,"theirs":)" + foreign), "", 0, 0)),
            "stale: the two projects were made from different files");
}

TEST_F(Fixture, ReviewLogsMergeWithTheirConflicts) {
  // Two reviewers judge the same match m1 differently, one confirming and one querying. Both
  // entries are kept, and the disagreement is listed as one conflict.
  const std::string mine =
      R"([{"id":"e1","match_id":"m1","change_id":null,"report_version":1,"action":"confirmed","note":"","reviewer":"ann","at_utc":"2026-01-01T00:00:00Z","after":[]}])";
  const std::string theirs =
      R"([{"id":"e2","match_id":"m1","change_id":null,"report_version":1,"action":"query","note":"?","reviewer":"bob","at_utc":"2026-01-01T00:00:01Z","after":[]}])";
  const json::Value merged =
      parsed(state.call(op("review.merge", R"("mine":)" + mine + R"(,"theirs":)" + theirs), "", 0, 0));
  EXPECT_EQ(at(merged, "entries").as_array()->size(), 2u);
  ASSERT_EQ(at(merged, "conflicts").as_array()->size(), 1u) << text_of(merged);
  EXPECT_EQ(text_of(at((*at(merged, "conflicts").as_array())[0], "match_id")), R"("m1")");
  // The empty entry lacks its fields; the refusal has to name the side it came from.
  EXPECT_EQ(refusal(state.call(op("review.merge", R"("mine":[{}],"theirs":[])"), "", 0, 0))
                .rfind("invalid: mine: ", 0),
            0u);
}

TEST_F(Fixture, LibrariesIndexedDescribedAndSearched) {
  const std::uint32_t b = delivery({{"p.dxf", plate(100, 50).hole(20, 20, 8).dxf()},
                                    {"q.dxf", plate(300, 20).dxf()}});
  const json::Value index = parsed(state.call(op("library.index", R"("name":"shelf")"), "", 0, b));
  EXPECT_EQ(at(at(index, "index"), "entries").as_array()->size(), 2u) << text_of(index);
  const json::Value entry = parsed(state.call(op("library.describe", R"("file":"p.dxf")"), "", 0, b));
  // The search takes a list of libraries, so the single index is put in brackets.
  const std::string libraries = "[" + text_of(at(index, "index")) + "]";
  // The query is the description of p.dxf, which is itself in the library, so the best hit must be
  // that file and be marked identical. Whether q.dxf also appears is left open.
  const json::Value hits = parsed(state.call(
      op("library.search", R"("libraries":)" + libraries + R"(,"query":)" + text_of(at(entry, "entry")) +
                               R"(,"most":1000)"),
      "", 0, 0));
  ASSERT_TRUE(at(hits, "hits").as_array()) << text_of(hits);
  ASSERT_GE(at(hits, "hits").as_array()->size(), 1u);
  const json::Value& best = (*at(hits, "hits").as_array())[0];
  EXPECT_EQ(text_of(at(best, "path")), R"("p.dxf")");
  EXPECT_EQ(text_of(at(best, "identical")), "true");
  // The empty library list is accepted as a form, so the refusal falls on the empty query.
  EXPECT_EQ(refusal(state.call(op("library.search", R"("libraries":[],"query":{},"most":1)"), "", 0, 0))
                .rfind("invalid: query: ", 0),
            0u);
}

}  // namespace
}  // namespace kavrin_wasm
