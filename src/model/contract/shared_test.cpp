/*
 * Checks that `SourceRefs` and `Shared<Params>` look in JSON just like the plain vector and map
 * they wrap, while copies share one storage. The JSON tests compare output and refusals with those
 * of the plain containers, and the piecewise indented writer with the whole-text one. The
 * remaining tests follow the storage itself through copying, moving, `hold` and `edit`, using
 * `shares` or `data()` to tell shared storage from merely equal content.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kavrin_model/contract/findings.hpp"
#include "kavrin_model/json/pretty.hpp"
#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;

const SourceRef kFile{SourceRef::File{Side::A, "p.dxf"}};
const SourceRef kEntity{SourceRef::DxfEntity{Side::B, "q.dxf", "2F", "CUT", std::nullopt}};

TEST(SourceRefs, ReadAndWrittenAsAnArray) {
  const std::string two = R"([{"type":"file","side":"a","file":"p.dxf"},)"
                          R"({"type":"dxf_entity","side":"b","file":"q.dxf","handle":"2F","layer":"CUT"}])";
  expect_reads_as(two, SourceRefs{kFile, kEntity}, two);
  expect_reads_as(" [ ] ", SourceRefs{}, "[]");
  EXPECT_EQ(json::to_value(SourceRefs{kFile, kEntity}),
            json::to_value(std::vector<SourceRef>{kFile, kEntity}));
  // Refused as the vector is, with its messages.
  for (const char* text : {"{}", "[1]", R"([{"type":"file"}])", "[", "null"}) {
    EXPECT_EQ(testing::text_error<SourceRefs>(text),
              testing::text_error<std::vector<SourceRef>>(text)) << text;
    EXPECT_EQ(testing::value_error<SourceRefs>(text),
              testing::value_error<std::vector<SourceRef>>(text)) << text;
    // Two readings that both succeed would also compare equal above, so this makes sure the text
    // really is refused.
    EXPECT_NE(testing::text_error<SourceRefs>(text), "ok") << text;
  }

  // The indented writer that hands out pieces writes a list as the one of the whole text does.
  Diagnostic d{*Code::from_text("quality.open_contour"), Severity::Review, {}, {kFile, kEntity}};
  std::string pieces;
  // The small piece size of 8 makes the text arrive in fragments, which the callback joins before
  // the comparison.
  json::PrettyPieces<Diagnostic>::write(d, [&](std::string_view piece) { pieces += piece; }, 8);
  EXPECT_EQ(pieces, json::to_pretty_text(d));
  // Pins the indentation of a list item: its brace stands at four spaces and its members at six,
  // one level inside `source_refs`.
  EXPECT_NE(pieces.find("\n    {\n      \"type\": \"dxf_entity\""), std::string::npos) << pieces;
}

// One list shared at two depths and by neighbours, and another between them.
struct Nested {
  Diagnostic one;
  std::vector<Diagnostic> many;

  static constexpr std::string_view json_name = "Nested";
  static constexpr auto json_fields() {
    return std::tuple{json::field("one", &Nested::one), json::field("many", &Nested::many)};
  }
};

TEST(SourceRefs, ASharedListIsWrittenAgainAtEachDepth) {
  const SourceRefs list{kFile, kEntity};
  const Diagnostic d{*Code::from_text("quality.open_contour"), Severity::Review, {}, list};
  Diagnostic other = d;
  other.source_refs = SourceRefs{kEntity};
  // `one` and the items of `many` sit at different depths, so the same shared list needs different
  // indentation in each place. Inside `many` the order gives equal neighbours, then a different
  // list, then the first list again, then a default diagnostic; text kept from an earlier write
  // must not be reused for the wrong list or depth.
  const Nested nested{d, {d, d, other, d, Diagnostic{}}};
  // Piece sizes of 1, 64 and 1048576 must not change the joined text.
  for (std::size_t piece : {std::size_t{1}, std::size_t{64}, std::size_t{1} << 20}) {
    std::string pieces;
    json::PrettyPieces<Nested>::write(nested, [&](std::string_view p) { pieces += p; }, piece);
    EXPECT_EQ(pieces, json::to_pretty_text(nested)) << piece;
  }
}

TEST(SharedParams, ReadAndWrittenAsTheMap) {
  using SharedParams = Shared<Params>;
  const Params map{{"b", Scalar{2.0}}, {"a", Scalar{std::string("x")}}};
  // The key `b` comes twice and the last value wins, so 1 gives way to 2; the output follows key
  // order and writes the number as `2.0`.
  expect_reads_as(R"({"b":1,"a":"x","b":2})", SharedParams(map), R"({"a":"x","b":2.0})");
  expect_reads_as("{}", SharedParams{}, "{}");
  EXPECT_EQ(json::to_value(SharedParams(map)), json::to_value(map));
  EXPECT_EQ(testing::text_error<SharedParams>("[]"), testing::text_error<Params>("[]"));

  const SharedParams params(map);
  EXPECT_EQ(params, map);
  EXPECT_EQ(params.at("b"), Scalar{2.0});
  EXPECT_EQ(params.find("a")->second, Scalar{std::string("x")});
  EXPECT_EQ(params.find("c"), params.end());
  EXPECT_EQ(params.begin()->first, "a");
  EXPECT_EQ(params.size(), 2u);
  EXPECT_TRUE(SharedParams().get().empty());
}

TEST(SourceRefs, CopiesShareEqualityByContent) {
  const std::vector<SourceRef> items{kFile, kEntity};
  SourceRefs list(items);
  const SourceRefs copy = list;
  EXPECT_TRUE(copy.shares(list));
  EXPECT_EQ(copy.data(), list.data());
  // Building from the same vector a second time makes separate storage, so the two lists are equal
  // without sharing.
  const SourceRefs again(items);
  EXPECT_FALSE(again.shares(list));
  EXPECT_EQ(again, list);
  EXPECT_EQ(list, items);
  // Order counts in the comparison: the same two items the other way round make a different list.
  EXPECT_NE(list, (SourceRefs{kEntity, kFile}));
  EXPECT_NE(list, (SourceRefs{kFile}));
  EXPECT_NE(list, SourceRefs{});
  EXPECT_EQ(SourceRefs{}, std::vector<SourceRef>{});
  EXPECT_TRUE(SourceRefs(std::vector<SourceRef>{}).empty());

  // The read interface of the vector it replaced.
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[1], kEntity);
  EXPECT_EQ(copy.at(0), kFile);
  EXPECT_EQ(copy.front(), kFile);
  EXPECT_EQ(copy.back(), kEntity);
  EXPECT_EQ(std::vector<SourceRef>(copy.begin(), copy.end()), items);

  // A list outlives the copy it was made from; a moved-from list is empty.
  SourceRefs moved = std::move(list);
  EXPECT_TRUE(list.empty());  // NOLINT: the state after a move is part of the interface
  EXPECT_TRUE(moved.shares(copy));
  // Replacing `moved` gives up only its own hold on the items; `copy` still keeps them.
  moved = SourceRefs{};
  EXPECT_EQ(copy, items);
}

TEST(SourceRefs, HoldKeepsTheListWhileItsItemsAreEqual) {
  SourceRefs last;
  last.hold(std::vector<SourceRef>{kFile, kEntity});
  // This copy keeps hold of the first list, so the checks below can tell whether `last` still uses
  // that storage or has taken a new one.
  const SourceRefs first = last;
  // The vector is new but its items are equal, so `hold` drops it and leaves the existing storage
  // in place.
  last.hold(std::vector<SourceRef>{kFile, kEntity});
  EXPECT_TRUE(last.shares(first));
  last.hold(SourceRefs{kFile, kEntity});
  EXPECT_TRUE(last.shares(first));
  // Different items make `last` take a new list, while `first` goes on showing the old two.
  last.hold(std::vector<SourceRef>{kEntity});
  EXPECT_FALSE(last.shares(first));
  EXPECT_EQ(last, (SourceRefs{kEntity}));
  EXPECT_EQ(first, (SourceRefs{kFile, kEntity}));
  last.hold(std::vector<SourceRef>{});
  EXPECT_TRUE(last.empty());
}

TEST(SourceRefs, EditCopiesASharedListFirst) {
  const SourceRef renamed{SourceRef::File{Side::A, "renamed.dxf"}};
  SourceRefs list{kFile, kEntity};
  const SourceRefs copy = list;
  // Two lists share the storage at this point, so `edit` must give `list` its own items before
  // handing out a reference; otherwise the write would also show in `copy`.
  list.edit()[0] = renamed;
  EXPECT_EQ(list, (SourceRefs{renamed, kEntity}));
  EXPECT_EQ(copy, (SourceRefs{kFile, kEntity}));
  EXPECT_FALSE(list.shares(copy));

  // A list held once is changed in place.
  const SourceRef* items = list.data();
  list.edit()[1] = kFile;
  // An unchanged address shows that the second `edit` made no copy, as `list` has been the sole
  // holder since the first one.
  EXPECT_EQ(list.data(), items);
  EXPECT_EQ(list, (SourceRefs{renamed, kFile}));

  // An empty list can be edited too, and what is pushed through the reference stays in it.
  SourceRefs none;
  none.edit().push_back(kFile);
  EXPECT_EQ(none, (SourceRefs{kFile}));
}

}  // namespace
}  // namespace kavrin_model::contract
