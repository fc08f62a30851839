/*
 * Checks the candidate lists against one shared set of B items, built so that each item is
 * reachable by a known route: key, stem, count or none. The first test varies the key and the
 * limit of the A item, the second clears free flags.
 */
#include "candidate_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_fixtures.hpp"

namespace kavrin_pairing {
namespace {

using fixtures::fingerprint;
using fixtures::subject;
using List = std::vector<std::size_t>;

// B0…B9: one contour of 100, 110, … 190 mm; B10: two contours; B11: one contour too long for the
// window; B12: the A items' stem; B13: nothing in common; B14: key K.
struct Indexed {
  std::vector<std::string> names;
  std::vector<Subject> b;
  Indexed() {
    // All names are in place before the first subject is built, so growth of the vector cannot
    // move a string that a subject was built from.
    for (int i = 0; i < 10; ++i) names.push_back("b" + std::to_string(i) + ".dxf");
    for (int i = 0; i < 10; ++i) b.push_back(subject(names[i], fingerprint({{100.0 + 10 * i, 1}})));
    b.push_back(subject("two.dxf", fingerprint({{100, 1}, {10, 1}})));
    b.push_back(subject("long.dxf", fingerprint({{500, 1}})));
    b.push_back(subject("y/part.dxf"));
    b.push_back(subject("other.dxf"));
    b.push_back(subject("keyed.dxf", std::nullopt, "K"));
  }
};

TEST(Index, CandidatesByKeyStemAndCount) {
  Indexed indexed;
  const CandidateIndex index(indexed.b, std::vector<char>(indexed.b.size(), 1));
  const Summary a = fingerprint({{120, 1}});
  struct Case {
    const char* what;
    const char* key;
    std::size_t limit;
    List expected;
  };
  // B12 comes from the stem and is not counted against the limit, hence five results for a limit
  // of 4. With 11, the ten single-contour items are used up and B10 follows from the next count.
  // B11 stays out, as 500 exceeds twice 120.
  const Case cases[] = {
      {"without key: the nearest lengths of its own count", "", 4, {1, 2, 3, 4, 12}},
      {"without key: then the nearest count", "", 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},
      {"a key that B carries: key and stem only", "K", 4, {12, 14}},
      {"a key that B lacks: the whole window", "Z", 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index.candidates(subject("x/part.dxf", a, c.key), c.limit), c.expected) << c.what;
  }
  EXPECT_EQ(index.candidates(subject("x/part.dxf"), 100), (List{12}));  // no fingerprint
}

TEST(Index, OnlyFreeItems) {
  Indexed indexed;
  std::vector<char> free(indexed.b.size(), 1);
  // These two are the sole matches by stem and by key. The A item has no fingerprint, so the count
  // buckets add nothing and the list must be empty.
  free[12] = free[14] = 0;
  const CandidateIndex index(indexed.b, free);
  EXPECT_TRUE(index.candidates(subject("x/part.dxf", std::nullopt, "K"), 4).empty());
}

}  // namespace
}  // namespace kavrin_pairing
