/*
 * Pins the name rules and the numbers of the fingerprint likeness on small inputs: first stems,
 * digit groups and their comparison, then the score as a whole, its separate parts, the length
 * tolerance and undefined input. Exact comparison is used where the expected value must come out
 * bit for bit, and a tolerance where a weighted sum may round.
 */
#include "kavrin_pairing/likeness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "test_fixtures.hpp"

namespace kavrin_pairing {
namespace {

using fixtures::fingerprint;

TEST(Names, Stems) {
  // Only the last extension is cut, so "a.b.c" keeps "ab", and a name may reduce to an empty stem.
  // In the escaped UTF-8 names the character after each escape must not be a hex digit, or the
  // compiler would read it as part of the escape.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"parts/Bracket_A-12 (rev 3).DXF", "bracketa12rev3"},
      {"A/B/part.dxf", "part"},
      {"dir\\Sub\\Plate.DWG", "plate"},
      {"folder/", ""},
      {".dxf", ""},
      {"a.b.c", "ab"},
      {"no-extension", "noextension"},
      {"\xC3\x84rger_\xCE\xA3.dxf", "\xC3\xA4rger\xCF\x83"},  // Ärger_Σ: a lone sigma is σ
      {"\xC4\xB0x", "i\xCC\x87x"},                            // İ lower-cases to two characters
      {"\xD9\xA3-x", "\xD9\xA3x"},                            // an Arabic-Indic digit is kept
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(stem(name), expected) << name;
}

TEST(Names, DigitGroups) {
  // Groups sort as text and not by value, which is why "40" stands before "7" here and "10" before
  // "9" below.
  EXPECT_EQ(numbers("plate007x12b0040"), (std::vector<std::string>{"12", "40", "7"}));
  // A group of zeros still counts as one group, with empty text; a stem without digits has no
  // groups at all.
  EXPECT_EQ(numbers("a000b"), (std::vector<std::string>{""}));
  EXPECT_EQ(numbers("10x9"), (std::vector<std::string>{"10", "9"}));
  EXPECT_TRUE(numbers("plate").empty());
}

TEST(Names, Likeness) {
  struct Case {
    const char* a;
    const char* b;
    double expected;
  };
  // Two empty stems are equal and give 1.0. Sorting makes the order of groups irrelevant, so 1, 2
  // matches 2, 1. "a0" and "b00" both hold one empty group and reach 0.5, while "left" and "right"
  // have no groups and get 0.0.
  const Case cases[] = {
      {"A/B/part.dxf", "part.DXF", 1.0},
      {"x.dxf", "X-.DWG", 1.0},
      {".dxf", "#.dwg", 1.0},
      {"plate-0012-a.dxf", "PL_12_b.dxf", 0.5},
      {"a1b2", "c2d1", 0.5},
      {"left.dxf", "right.dxf", 0.0},
      {"a0.dxf", "b00.dxf", 0.5},
      {"p1x2.dxf", "q2.dxf", 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(name_likeness(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(Score, IdenticalFingerprints) {
  const Summary s = fingerprint({{100, 500}, {20, 30}}, 1, 15);
  const Likeness l = score(s, s, 0.0);
  EXPECT_EQ(l.shape, 1.0);
  EXPECT_EQ(l.count, 1.0);
  EXPECT_EQ(l.size, 1.0);
  EXPECT_EQ(l.extra, 1.0);
  EXPECT_NEAR(l.total, 0.85, 1e-12);
  EXPECT_EQ(score(s, s, 1.0).total, 1.0);
}

TEST(Score, WithoutFingerprintOnlyEqualStemsCount) {
  const Summary s = fingerprint({{100, 500}});
  EXPECT_EQ(score(std::nullopt, s, 1.0), (Likeness{1.0, 0, 0, 0, 1.0, 0}));
  // Equal digit groups alone, at 0.5, do not carry a pair when a fingerprint is missing.
  EXPECT_EQ(score(s, std::nullopt, 0.5), (Likeness{0.0, 0, 0, 0, 0.5, 0}));
  EXPECT_EQ(score(std::nullopt, std::nullopt, 0.0).total, 0.0);
}

TEST(Score, Parts) {
  // An outline that became a hole: same contours, other depth histogram.
  Summary hole = fingerprint({{100, 500}, {20, 30}});
  hole.depths = {1, 1};
  EXPECT_EQ(score(fingerprint({{100, 500}, {20, 30}}), hole, 0).count, 0.9);
  EXPECT_EQ(score(fingerprint({{100, 500}}), fingerprint({{100, 500}, {1, 1}}), 0).count, 0.5);

  EXPECT_EQ(score(fingerprint({{100, 500}}, 2, 10), fingerprint({{100, 500}}, 4, 10), 0).extra,
            0.25);
  EXPECT_EQ(score(fingerprint({{100, 500}}, 2, 10), fingerprint({{100, 500}}, 2, 5), 0).extra, 0.5);
  // The area ratio 100/400 is multiplied by the length ratio 50/100, giving 0.125.
  EXPECT_EQ(score(fingerprint({{100, 400}}), fingerprint({{50, 100}}), 0).size, 0.25 * 0.5);
}

TEST(Score, LengthsMatchWithinTolerance) {
  // The area stays 50 throughout, so only the length can move the shape. The first difference,
  // 0.0005, is below the tolerance of about 0.0011; the second, 0.002, is above it.
  const Summary a = fingerprint({{100, 50}});
  // 100.0005 lies within 0.001 + 1e-6 × 100.0005: matched share 1.
  EXPECT_GT(score(a, fingerprint({{100.0005, 50}}), 0).shape, 0.9999);
  // 100.002 does not: the matched share is 0 and the shape halves.
  EXPECT_LT(score(a, fingerprint({{100.002, 50}}), 0).shape, 0.51);
}

TEST(Score, UndefinedLengthsLeaveTheTotalUndefined) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Summary a = fingerprint({{100, 50}});
  Summary b = a;
  // An undefined total compares false with a threshold, so the NaN must reach the total and not
  // turn into an ordinary number on the way.
  b.contours[0].length = nan;
  EXPECT_TRUE(std::isnan(score(a, b, 0).total));
}

}  // namespace
}  // namespace kavrin_pairing
