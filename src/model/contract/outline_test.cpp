/*
 * Pins the JSON form of the smaller report records: the Completeness and Status names, Unmatched,
 * Timings and IssueCounts. Accepted and refused texts run through the shared helpers, so the text
 * reader and the value reader are checked side by side. Sorted output is checked by turning a
 * record into a value tree and writing that, which orders keys by name and not by declaration.
 * IssueCounts is also tested as a running tally.
 */
#include "kavrin_model/contract/outline.hpp"

#include "kavrin_model/json/pretty.hpp"
#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

// For literals known to be valid: the result is unwrapped without a check, so a malformed time
// must not be passed in.
UtcTime utc(std::string text) { return UtcTime::from_text(std::move(text)).value(); }

std::string sorted_text(const json::Value& value) {
  std::string out;
  json::write_value(out, value);
  return out;
}

// A name may also be given as an object with that name as its key and null as its value, but it is
// written back as a plain string. Upper and lower case matter.
TEST(Completeness, NamesAreExact) {
  expect_reads_as(R"("complete")", Completeness::Complete, R"("complete")");
  expect_reads_as(R"({"partial":null})", Completeness::Partial, R"("partial")");
  expect_reads_as(R"("aborted")", Completeness::Aborted, R"("aborted")");
  const std::string names = "expected one of `complete`, `partial`, `aborted`";
  // For a bare 1 the two readers word the refusal differently: the text reader expects a value at
  // that column, while the value reader names the type it found.
  expect_refusals<Completeness>({
      {R"("Complete")", "unknown variant `Complete`, " + names + " at line 1 column 10",
       "unknown variant `Complete`, " + names},
      {"1", "expected value at line 1 column 1",
       "invalid type: integer `1`, expected string or map"},
  });
}

TEST(Status, NamesInDeclaredOrder) {
  const std::vector<std::string> names = {"same",  "equivalent", "modified",
                                          "added", "removed",    "review"};
  // The index is cast to Status, so the list must follow the enumerators in order, starting from
  // 0. Moving an enumerator breaks this test.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string quoted = "\"" + names[i] + "\"";
    expect_reads_as(quoted, static_cast<Status>(i), quoted);
    expect_reads_as("{" + quoted + ":null}", static_cast<Status>(i), quoted);
  }
  EXPECT_EQ(testing::text_error<Status>(R"("Same")"),
            "unknown variant `Same`, expected one of `same`, `equivalent`, `modified`, `added`, "
            "`removed`, `review` at line 1 column 6");
}

// An empty list is written as [] on one line even in the pretty layout, and a quote inside a name
// is escaped again on writing.
TEST(Unmatched, EmptyListsAndPrettyLayout) {
  expect_reads_as(R"({"b":[],"a":[]})", Unmatched{}, R"({"a":[],"b":[]})");
  expect_reads_as(R"([["x.dxf","y\".dxf"],["z.dxf"]])", Unmatched{{"x.dxf", "y\".dxf"}, {"z.dxf"}},
                  R"({"a":["x.dxf","y\".dxf"],"b":["z.dxf"]})");
  EXPECT_EQ(json::to_pretty_text(Unmatched{}), "{\n  \"a\": [],\n  \"b\": []\n}");
  expect_refusals<Unmatched>({
      {R"({"a":[]})", "missing field `b` at line 1 column 8", "missing field `b`"},
      {R"({"a":[1],"b":[]})", "invalid type: integer `1`, expected a string at line 1 column 7",
       "invalid type: integer `1`, expected a string"},
      {R"([[]])", "invalid length 1, expected struct Unmatched with 2 elements at line 1 column 4",
       "invalid length 1, expected struct Unmatched with 2 elements"},
      {R"([[],[],[]])", "trailing characters at line 1 column 8",
       "invalid length 3, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct Unmatched at line 1 column 4",
       "invalid type: null, expected struct Unmatched"},
  });
}

// Whole numbers such as 0 and 1250 are read as floats and gain a decimal when written. The start
// time keeps its form: milliseconds come back if given and are not added otherwise.
TEST(Timings, ElapsedTakesAnyNumberAndWritesAFloat) {
  const std::string start = R"("started_utc":"2026-03-01T08:15:00Z")";
  expect_reads_as("{" + start + R"(,"elapsed_ms":0})", Timings{utc("2026-03-01T08:15:00Z"), 0.0},
                  "{" + start + R"(,"elapsed_ms":0.0})");
  // The sign is left to the result document reader.
  expect_reads_as("{" + start + R"(,"elapsed_ms":-1})", Timings{utc("2026-03-01T08:15:00Z"), -1.0},
                  "{" + start + R"(,"elapsed_ms":-1.0})");
  expect_reads_as(R"(["2026-03-01T08:15:00.250Z",1250])",
                  Timings{utc("2026-03-01T08:15:00.250Z"), 1250.0},
                  R"({"started_utc":"2026-03-01T08:15:00.250Z","elapsed_ms":1250.0})");
  EXPECT_EQ(sorted_text(json::to_value(Timings{utc("2026-03-01T08:15:00Z"), 2.5})),
            R"({"elapsed_ms":2.5,"started_utc":"2026-03-01T08:15:00Z"})");
}

// The time needs the T between date and clock, so a space there is refused. elapsed_ms may be
// neither null nor left out.
TEST(Timings, Refusals) {
  expect_refusals<Timings>({
      {R"({"started_utc":"2026-03-01 08:15:00Z","elapsed_ms":1})",
       R"(not a UTC timestamp: "2026-03-01 08:15:00Z" at line 1 column 37)",
       R"(not a UTC timestamp: "2026-03-01 08:15:00Z")"},
      {R"({"started_utc":"2026-03-01T08:15:00Z","elapsed_ms":null})",
       "invalid type: null, expected f64 at line 1 column 55", "invalid type: null, expected f64"},
      {R"({"started_utc":"2026-03-01T08:15:00Z"})",
       "missing field `elapsed_ms` at line 1 column 38", "missing field `elapsed_ms`"},
      {R"("2026-03-01T08:15:00Z")",
       R"(invalid type: string "2026-03-01T08:15:00Z", expected struct Timings at line 1 column 22)",
       R"(invalid type: string "2026-03-01T08:15:00Z", expected struct Timings)"},
  });
}

TEST(IssueCounts, ReadWriteAndSortedValue) {
  // The review count is the largest u64; it must survive both readers and the writer without
  // passing through a float, which could not hold it exactly.
  const IssueCounts counts{1, 2, 3, 4, 5, 18446744073709551615u};
  const std::string written =
      R"({"same":1,"equivalent":2,"modified":3,"added":4,"removed":5,"review":18446744073709551615})";
  expect_reads_as(written, counts, written);
  expect_reads_as("[1,2,3,4,5,18446744073709551615]", counts, written);
  EXPECT_EQ(
      sorted_text(json::to_value(counts)),
      R"({"added":4,"equivalent":2,"modified":3,"removed":5,"review":18446744073709551615,"same":1})");
  IssueCounts tally;
  // Review comes twice, Same and Removed once each, so add() must give 2, 1 and 1 and leave the
  // other counts at 0.
  for (Status s : {Status::Review, Status::Same, Status::Review, Status::Removed}) tally.add(s);
  EXPECT_EQ(tally, (IssueCounts{.same = 1, .removed = 1, .review = 2}));
}

TEST(IssueCounts, Refusals) {
  const std::string head = R"({"same":1,"equivalent":0,"modified":0,"added":0,"removed":0,)";
  const std::string keys =
      "expected one of `same`, `equivalent`, `modified`, `added`, `removed`, `review`";
  // head is 60 characters long and ends with a comma. The first case swaps that comma for a brace,
  // so the missing field is reported in column 60.
  expect_refusals<IssueCounts>({
      {head.substr(0, head.size() - 1) + "}", "missing field `review` at line 1 column 60",
       "missing field `review`"},
      {head + R"("review":0,"total":1})", "unknown field `total`, " + keys + " at line 1 column 78",
       "unknown field `total`, " + keys},
      {head + R"("review":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 71",
       "invalid value: integer `-1`, expected u64"},
      {head + R"("review":0.5})",
       "invalid type: floating point `0.5`, expected u64 at line 1 column 72",
       "invalid type: floating point `0.5`, expected u64"},
      {head + R"("review":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 89",
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {"[0,0,0,0,0]",
       "invalid length 5, expected struct IssueCounts with 6 elements at line 1 column 11",
       "invalid length 5, expected struct IssueCounts with 6 elements"},
      {"[0,0,0,0,0,0,0]", "trailing characters at line 1 column 14",
       "invalid length 7, expected fewer elements in array"},
  });
  // The repeated key is refused even though both counts are the same.
  EXPECT_EQ(testing::text_error<IssueCounts>(R"({"same":1,"same":1})"),
            "duplicate field `same` at line 1 column 16");
}

}  // namespace
}  // namespace kavrin_model::contract
