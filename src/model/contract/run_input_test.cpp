/*
 * Pins the JSON form of RunInput, a label, a kind and a content id, all of them required. Accepted
 * texts come in declared order, in another order and as an array, and each must be written back as
 * an object in declared order. Refused texts cover missing, unknown and repeated members, and
 * their messages are compared for the text reader and the value reader.
 */
#include "kavrin_model/contract/run_input.hpp"

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

const std::string kId = "c_aaaaaaaaaaaaaaaaaaaaaaaaaa";

// kId must stay a valid content id, because the result is unwrapped without a check. The same id
// in each record leaves label and kind as the only differences.
RunInput input(InputLabel label, InputKind kind) {
  return RunInput{label, kind, ContentId::from_text(kId).value()};
}

TEST(RunInput, ReadsAnyOrderAndArrayFormWritesDeclaredOrder) {
  const std::string single = R"({"label":"single","kind":"zip","content_id":")" + kId + "\"}";
  expect_reads_as(single, input(InputLabel::Single, InputKind::Zip), single);
  expect_reads_as(R"({"content_id":")" + kId + R"(","kind":"zip","label":"single"})",
                  input(InputLabel::Single, InputKind::Zip), single);
  // In the array form the position decides the member, and an enum given as an object with a null
  // value is accepted inside it as well.
  expect_reads_as(R"(["revision_a",{"folder":null},")" + kId + "\"]",
                  input(InputLabel::RevisionA, InputKind::Folder),
                  R"({"label":"revision_a","kind":"folder","content_id":")" + kId + "\"}");
  expect_reads_as(R"({"label":"revision_b","kind":"file","content_id":")" + kId + "\"}",
                  input(InputLabel::RevisionB, InputKind::File),
                  R"({"label":"revision_b","kind":"file","content_id":")" + kId + "\"}");
}

// When several members are missing, the first in declared order is named: a text with only
// content_id lacks label and kind, and label is reported.
TEST(RunInput, Refusals) {
  const std::string id = "\"" + kId + "\"";
  const std::string labels =
      "expected one of `offer`, `order`, `revision_a`, `revision_b`, `single`";
  // Enum names must match in case. For a null or a number the text reader points at the value's
  // first character, column 10, because it expects a string or an object there. The refused
  // content id is one character shorter than kId.
  expect_refusals<RunInput>({
      {R"({"kind":"zip","content_id":)" + id + "}", "missing field `label` at line 1 column 58",
       "missing field `label`"},
      {R"({"content_id":)" + id + "}", "missing field `label` at line 1 column 45",
       "missing field `label`"},
      {R"({"label":"offer","kind":"zip"})", "missing field `content_id` at line 1 column 30",
       "missing field `content_id`"},
      {R"({"label":"Offer"})", "unknown variant `Offer`, " + labels + " at line 1 column 16",
       "unknown variant `Offer`, " + labels},
      {R"({"label":"OFFER"})", "unknown variant `OFFER`, " + labels + " at line 1 column 16",
       "unknown variant `OFFER`, " + labels},
      {R"({"label":"order","kind":"archive"})",
       "unknown variant `archive`, expected one of `zip`, `folder`, `file` at line 1 column 33",
       "unknown variant `archive`, expected one of `zip`, `folder`, `file`"},
      {R"({"label":null})", "expected value at line 1 column 10",
       "invalid type: null, expected string or map"},
      {R"({"label":1})", "expected value at line 1 column 10",
       "invalid type: integer `1`, expected string or map"},
      {R"({"label":"offer","kind":"zip","content_id":"c_aaaaaaaaaaaaaaaaaaaaaaaaa"})",
       R"(not a content id: "c_aaaaaaaaaaaaaaaaaaaaaaaaa" at line 1 column 72)",
       R"(not a content id: "c_aaaaaaaaaaaaaaaaaaaaaaaaa")"},
      {R"({"label":"offer","name":"x"})",
       "unknown field `name`, expected one of `label`, `kind`, `content_id` at line 1 column 23",
       "unknown field `name`, expected one of `label`, `kind`, `content_id`"},
      {R"(["single","zip"])",
       "invalid length 2, expected struct RunInput with 3 elements at line 1 column 16",
       "invalid length 2, expected struct RunInput with 3 elements"},
      {R"(["single","zip",)" + id + ",1]", "trailing characters at line 1 column 48",
       "invalid length 4, expected fewer elements in array"},
      {"5", "invalid type: integer `5`, expected struct RunInput at line 1 column 1",
       "invalid type: integer `5`, expected struct RunInput"},
  });
  // The second label differs from the first, yet it neither replaces it nor is read: the error
  // comes at the repeated key, which ends in column 24.
  EXPECT_EQ(testing::text_error<RunInput>(R"({"label":"offer","label":"order"})"),
            "duplicate field `label` at line 1 column 24");
}

}  // namespace
}  // namespace kavrin_model::contract
