/*
 * Parks a set of hand-made fingerprints within a scope and checks them twice: inside it, which
 * ones gave up their contours, and after it, that the contours came back in the same bits. The
 * cases keep their own copies as the reference, since the subjects' summaries are the ones emptied
 * and refilled.
 */
#include "parked_summaries.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kavrin_engine::positions_detail {
namespace {

using kavrin_pairing::LengthArea;
using kavrin_pairing::Subject;
using kavrin_pairing::Summary;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

std::optional<Summary> fingerprint(std::vector<LengthArea> contours) {
  Summary s;
  s.contours = std::move(contours);
  s.depths = {std::uint32_t(s.contours.size())};
  s.largest = s.contours.empty() ? LengthArea{} : s.contours.front();
  s.etch_count = 2;
  s.etch_length = 7.5;
  return s;
}

// memcmp tells 0.0 from -0.0 and takes NaNs of equal bits as equal, where == on doubles does the
// opposite. The check for empty keeps a null data() from reaching it.
bool same_bits(const std::vector<LengthArea>& x, const std::vector<LengthArea>& y) {
  return x.size() == y.size() &&
         (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(LengthArea)) == 0);
}

TEST(ParkedSummaries, HoldsRepeatedEntriesAsRunsAndGivesEveryBitBack) {
  const std::vector<LengthArea> repeated(100, LengthArea{6.28, 3.14});
  std::vector<LengthArea> outline_and_slots(1, LengthArea{400, 10000});
  outline_and_slots.insert(outline_and_slots.end(), 60, LengthArea{25.1, 0});
  // 0.0 and -0.0 are equal numbers but not equal bits; NaN entries are equal only in bits.
  std::vector<LengthArea> signed_zeros;
  // Two runs of 20: were the zeros merged into one run, half of them would come back with the
  // wrong sign.
  for (int k = 0; k < 40; ++k) signed_zeros.push_back({1.0, k < 20 ? 0.0 : -0.0});
  const std::vector<LengthArea> nans(30, LengthArea{kNan, kNan});
  std::vector<LengthArea> distinct;
  for (int k = 0; k < 50; ++k) distinct.push_back({100.0 - k, 0});
  std::vector<LengthArea> half_repeated;  // two entries a run: no gain worth parking
  // k / 2 is an integer division, so the lengths go 100, 100, 99, 99 and so on: 25 runs of 24
  // bytes, doubled 1200, against 800 bytes of entries.
  for (int k = 0; k < 50; ++k) half_repeated.push_back({100.0 - k / 2, 0});

  struct Case {
    std::string name;
    std::optional<Summary> summary;
    bool parked;
  };
  const std::vector<Case> cases = {
      {"repeated", fingerprint(repeated), true},
      {"outline and slots", fingerprint(outline_and_slots), true},
      {"signed zeros", fingerprint(signed_zeros), true},
      {"not a number", fingerprint(nans), true},
      {"distinct", fingerprint(distinct), false},
      {"two a run", fingerprint(half_repeated), false},
      {"one entry", fingerprint({LengthArea{3, 0}}), false},
      {"no fingerprint", std::nullopt, false},
  };
  std::vector<Subject> subjects;
  for (const Case& c : cases) subjects.push_back(Subject{c.name, "", c.summary});
  {
    // The block ends the life of parked, and so runs its destructor, before the second loop looks
    // at the subjects.
    const ParkedSummaries parked(subjects);
    for (std::size_t k = 0; k < cases.size(); ++k) {
      SCOPED_TRACE(cases[k].name);
      const std::optional<Summary>& now = subjects[k].summary;
      ASSERT_EQ(now.has_value(), cases[k].summary.has_value());
      if (!now) continue;
      // No capacity, rather than no size, shows that the storage itself was released; a list left
      // alone keeps its buffer.
      EXPECT_EQ(now->contours.capacity() == 0, cases[k].parked);
      EXPECT_EQ(now->depths, cases[k].summary->depths);
      EXPECT_EQ(now->etch_count, cases[k].summary->etch_count);
    }
  }
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    const std::optional<Summary>& back = subjects[k].summary;
    ASSERT_EQ(back.has_value(), cases[k].summary.has_value());
    if (!back) continue;
    EXPECT_TRUE(same_bits(back->contours, cases[k].summary->contours));
    EXPECT_EQ(back->depths, cases[k].summary->depths);
  }
}

}  // namespace
}  // namespace kavrin_engine::positions_detail
