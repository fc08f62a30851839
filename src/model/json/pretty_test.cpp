#include "kavrin_model/json/pretty.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kavrin_model::json
