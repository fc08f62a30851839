// The analyze command end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dxf_plate.hpp"
#include "kavrin_model/json/codec.hpp"
#include "program_run.hpp"

namespace kavrin {
namespace {

using kavrin_inspect::testing::plate;
using testing::contents;
using testing::put;
using testing::run;
using testing::Scratch;
namespace json = kavrin_model::json;

// Wrong calls come first, then a folder of two identical plates is analyzed and its report
// compared with what the duplicates command prints for the same folder.
TEST(AnalyzeCommand, OneDeliveryWithItsDuplicates) {
  Scratch scratch;
  // No folder and two folders are both refused by count before anything is loaded, so "a" and "b"
  // need not exist.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"analyze"}, {"analyze", "a", "b"}}) {
    const auto ran = run(scratch, wrong);
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), "kavrin: analyze needs one folder or archive");
  }
  // The first 32 characters end inside the option's name, at "--decisio", so the rest of the
  // message is left open.
  EXPECT_EQ(run(scratch, {"analyze", "d", "--decisions", "x"}).err.substr(0, 32),
            "kavrin: unknown option --decisio");

  const std::string folder = scratch / "d";
  ::mkdir(folder.c_str(), 0755);
  put(folder + "/a.dxf", plate(100, 50).hole(20, 20, 8).dxf());
  put(folder + "/b.dxf", plate(100, 50).hole(20, 20, 8).dxf());
  const auto ran = run(scratch, {"analyze", folder});
  auto document = json::parse(ran.out);
  ASSERT_TRUE(document.ok()) << ran.out << ran.err;
  const json::Object& object = *document->as_object();
  const json::Object& delivery = *object.find("delivery")->as_object();
  // analyze hands over one delivery with nothing on the other side, so the inventory's "a" is
  // null.
  EXPECT_TRUE(delivery.find("inventory")->as_object()->find("a")->is_null());
  EXPECT_TRUE(ran.out.starts_with("{\n  \"delivery\": {\n    \"completeness\": ")) << ran.out.substr(0, 80);
  // The expected status is worked out from the printed document itself: 0 only when it is
  // complete, with nothing unresolved and no issue to review, otherwise 2.
  const bool clean = *delivery.find("completeness")->as_string() == "complete" &&
                     delivery.find("unresolved")->as_array()->empty() &&
                     delivery.find("issue_counts")->as_object()->find("review")->as_number()->u == 0;
  EXPECT_EQ(ran.status, clean ? 0 : 2);

  const auto dup = run(scratch, {"duplicates", folder});
  auto alone = json::parse(dup.out);
  ASSERT_TRUE(alone.ok());
  // Both commands use 0.001 mm here, analyze as a fixed value and duplicates as its default, so
  // the two results must be equal.
  EXPECT_EQ(*object.find("duplicates"), *alone);
}

}  // namespace
}  // namespace kavrin
