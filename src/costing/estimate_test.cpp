/*
 * Checks the estimates against hand-calculated figures and follows each missing or unusable input
 * to the figures that depend on it. Most tests start from full_inputs and full_rates, whose
 * figures all have values, and change as little as the case needs. The OneInput table does this
 * row by row, while the Delta tests compare two estimates and the last test calls Figure::combine
 * directly.
 */
#include "kavrin_costing/estimate.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kavrin_costing {
namespace {

using M = Missing;
using Reasons = std::vector<Missing>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A part whose every figure can be calculated.
Inputs full_inputs() { return {1.0e6, 4000.0, 2.0, 10.0, 3u}; }
// Both initialisers are positional and must follow the declarations: 3u above is the pierce count,
// 50.0 here the setup.
Rates full_rates() { return {7850.0, 1.5, 2000.0, 1.2, 120.0, 1.0, 50.0, "EUR"}; }

TEST(Estimates, FiguresOfACompletePart) {
  const Estimate e = estimate(full_inputs(), full_rates());
  EXPECT_EQ(e.currency, "EUR");
  // 1e6 mm² × 2 mm × 7850 kg/m³ × 1e-9 = 15.7 kg.
  EXPECT_NEAR(e.mass_kg.value(), 15.7, 1e-12);
  EXPECT_NEAR(e.cut_time_min.value(), 2.06, 1e-12);
  // 15.7 kg at 1.5 per kg.
  EXPECT_NEAR(e.material_cost.value(), 23.55, 1e-12);
  // 2.06 min at 120 per hour, which is 2 per minute.
  EXPECT_NEAR(e.machine_cost.value(), 4.12, 1e-12);
  // 23.55 + 4.12 + the surcharge of 1.
  EXPECT_NEAR(e.piece_cost.value(), 28.67, 1e-12);
  // Ten pieces at 28.67 and one setup of 50.
  EXPECT_NEAR(e.order_cost.value(), 336.7, 1e-9);
}

TEST(Estimates, NothingGivenListsEveryReasonInOrder) {
  const Estimate e = estimate({}, {});
  EXPECT_EQ(e.mass_kg.missing(), (Reasons{M::NetArea, M::Thickness, M::Density}));
  // Pierces precedes Feed although the formula takes the feed first: the list follows the
  // declaration of Missing, not the order of use.
  EXPECT_EQ(e.cut_time_min.missing(), (Reasons{M::CutLength, M::Pierces, M::Feed, M::PierceTime}));
  EXPECT_EQ(e.material_cost.missing(),
            (Reasons{M::NetArea, M::Thickness, M::Density, M::MaterialPrice}));
  // All twelve inputs appear, but not OutOfRange, since a formula is not run while one of its
  // inputs is missing.
  EXPECT_EQ(
      e.order_cost.missing(),
      (Reasons{M::NetArea, M::CutLength, M::Thickness, M::Pierces, M::Quantity, M::Density,
               M::MaterialPrice, M::Feed, M::PierceTime, M::MachineRate, M::Surcharge, M::Setup}));
}

// One input changed on a complete part, and the reasons each figure then carries (empty: the
// figure has a value).
struct Case {
  // Also becomes the test's name, so it must stay unique once its punctuation and spaces are
  // replaced.
  const char* what;
  std::function<void(Inputs&, Rates&)> change;
  Reasons mass, time, material, machine, piece, order;
};

class OneInput : public testing::TestWithParam<Case> {};

// Compares whole lists, so a reason that spreads too far fails the row just as one that gets lost.
TEST_P(OneInput, ReachesTheFiguresBuiltOnIt) {
  Inputs inputs = full_inputs();
  Rates rates = full_rates();
  GetParam().change(inputs, rates);
  const Estimate e = estimate(inputs, rates);
  const Case& c = GetParam();
  EXPECT_EQ(e.mass_kg.missing(), c.mass);
  EXPECT_EQ(e.cut_time_min.missing(), c.time);
  EXPECT_EQ(e.material_cost.missing(), c.material);
  EXPECT_EQ(e.machine_cost.missing(), c.machine);
  EXPECT_EQ(e.piece_cost.missing(), c.piece);
  EXPECT_EQ(e.order_cost.missing(), c.order);
}

const Reasons none;
const Reasons thickness{M::Thickness};
const Reasons out{M::OutOfRange};

// Each row gives its lists in the order mass, time, material, machine, piece, order.
INSTANTIATE_TEST_SUITE_P(
    Rows, OneInput,
    testing::Values(Case{"zero thickness", [](Inputs& i, Rates&) { i.thickness_mm = 0.0; },
                         thickness, none, thickness, none, thickness, thickness},
                    Case{"feed overflow", [](Inputs&, Rates& r) { r.feed_mm_min = 1e-320; }, none,
                         out, none, out, out, out},
                    Case{"feed overflow, nothing ordered",
                         [](Inputs& i, Rates& r) {
                           // Tiny but greater than zero, so the feed itself is accepted; 4000 /
                           // 1e-320 then overflows, and the time and all built on it are out of
                           // range.
                           r.feed_mm_min = 1e-320;
                           // The order has a value of zero even though the piece cost has none.
                           i.quantity = 0.0;
                         },
                         none, out, none, out, out, none},
                    Case{"pierce time absent with no pierces",
                         [](Inputs& i, Rates& r) {
                           // Zero pierces would make the product zero, yet the time still lists
                           // the absent pierce time.
                           i.pierces = 0u;
                           r.pierce_s.reset();
                         },
                         none,
                         {M::PierceTime},
                         none,
                         {M::PierceTime},
                         {M::PierceTime},
                         {M::PierceTime}},
                    Case{"negative zero area and setup",
                         [](Inputs& i, Rates& r) {
                           // Minus zero does not compare less than zero, so both values are
                           // accepted.
                           i.net_area_mm2 = -0.0;
                           r.setup = -0.0;
                         },
                         none, none, none, none, none, none},
                    Case{"negative price",
                         [](Inputs&, Rates& r) { r.price_per_kg = -1.0; },
                         none,
                         none,
                         {M::MaterialPrice},
                         none,
                         {M::MaterialPrice},
                         {M::MaterialPrice}},
                    Case{"density not a number",
                         [](Inputs&, Rates& r) { r.density_kg_m3 = nan; },
                         {M::Density},
                         none,
                         {M::Density},
                         none,
                         {M::Density},
                         {M::Density}},
                    Case{"infinite quantity",
                         [](Inputs& i, Rates&) { i.quantity = inf; },
                         none,
                         none,
                         none,
                         none,
                         none,
                         {M::Quantity}},
                    Case{"zero density",
                         [](Inputs&, Rates& r) { r.density_kg_m3 = 0.0; },
                         {M::Density},
                         none,
                         {M::Density},
                         none,
                         {M::Density},
                         {M::Density}}),
    [](const testing::TestParamInfo<Case>& param) {
      std::string name = param.param.what;
      // GoogleTest allows only letters, digits and underscores here: "zero density" becomes
      // "zero_density". The cast matters because isalnum is undefined for negative char values.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(Estimates, NothingOrderedCostsNothing) {
  Inputs inputs;
  inputs.quantity = 0.0;
  const Estimate e = estimate(inputs, {});
  EXPECT_EQ(e.order_cost, Figure::of(0));
  // The twelve inputs without Quantity and Setup, which only the order uses.
  EXPECT_EQ(e.piece_cost.missing().size(), 10u);
}

TEST(Estimates, NoPiercesLeaveTheCuttingTime) {
  Inputs inputs = full_inputs();
  inputs.pierces = 0u;
  // Exact comparison holds, as the pierce term is exactly zero and 4000 / 2000 is exactly 2.
  EXPECT_EQ(estimate(inputs, full_rates()).cut_time_min.value(), 4000.0 / 2000.0);
}

TEST(Delta, SubtractsAFromBInTheSameCurrency) {
  Inputs larger = full_inputs();
  larger.net_area_mm2 = 2.0e6;
  const Estimate d = delta(estimate(full_inputs(), full_rates()), estimate(larger, full_rates()));
  EXPECT_EQ(d.currency, "EUR");
  EXPECT_NEAR(d.mass_kg.value(), 15.7, 1e-12);
  EXPECT_EQ(d.cut_time_min.value(), 0.0);
  // The added 15.7 kg cost 23.55 per piece, times ten; the setup is the same on both sides and
  // cancels.
  EXPECT_NEAR(d.order_cost.value(), 235.5, 1e-9);
}

TEST(Delta, DifferentCurrenciesKeepMassAndTimeOnly) {
  Rates usd = full_rates();
  usd.currency = "USD";
  usd.surcharge_per_piece.reset();
  Inputs thinner = full_inputs();
  thinner.thickness_mm = 1.0;
  const Estimate d = delta(estimate(full_inputs(), full_rates()), estimate(thinner, usd));
  EXPECT_EQ(d.currency, "USD");
  // Half the thickness gives 7.85 kg, and b minus a is 7.85 − 15.7.
  EXPECT_NEAR(d.mass_kg.value(), -7.85, 1e-12);
  EXPECT_EQ(d.cut_time_min.value(), 0.0);
  // Both sides have a value here, so the currency is the only reason.
  EXPECT_EQ(d.material_cost.missing(), (Reasons{M::CommonCurrency}));
  EXPECT_EQ(d.machine_cost.missing(), (Reasons{M::CommonCurrency}));
  // The surcharge is absent on b's side alone, and its reason is kept beside the currency's.
  EXPECT_EQ(d.piece_cost.missing(), (Reasons{M::Surcharge, M::CommonCurrency}));
  EXPECT_EQ(d.order_cost.missing(), (Reasons{M::Surcharge, M::CommonCurrency}));
}

TEST(Delta, JoinsTheReasonsOfBothSides) {
  Inputs no_thickness = full_inputs();
  no_thickness.thickness_mm.reset();
  Rates no_density = full_rates();
  no_density.density_kg_m3.reset();
  const Estimate d =
      delta(estimate(no_thickness, full_rates()), estimate(full_inputs(), no_density));
  // Each side contributes its own reason; the currencies agree, so CommonCurrency does not appear.
  EXPECT_EQ(d.mass_kg.missing(), (Reasons{M::Thickness, M::Density}));
  EXPECT_EQ(d.piece_cost.missing(), (Reasons{M::Thickness, M::Density}));
}

TEST(Combine, CombineFlagsUndefinedResults) {
  const Figure big = Figure::of(1e200);
  // The inputs are finite, but 1e400 exceeds the range of double; below, 0 / 0 is not a number.
  EXPECT_EQ(Figure::combine({&big, &big}, [](double x, double y) { return x * y; }).missing(), out);
  const Figure zero = Figure::of(0);
  EXPECT_EQ(Figure::combine({&zero, &zero}, [](double x, double y) { return x / y; }).missing(),
            out);
}

}  // namespace
}  // namespace kavrin_costing
