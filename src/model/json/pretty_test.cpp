#include "kavrin_model/json/pretty.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace kavrin_model::json {
namespace {

std::string pretty(std::string_view compact) {
  std::string out;
  append_pretty(out, compact);
  return out;
}

TEST(Pretty, IndentsMembersAndElements) {
  EXPECT_EQ(pretty(R"({"a":1,"b":[true,null],"c":{},"d":[],"e":{"f":"x"}})"),
            "{\n"
            "  \"a\": 1,\n"
            "  \"b\": [\n"
            "    true,\n"
            "    null\n"
            "  ],\n"
            "  \"c\": {},\n"
            "  \"d\": [],\n"
            "  \"e\": {\n"
            "    \"f\": \"x\"\n"
            "  }\n"
            "}");
  EXPECT_EQ(pretty("{}"), "{}");
  EXPECT_EQ(pretty("[[]]"), "[\n  []\n]");
}

TEST(Pretty, LeavesStringsAlone) {
  EXPECT_EQ(pretty(R"(["a,b:{}[]","q\"\\\"{",""])"),
            "[\n  \"a,b:{}[]\",\n  \"q\\\"\\\\\\\"{\",\n  \"\"\n]");
}

TEST(Pretty, ReadsBackToTheSameValue) {
  const char* text = R"({"k":[{"a":-0.0,"b":1e-6,"c":"\u001f\t"},[[],{}]],"z":12.0})";
  auto compact = parse(text);
  ASSERT_TRUE(compact.ok());
  auto again = parse(pretty(text));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *compact);
}

// Written in two pieces split at any point between tokens, the text is indented as a whole:
// the depth and an open bracket at the end of a piece carry over.
TEST(Pretty, PiecesJoinAsTheWhole) {
  const std::string compact = R"({"a":[1,{}],"b":{"c":[[]],"d":"x\\\"y"},"e":[]})";
  const std::string whole = pretty(compact);
  for (std::size_t split = 1; split < compact.size(); ++split) {
    if (std::string_view("{}[],:").find(compact[split - 1]) == std::string_view::npos) continue;
    std::string out;
    PrettyWriter writer(out);
    writer.append(std::string_view(compact).substr(0, split));
    writer.append(std::string_view(compact).substr(split));
    EXPECT_EQ(out, whole) << "split after " << compact.substr(0, split);
  }
}

struct Leaf {
  std::string name;
  std::optional<double> size;
  static constexpr std::string_view json_name = "Leaf";
  static constexpr auto json_fields() {
    return std::tuple{field("name", &Leaf::name), omittable("size", &Leaf::size)};
  }
};

struct Tree {
  std::vector<Leaf> leaves;
  std::vector<std::vector<std::uint32_t>> grid;
  std::map<std::string, std::uint32_t> counts;
  std::optional<Leaf> top;
  Leaf last;
  static constexpr std::string_view json_name = "Tree";
  static constexpr auto json_fields() {
    return std::tuple{field("leaves", &Tree::leaves), field("grid", &Tree::grid),
                      field("counts", &Tree::counts), field("top", &Tree::top),
                      field("last", &Tree::last)};
  }
};

struct Forest {
  std::vector<Tree> trees;
  std::optional<Tree> spare;
  static constexpr std::string_view json_name = "Forest";
  static constexpr auto json_fields() {
    return std::tuple{field("trees", &Forest::trees), field("spare", &Forest::spare)};
  }
};

// Written member by member and element by element, in pieces of any size, a record gives the
// text it gives whole: empty and nested sequences, members left out, strings with brackets, and
// objects its codec writes (a map, a record in an optional) at any depth.
TEST(Pretty, RecordsWrittenInPiecesGiveTheWholeText) {
  Tree tree;
  for (int i = 0; i < 40; ++i) {
    tree.leaves.push_back({"leaf [" + std::to_string(i) + "]", i % 3 ? std::optional(i * 0.5) : std::nullopt});
  }
  tree.grid = {{}, {1, 2}, {}, {3}};
  tree.counts = {{"a{", 1}, {"b", 2}};
  tree.last = {"\"}\\", std::nullopt};
  tree.top = Leaf{"top", 2.5};
  const Tree empty;
  const Forest forest{{tree, empty, tree}, tree};
  const std::string whole = to_pretty_text(forest);
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
    std::string joined;
    PrettyPieces<Forest>::write(forest, [&](std::string_view p) { joined += p; }, piece);
    EXPECT_EQ(joined, whole) << piece;
  }
  for (const Tree* t : std::initializer_list<const Tree*>{&tree, &empty}) {
    const std::string whole = to_pretty_text(*t);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      std::string joined;
      std::size_t pieces = 0;
      PrettyPieces<Tree>::write(*t, [&](std::string_view p) {
        joined += p;
        ++pieces;
      }, piece);
      EXPECT_EQ(joined, whole) << piece;
      if (t == &tree) {
        EXPECT_EQ(pieces > 1, piece < 100) << piece;
      }
    }
  }
}

// A tagged union with a record alternative, one without fields and one holding a union.
struct Mark {
  struct Pin {
    std::array<double, 2> at{};
    std::optional<std::string> label;
    static constexpr std::string_view json_tag_value = "pin";
    static constexpr std::string_view json_name = "Mark::Pin";
    static constexpr std::string_view json_kind = "struct variant";
    static constexpr auto json_fields() {
      return std::tuple{field("at", &Pin::at), omittable("label", &Pin::label)};
    }
  };
  struct Blank {
    static constexpr std::string_view json_tag_value = "blank";
  };
  std::variant<Pin, Blank> variant;
  static constexpr std::string_view json_name = "Mark";
  static constexpr std::string_view json_tag = "kind";
};

// An untagged union: a number or a list of marks.
struct Note {
  std::variant<double, std::vector<Mark>> variant;
  static constexpr std::string_view json_name = "Note";
  static constexpr bool json_untagged = true;
};

struct Sheet {
  std::vector<Mark> marks;
  std::vector<std::optional<Note>> notes;
  std::optional<std::array<double, 4>> box;
  std::array<std::vector<Mark>, 2> sides;
  static constexpr std::string_view json_name = "Sheet";
  static constexpr auto json_fields() {
    return std::tuple{field("marks", &Sheet::marks), field("notes", &Sheet::notes),
                      field("box", &Sheet::box), field("sides", &Sheet::sides)};
  }
};

// Unions, optionals and fixed arrays, written member by member, give the text their codecs give
// indented after: at any depth, empty, absent and null.
TEST(Pretty, UnionsAndFixedArraysWrittenInPiecesGiveTheWholeText) {
  const Mark pin{Mark::Pin{{1.5, -2.0}, "p{1}"}};
  const Mark bare{Mark::Pin{{0.0, 3.0}, std::nullopt}};
  const Mark blank{Mark::Blank{}};
  const Sheet sheet{{pin, blank, bare}, {Note{2.5}, std::nullopt, Note{std::vector<Mark>{blank, pin}},
                                   Note{std::vector<Mark>{}}},
              std::array<double, 4>{0.0, 1.0, 2.0, 3.0}, {std::vector<Mark>{}, {bare}}};
  const Sheet bare_sheet;
  for (const Sheet* s : {&sheet, &bare_sheet}) {
    const std::string whole = to_pretty_text(*s);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      std::string joined;
      PrettyPieces<Sheet>::write(*s, [&](std::string_view p) { joined += p; }, piece);
      EXPECT_EQ(joined, whole) << piece;
    }
  }
}

}  // namespace
}  // namespace kavrin_model::json
