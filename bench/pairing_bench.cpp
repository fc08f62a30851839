// Pairing of two deliveries of n drawings each, with and without bill-of-materials keys, under a
// cheap verification that confirms the true counterpart and rates everything else low. Side B
// holds the parts of side A in another order and under other names, a tenth of them changed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "kavrin_pairing/pair.hpp"

namespace {

using kavrin_pairing::LengthArea;
using kavrin_pairing::Subject;
using kavrin_pairing::Summary;

// Needs at least one contour, because the result of max_element is dereferenced. Both callers pass
// the outline at least. The depths are taken as given and must match the contours.
Summary make_summary(std::vector<LengthArea> contours, std::vector<std::uint32_t> depths) {
  Summary s;
  std::sort(contours.begin(), contours.end(), [](const LengthArea& x, const LengthArea& y) {
    return x.length != y.length ? x.length > y.length : x.area > y.area;
  });
  // The largest is chosen by area, with length only breaking ties, while the list is ordered by
  // length first. It has to be picked before the contours are moved into the summary.
  s.largest = *std::max_element(contours.begin(), contours.end(),
                                [](const LengthArea& x, const LengthArea& y) {
                                  return x.area != y.area ? x.area < y.area : x.length < y.length;
                                });
  s.contours = std::move(contours);
  s.depths = std::move(depths);
  return s;
}

// A plate with an outline and holes, sizes spread over two decades.
Summary random_part(std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The side runs from 40 to 2,000, evenly on a logarithmic scale: a draw of 0.5 gives 40 × 7.07,
  // about 283.
  const double side = 40.0 * std::pow(50.0, unit(random));
  // Gives 0 to 28 holes with small counts favoured: a draw of 0.5 gives floor(5.48) - 1 = 4, and
  // draws below about 0.2 give none.
  const auto holes = static_cast<std::uint32_t>(std::floor(std::pow(30.0, unit(random)))) - 1;
  std::vector<LengthArea> contours{{4 * side, side * side}};
  for (std::uint32_t h = 0; h < holes; ++h) {
    const double radius = side * (0.02 + 0.1 * unit(random));
    contours.push_back({2 * std::numbers::pi * radius, std::numbers::pi * radius * radius});
  }
  // Counts by nesting depth: one outline, then the holes inside it. A part without holes has no
  // second entry.
  return make_summary(std::move(contours), holes == 0 ? std::vector<std::uint32_t>{1}
                                                      : std::vector<std::uint32_t>{1, holes});
}

// One changed hole, or one more.
Summary changed(const Summary& part, std::mt19937_64& random) {
  std::vector<LengthArea> contours = part.contours;
  std::vector<std::uint32_t> depths = part.depths;
  // The last contour is the shortest, as make_summary sorted them, so with more than one it is a
  // hole. A bare outline is not resized: it gets a hole instead.
  if (contours.size() > 1 && random() % 2 == 0) {
    contours.back().length *= 1.1;
    // The area grows by 1.1 × 1.1 = 1.21, as it does when a circle's radius grows by a tenth.
    contours.back().area *= 1.21;
  } else {
    contours.push_back({10.0, 7.9});
    // Makes room for the second depth when the part had no holes: {1} becomes {1, 0} and then {1,
    // 1}.
    if (depths.size() == 1) depths.push_back(0);
    ++depths[1];
  }
  // Summarised again because the grown or added hole may no longer belong at the end of the order.
  return make_summary(std::move(contours), std::move(depths));
}

struct Deliveries {
  std::vector<std::string> names_a, names_b, keys_a, keys_b;
  std::vector<Subject> a, b;
  std::vector<std::size_t> truth;  // the B index of each A item's part
};

const Deliveries& deliveries(std::size_t n, bool keyed) {
  // Each case is generated once. References into a std::map stay valid when other cases are added,
  // so the returned one can be kept.
  static std::map<std::pair<std::size_t, bool>, Deliveries> made;
  const auto found = made.find({n, keyed});
  if (found != made.end()) return found->second;
  Deliveries& d = made[{n, keyed}];
  // Seeded by n alone, and keyed draws no random numbers, so the runs with and without keys get
  // the same parts in the same order.
  std::mt19937_64 random(n);
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  d.truth.resize(n);
  std::vector<Summary> parts;
  for (std::size_t i = 0; i < n; ++i) {
    parts.push_back(random_part(random));
    d.names_a.push_back("parts/A-" + std::to_string(i) + ".dxf");
    d.keys_a.push_back(keyed ? "POS-" + std::to_string(i) : "");
  }
  // Sized beforehand because side B is filled at the shuffled positions j, not from front to back.
  d.names_b.resize(n);
  d.keys_b.resize(n);
  std::vector<Summary> parts_b(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = order[i];
    d.truth[i] = j;
    // The number depends on j only, so the name tells nothing about the A part. Names stay
    // distinct because 100003 is a prime above every n used: j = 13 gives 102947 % 100003 = 2944.
    d.names_b[j] = "delivery/drawing " + std::to_string(j * 7919 % 100003) + " rev B.dxf";
    d.keys_b[j] = d.keys_a[i];
    parts_b[j] = i % 10 == 0 ? changed(parts[i], random) : parts[i];
  }
  // The subjects are made last, when the name and key vectors have their final size and no string
  // can move any more.
  for (std::size_t i = 0; i < n; ++i) {
    d.a.push_back(Subject{d.names_a[i], d.keys_a[i], parts[i]});
    d.b.push_back(Subject{d.names_b[i], d.keys_b[i], parts_b[i]});
  }
  return d;
}

void BM_Pair(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Deliveries& d = deliveries(n, state.range(1) != 0);
  std::size_t calls = 0;
  const kavrin_pairing::Verify verify = [&](std::size_t a, std::size_t b) {
    ++calls;
    if (d.truth[a] == b)
      return kavrin_pairing::Verification{kavrin_pairing::verification::Confirmed{}};
    return kavrin_pairing::Verification{kavrin_pairing::verification::Coincidence{0.3}};
  };
  std::size_t paired = 0;
  for (auto _ : state) {
    // Reset in each pass, so the counter reports the verifications of one pairing, not of all
    // iterations.
    calls = 0;
    const kavrin_pairing::Outcome out = kavrin_pairing::pair(d.a, d.b, {}, verify, {});
    paired = out.pairings.size();
    benchmark::DoNotOptimize(paired);
  }
  state.counters["paired"] = static_cast<double>(paired);
  state.counters["verifications"] = static_cast<double>(calls);
}

BENCHMARK(BM_Pair)
    ->ArgNames({"n", "keyed"})
    ->ArgsProduct({{600, 2000, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
