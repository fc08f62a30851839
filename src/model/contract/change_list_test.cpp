/*
 * Holds ChangeList to the behaviour of a plain vector of the same changes. changes() builds one
 * mixed sequence, and the tests run it through both containers, comparing JSON text, number bits,
 * sharing of references, edits, appends and equality. The vector is taken as the correct answer
 * throughout, so no expected output is spelled out except the empty list.
 */
#include "kavrin_model/contract/change_list.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kavrin_model/ids.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/numbers.hpp"
#include "kavrin_model/json/pretty.hpp"

namespace kavrin_model::contract {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Value known(Scalar scalar) { return Value{Value::Known{std::move(scalar)}}; }

// A change's JSON text and the bits of each of its numbers, which the text does not show for a
// NaN or tell apart for -0.0.
std::string print(const Change& change) {
  std::string out = json::to_text(change);
  // Comparing bits lets a NaN match itself, which == on doubles would not.
  json::for_each_f64(change, [&](double v) { out += ' ' + std::to_string(std::bit_cast<std::uint64_t>(v)); });
  return out;
}

// Changes that run through every state of a value, present and absent boxes, numbers alike and
// unlike the change before's, ids and none, registered codes and another, references shared
// with the change before or not; more of them than stand between two marks.
std::vector<Change> changes() {
  // 1.0 stands twice so that a number follows an equal one. The text of 200 characters needs a
  // length of two bytes, as one byte holds up to 127.
  const std::vector<Value> values = {
      known(Scalar{1.0}),  known(Scalar{1.0}),        known(Scalar{-0.0}),
      known(Scalar{kNaN}), known(Scalar{-kInf}),      known(Scalar{true}),
      Value{},             known(Scalar{std::string("CUT")}), known(Scalar{std::string(200, 'w')}),
      Value{Value::Unknown{}}, Value{Value::Empty{}}, known(Scalar{2.0e300}),
  };
  const std::vector<std::string> codes = {"geometry.circle_diameter", "process.layer",
                                          "geometry.not_in_the_registry"};
  SourceRefs refs;
  std::vector<Change> out;
  for (int i = 0; i < 100; ++i) {
    Change c;
    if (i % 11 != 3) c.id = *ChangeId::from_text(ids::stable_id("f", {"m", std::to_string(i)}));
    c.kind = *Code::from_text(codes[i % 3]);
    c.before_value = values[i % values.size()];
    // 7 and 12 have no common factor, so this visits all twelve values too, in another order than
    // before_value: 1, 8, 3 and so on against 0, 1, 2.
    c.after_value = values[(i * 7 + 1) % values.size()];
    c.unit = static_cast<Unit>(i / 20);
    // New references come at every fifth change and are shared until the next. At i = 7 the change
    // has none, and i = 8 goes back to those made at i = 5, a return after a gap.
    if (i % 5 == 0) refs = SourceRefs{SourceRef{SourceRef::File{Side::B, "b" + std::to_string(i)}}};
    if (i % 13 != 7) c.source_refs = refs;
    // The integer division keeps x the same for four changes in a row, so box coordinates repeat
    // and then move: 0 for i = 0 to 3, 3 for i = 4 to 7.
    const double x = 3.0 * (i / 4);
    if (i % 9 != 4) c.bbox_a = Box{x - 1, 10, x + 1, i % 17 == 0 ? kNaN : 12.0};
    if (i % 6 != 1) c.bbox_b = Box{x - 1.01, -0.0, x + 1.01, 12.01};
    c.confidence_reason = *Code::from_text(i % 4 ? "confidence.analytic" : "confidence.layer_profile");
    c.severity = static_cast<Severity>(i % 5);
    out.push_back(c);
  }
  return out;
}

TEST(ChangeList, GivesBackEveryChangeBitForBit) {
  const std::vector<Change> held = changes();
  const ChangeList list(held);
  ASSERT_EQ(list.size(), held.size());
  std::size_t i = 0;
  for (const Change& change : list) {
    ASSERT_LT(i, held.size());
    EXPECT_EQ(print(change), print(held[i])) << i;
    ++i;
  }
  EXPECT_EQ(i, held.size());
  // Going backwards means that no lookup can profit from the one before it; each has to decode
  // from its own mark.
  for (std::size_t j = held.size(); j-- > 0;) EXPECT_EQ(print(list[j]), print(held[j])) << j;
  EXPECT_EQ(print(list.front()), print(held.front()));
  EXPECT_EQ(print(list.back()), print(held.back()));
  // A change shares its references with the one before when the held ones did.
  for (std::size_t j = 1; j < held.size(); ++j) {
    // This also holds across a mark, where the index is written again but leads to the same held
    // entry.
    EXPECT_EQ(list[j].source_refs.shares(list[j - 1].source_refs),
              held[j].source_refs.shares(held[j - 1].source_refs))
        << j;
  }
}

TEST(ChangeList, WritesReadsAndWalksAsTheVector) {
  const std::vector<Change> held = changes();
  const ChangeList list(held);
  const std::string text = json::to_text(held);
  EXPECT_EQ(json::to_text(list), text);
  EXPECT_EQ(json::to_pretty_text(list), json::to_pretty_text(held));
  std::string pieces;
  json::PrettyPieces<ChangeList>::write(list, [&](std::string_view piece) { pieces += piece; }, 64);
  EXPECT_EQ(pieces, json::to_pretty_text(held));
  EXPECT_EQ(json::to_value(list), json::to_value(held));
  std::vector<std::uint64_t> numbers, expected;
  json::for_each_f64(list, [&](double v) { numbers.push_back(std::bit_cast<std::uint64_t>(v)); });
  json::for_each_f64(held, [&](double v) { expected.push_back(std::bit_cast<std::uint64_t>(v)); });
  EXPECT_EQ(numbers, expected);
  // JSON has no NaN: what is read back is what the vector reads back.
  const auto read = json::from_text<ChangeList>(text);
  const auto read_held = json::from_text<std::vector<Change>>(text);
  // The numbers that JSON cannot carry may make the text unreadable; then both readers must refuse
  // it alike.
  ASSERT_EQ(read.ok(), read_held.ok());
  if (read.ok()) {
    EXPECT_EQ(json::to_text(*read), json::to_text(*read_held));
  }
  // A document with plain numbers only, so that reading into a list is compared even when the text
  // above is refused. Its id consists of zero digits after the prefix.
  const auto parsed = json::parse(R"([{"id":"f_aaaaaaaaaaaaaaaaaaaaaaaaaa","kind":"process.layer",)"
                                  R"("before_value":{"state":"unknown"},"after_value":{"state":"empty"},)"
                                  R"("unit":"mm","source_refs":[],"bbox_a":null,"bbox_b":[0,0,1,1],)"
                                  R"("confidence_reason":"confidence.analytic","severity":"info"}])");
  ASSERT_TRUE(parsed.ok());
  const auto from_value = json::from_value<ChangeList>(*parsed);
  const auto from_value_held = json::from_value<std::vector<Change>>(*parsed);
  ASSERT_TRUE(from_value.ok() && from_value_held.ok());
  EXPECT_EQ(json::to_text(*from_value), json::to_text(*from_value_held));
}

TEST(ChangeList, EditsAppendsAndComparesAsTheVector) {
  const std::vector<Change> held = changes();
  std::vector<Change> finite;
  for (const Change& c : held) {
    bool ok = true;
    // v == v is false for a NaN only. Such changes are left out because they would not equal
    // themselves below; the infinities stay.
    json::for_each_f64(c, [&](double v) { ok = ok && v == v; });
    if (ok) finite.push_back(c);
  }
  ChangeList list(finite);
  EXPECT_TRUE(list == ChangeList(finite));
  // The two ends and two neighbours inside, as an edit must leave both earlier and later changes
  // as they were.
  for (const std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{32}, finite.size() - 1}) {
    std::vector<Change> edited = finite;
    edited[at].after_value = known(Scalar{42.0});
    ChangeList copy = list;
    copy.edit(at, [](Change& c) { c.after_value = known(Scalar{42.0}); });
    EXPECT_EQ(json::to_text(copy), json::to_text(edited)) << at;
    // Also shows that copy has storage of its own: the edit must not reach list, which is used
    // again for the next index and below.
    EXPECT_FALSE(copy == list) << at;
  }
  // The two parts number their codes and references separately, and append has to bring the second
  // part into the first one's numbering.
  ChangeList joined(std::vector<Change>(finite.begin(), finite.begin() + 40));
  joined.append(ChangeList(std::vector<Change>(finite.begin() + 40, finite.end())));
  EXPECT_TRUE(joined == list);
  joined.shrink_to_fit();
  EXPECT_EQ(json::to_text(joined), json::to_text(finite));
  joined.clear();
  // After clear, begin() has no record to decode and must already equal end().
  EXPECT_TRUE(joined.empty() && joined.begin() == joined.end());
  EXPECT_EQ(json::to_text(joined), "[]");
}

}  // namespace
}  // namespace kavrin_model::contract
