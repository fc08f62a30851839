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

}  // namespace
}  // namespace kavrin_model::json
