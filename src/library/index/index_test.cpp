// Part libraries: what describe makes of a file, what build makes of a delivery, the document
// read back, and how search ranks.
#include <gtest/gtest.h>

#include <cmath>

#include "dxf_plate.hpp"
#include "kavrin_library/index.hpp"
#include "kavrin_model/ids.hpp"

namespace kavrin_library::index {
namespace {

using kavrin_inspect::testing::Plate;
using kavrin_inspect::testing::plate;

// Runs one valid drawing under several names to show that the ending alone decides whether the
// bytes are read, then keeps the ending and varies the bytes to reach the other three problems.
TEST(Describe, EndingsAndProblems) {
  const std::string dxf = plate(100, 50).dxf();
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<Problem> problem;
  } cases[] = {
      {"p.dxf", dxf, std::nullopt},
      {"p.DXF", dxf, std::nullopt},
      {"dir/p.Dxf", dxf, std::nullopt},
      {".dxf", dxf, std::nullopt},
      {"x.dxf.bak", dxf, Problem::NotADrawing},
      {"x.dwg", dxf, Problem::NotADrawing},
      {"x.", dxf, Problem::NotADrawing},
      {"x", dxf, Problem::NotADrawing},
      {"x.dxf", "not a drawing", Problem::Unreadable},
      {"x.dxf", plate(100, 50).no_units().dxf(), Problem::UnitUnknown},
      {"x.dxf", Plate().line({0, 0}, {10, 0}, "ETCH").line({0, 5}, {10, 5}, "NOTES").dxf(),
       Problem::NothingCut},
  };
  for (const Case& c : cases) {
    const Entry entry = describe(c.name, c.bytes);
    EXPECT_EQ(entry.path, c.name);
    EXPECT_EQ(entry.bytes, c.bytes.size());
    // Holds for refused files too, since the content id is taken before the name is checked.
    EXPECT_EQ(entry.content_id, kavrin_model::ids::content_id(c.bytes));
    EXPECT_EQ(entry.problem, c.problem) << c.name;
    EXPECT_EQ(entry.shape.has_value(), !c.problem) << c.name;
    EXPECT_EQ(entry.size_mm.has_value(), !c.problem) << c.name;
  }
}

// Coordinates near the double range: whatever describe makes of them, its document reads back.
TEST(Describe, HugeNumbersStillReadBack) {
  // The ends of the line are finite, but its length is 3e308, and the large plate's perimeter
  // would be 4e308; both pass the largest double, about 1.8e308, and infinity has no JSON number.
  for (const std::string& dxf : {Plate().circle({0, 0}, 1e200).dxf(), plate(1e308, 1e308).dxf(),
                                 Plate().line({-1.5e308, 0}, {1.5e308, 0}).dxf()}) {
    Index index;
    index.entries.push_back(describe("x.dxf", dxf));
    // Which of the two comes out is left open; exactly one must.
    EXPECT_EQ(index.entries[0].shape.has_value(), !index.entries[0].problem.has_value());
    auto back = read(write(index));
    ASSERT_TRUE(back.ok()) << write(index);
    EXPECT_EQ(*back, index);
  }
}

// The expected numbers follow by hand: a 100 by 50 plate has perimeter 2 * (100 + 50) = 300 and
// area 5000, so it sorts first. The holes have diameters 10 and 8 and follow by length, although
// the smaller was added first. Depths {1, 2} count the outline at the outer level and two holes
// inside it.
TEST(Describe, TheShapeOfAPlate) {
  const Entry entry = describe("p.dxf", plate(100, 50).hole(20, 20, 8).hole(60, 20, 10).dxf());
  ASSERT_TRUE(entry.shape.has_value());
  const Shape& shape = *entry.shape;
  EXPECT_EQ(shape.depths, (std::vector<std::uint32_t>{1, 2}));
  ASSERT_EQ(shape.cut.size(), 3u);
  EXPECT_DOUBLE_EQ(shape.cut[0][0], 300);
  EXPECT_DOUBLE_EQ(shape.cut[0][1], 5000);
  EXPECT_NEAR(shape.cut[1][0], 10 * M_PI, 1e-6);
  EXPECT_NEAR(shape.cut[2][0], 8 * M_PI, 1e-6);
  EXPECT_EQ(shape.outline, shape.cut[0]);
  EXPECT_EQ(entry.size_mm, (Pair{100, 50}));

  // An open cut contour is listed with area 0 and counted at its depth.
  const Entry open = describe("p.dxf", plate(100, 50).open_path({{70, 40}, {90, 40}}).dxf());
  ASSERT_TRUE(open.shape.has_value());
  EXPECT_EQ(open.shape->cut[1], (Pair{20, 0}));
  // Summing the counts leaves open at which depth the open path is placed: outline and path make 2
  // either way.
  std::uint32_t counted = 0;
  for (std::uint32_t n : open.shape->depths) counted += n;
  EXPECT_EQ(counted, 2u);
}

TEST(Build, EntriesAndUnreadableNames) {
  // The wide limit only fills the package. The limit of three goes to build alone, so it is build
  // that cuts the list.
  kavrin_engine::package::Limits wide;
  wide.files_per_side = 10;
  Package package;
  const std::string dxf = plate(10, 10).dxf();
  // Added out of order, yet the package lists them by name: a.dxf, b.txt and c.dxf become entries,
  // and d.dxf falls beyond the limit.
  for (const char* name : {"c.dxf", "a.dxf", "b.txt", "d.dxf"}) package.add(name, dxf, wide);
  package.add("../x.dxf", dxf, wide);  // set aside
  kavrin_engine::package::Limits three;
  three.files_per_side = 3;
  const Index index = build(package, "lib", three);
  EXPECT_EQ(index.name, "lib");
  EXPECT_EQ(index.content_id, package.content_id().text());
  ASSERT_EQ(index.entries.size(), 3u);
  EXPECT_EQ(index.entries[0].path, "a.dxf");
  EXPECT_EQ(index.entries[1].problem, Problem::NotADrawing);  // a problem is still an entry
  // a.dxf and c.dxf hold the same bytes, so the content id must not depend on the name.
  EXPECT_EQ(index.entries[0].content_id, index.entries[2].content_id);
  // The set-aside name stands first because build collects those before it counts files; the list
  // is not sorted as a whole.
  EXPECT_EQ(index.unreadable, (std::vector<std::string>{"../x.dxf", "d.dxf"}));

  // Jobs run out of turn land by index.
  const Runner backwards = [](std::size_t count, const std::function<void(std::size_t)>& job) {
    // Three entries make four jobs, run here as 3, 2, 1, 0, so the delivery's content id comes
    // last instead of first.
    for (std::size_t i = count; i-- > 0;) job(i);
  };
  EXPECT_EQ(build(package, "lib", three, backwards), index);
  // Even without files the runner gets one job, the one for the content id.
  EXPECT_TRUE(build(Package{}, "empty", three).entries.empty());
}

// A built index goes to text and back first; then handwritten documents show what read accepts and
// refuses.
TEST(Document, WrittenAndReadBack) {
  Package package;
  package.add("p.dxf", plate(12, 10).dxf(), {});
  package.add("n.txt", "x", {});
  const Index index = build(package, "lib", {});
  const std::string text = write(index);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find("\"format\": \"kavrin.index\",\n  \"format_version\": 1,"), std::string::npos);
  // A whole double keeps its ".0". The eight spaces are two for each level: index, entries, entry,
  // size_mm.
  EXPECT_NE(text.find("        12.0,\n"), std::string::npos) << text;
  auto back = read(text);
  ASSERT_TRUE(back.ok()) << back.error().display();
  EXPECT_EQ(*back, index);

  const std::string entry = R"({"path":"p","bytes":1,"content_id":"c"})";
  auto document = [&](std::string entries, std::string extra = "") {
    return R"({"format":"kavrin.index","format_version":1,"engine_version":"0.1.0","name":"n",)"
           R"("content_id":"c","entries":[)" + entries + R"(],"unreadable":[])" + extra + "}";
  };
  // The entry leaves out all three optionals, which is no error: read does not enforce that a
  // shape or a problem is present.
  auto lean = read(document(entry));
  ASSERT_TRUE(lean.ok());
  EXPECT_FALSE(lean->entries[0].problem.has_value());
  // An array gives the fields by position, in the order json_fields lists them.
  EXPECT_TRUE(read(R"(["kavrin.index",1,"0.1.0","n","c",[],[]])").ok());
  // In turn: an unknown field in the index, one in an entry, text after the document, and a
  // negative number for an unsigned field.
  for (const std::string& refused :
       {document(entry, R"(,"x":1)"), document(R"({"path":"p","bytes":1,"content_id":"c","x":1})"),
        document(entry) + " x", document(R"({"path":"p","bytes":-1,"content_id":"c"})")}) {
    EXPECT_FALSE(read(refused).ok()) << refused;
  }
  EXPECT_NE(read(document(entry, R"(,"x":1)")).error().display().find("unknown field `x`"),
            std::string::npos);
}

// Builds an entry without measuring, so search can meet values describe would not produce. All
// contours are counted at one depth, and the outline is the first contour, or zeros when the list
// is empty and has no first element to take.
Entry shaped(std::string path, std::string content_id, std::vector<Pair> cut) {
  Entry entry;
  entry.path = std::move(path);
  entry.content_id = std::move(content_id);
  Shape shape;
  shape.cut = std::move(cut);
  shape.depths = {static_cast<std::uint32_t>(shape.cut.size())};
  shape.outline = shape.cut.empty() ? Pair{} : shape.cut[0];
  entry.shape = std::move(shape);
  entry.size_mm = Pair{1, 1};
  return entry;
}

TEST(Search, RanksIdenticalFirstThenByTotal) {
  const Entry query = describe("part-7.dxf", plate(100, 50).hole(20, 20, 8).dxf());
  ASSERT_TRUE(query.shape.has_value());
  Index lib;
  lib.name = "lib";
  Entry same = query;
  same.path = "copy.dxf";
  Entry like = describe("other.dxf", plate(100, 50).hole(20, 20, 8.2).dxf());
  Entry far = describe("far.dxf", plate(10, 400).hole_grid({2, 2}, 3, 3, 3, 1).dxf());
  Entry unshaped = describe("part-7.txt", "x");
  // Stored shapes need not hold what measured ones do: no contour, depths that disagree, and
  // lengths whose sums are no number.
  Entry empty = shaped("empty.dxf", "c1", {});
  empty.shape->depths = {0, 0, 5};
  Entry huge = shaped("huge.dxf", query.content_id, {{1.5e308, 0}, {1.5e308, 0}});
  lib.entries = {far, like, unshaped, same, empty, huge};

  // huge.dxf carries the query's content id, so it stays in the list and above other.dxf although
  // its total is not a number. The far, unshaped and empty entries drop out.
  const auto hits = search({&lib}, query, 100);
  std::vector<std::string> paths;
  for (const Hit& hit : hits) paths.push_back(hit.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"copy.dxf", "huge.dxf", "other.dxf"}));
  EXPECT_TRUE(hits[0].identical);
  EXPECT_DOUBLE_EQ(hits[0].score.total, 1 - 0.15);  // no name likeness
  // Tested with isnan because NaN equals nothing, itself included.
  EXPECT_TRUE(std::isnan(hits[1].score.total));
  // A hole of 8.2 instead of 8 cannot score above the exact copy; the 1e-12 allows for rounding.
  EXPECT_LE(hits[2].score.total, 0.85 + 1e-12);
  EXPECT_EQ(hits[2].score.name, 0);

  // The limit cuts after sorting; two libraries of one name keep the order of the list.
  EXPECT_EQ(search({&lib}, query, 1).size(), 1u);
  EXPECT_TRUE(search({&lib}, query, 0).empty());
  EXPECT_TRUE(search({}, query, 10).empty());
  // The largest limit cuts nothing: three hits from each listing of the library make six, and both
  // copies of the best one come before the rest.
  const auto twice = search({&lib, &lib}, query, std::numeric_limits<std::uint64_t>::max());
  ASSERT_EQ(twice.size(), 6u);
  EXPECT_EQ(twice[0].path, "copy.dxf");
  EXPECT_EQ(twice[1].path, "copy.dxf");
}

// A total of exactly 0.5 is a hit and one just below is not: one contour each, the area four
// times the query's, and names that share only their number (name likeness 0.5).
TEST(Search, ATotalOfExactlyOneHalfIsAHit) {
  const Entry query = shaped("part-7.dxf", "q", {{1, 1}});
  Index lib;
  lib.name = "lib";
  // The content ids differ from the query's "q", since an entry with the same id is a hit whatever
  // its total.
  lib.entries = {shaped("other-7.dxf", "e1", {{1, 4}}), shaped("else-7.dxf", "e2", {{1, 4.0004}})};
  const auto hits = search({&lib}, query, 10);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].path, "other-7.dxf");
  // Compared exactly, without a tolerance: a sum rounded to just below 0.5 would lose the hit.
  EXPECT_EQ(hits[0].score.total, 0.5);
  EXPECT_EQ(hits[0].score.name, 0.5);
}

// Without a shape in the query, equal bytes decide. part-7.dxf holds "y" and drops out despite its
// similar name, and p.dxf drops out despite having a shape.
TEST(Search, AQueryWithoutShapeFindsTheSameBytes) {
  const Entry query = describe("dir/part-7.txt", "x");
  Index lib;
  lib.name = "lib";
  lib.entries = {describe("part-7.txt", "x"), describe("b.txt", "x"), describe("part-7.dxf", "y"),
                 describe("p.dxf", plate(10, 10).dxf())};
  const auto hits = search({&lib}, query, 10);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].path, "part-7.txt");
  // The total follows the name here: part-7.txt matches once the query's folder is ignored and
  // gets 1, while b.txt gets 0 and is still a hit.
  EXPECT_EQ(hits[0].score.total, 1);
  EXPECT_EQ(hits[1].path, "b.txt");
  EXPECT_EQ(hits[1].score.total, 0);
}

TEST(Search, JsonKeysInByteOrder) {
  const Entry query = describe("q.dxf", plate(10, 10).dxf());
  std::string compact;
  json::write_value(compact, to_value(query));
  // Entry declares path first, so a text that begins with bytes shows the keys were sorted.
  EXPECT_TRUE(compact.starts_with(R"({"bytes":)")) << compact;
  EXPECT_NE(compact.find(R"("problem":null,"shape":{"cut":)"), std::string::npos);
  EXPECT_NE(compact.find(R"("etch_count":0,"etch_length":0.0,"outline":)"), std::string::npos);
  Index lib;
  lib.name = "lib";
  lib.entries = {query};
  const auto hits = search({&lib}, query, 1);
  ASSERT_EQ(hits.size(), 1u);
  std::string hit;
  json::write_value(hit, to_value(hits[0]));
  EXPECT_TRUE(hit.starts_with(R"({"content_id":")")) << hit;
  EXPECT_NE(hit.find(R"("identical":true,"library":"lib","path":"q.dxf","score":{"dimension":)"),
            std::string::npos) << hit;
  // The query finds itself, name included, so the total is a full 1.0, not the 0.85 of a renamed
  // copy.
  EXPECT_NE(hit.find(R"("topology":1.0,"total":1.0},"size_mm":[10.0,10.0]})"), std::string::npos) << hit;
}

}  // namespace
}  // namespace kavrin_library::index
