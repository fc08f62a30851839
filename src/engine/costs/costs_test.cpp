/*
 * Tests how names and thicknesses select rates, what an estimate reports as missing, and how the
 * two sides of a match are priced. One shared profile holds near duplicates, whose different
 * densities and feeds reveal in the resulting mass and time which entry was chosen. Figures are
 * compared as text, either the value or the list of missing inputs, so one table of strings covers
 * both outcomes.
 */
#include "kavrin_engine/costs/costs.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "kavrin_model/json/codec.hpp"

namespace kavrin_engine::costs {
namespace {

using kavrin_model::contract::CuttingRate;
using kavrin_model::contract::MaterialRate;
using kavrin_model::contract::MissingInput;
using NK = bom::Number::Kind;

TEST(Costs, SameMaterial) {
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"  Steel S235 ", "steel s235", true},
      {"\u00A0STEEL S235\t", "steel s235", true},  // no-break space is white space
      {"Steel S235", "Steel-S235", false},
      {"Steel S235", "steel  s235", false},
      {"\u00C4RGER", "\u00E4rger", true},
      {"", " ", true},
  };
  for (const auto& [a, b, same] : cases) EXPECT_EQ(same_material(a, b), same) << a << "|" << b;
}

kavrin_model::contract::Currency currency(std::string text) {
  return kavrin_model::contract::Currency::from_text(std::move(text)).value();
}

// Several entries fit the same part on purpose of order: the first steel density is 8000 and the
// second 1000, so 3 mm gives 0.024 kg from the first and would give 0.003 kg from the second.
CostProfile profile() {
  CostProfile p;
  p.currency = currency("EUR");
  p.machine_per_hour = 60;
  p.setup = 10;
  p.surcharge_per_piece = 1;
  p.materials = {{"steel s235", 8000, 2}, {"STEEL S235", 1000, 9}, {"Alu", 2000, 5}};
  // For a 3 mm part the first entry is too far off, the second fits and the third is exact. The
  // second must win, as the order decides: 1000 mm at a feed of 1000 takes 1.0 minute, where the
  // exact entry would take 4.0.
  p.cutting = {{"Steel S235", 3 + 4e-9, 500, 1},  // outside the tolerance of 3e-9
               {"steel s235", 3 + 2e-9, 1000, 1},
               {"steel s235", 3, 250, 1},
               {"steel s235", 0.5 + 1.1e-9, 100, 1},  // the tolerance at 0.5 mm is 1e-9
               {"steel s235", 0.5 + 0.9e-9, 2000, 1},
               {"alu", 3, 4000, 1}};
  return p;
}

// A figure as its value or its missing inputs.
std::string shown(const kavrin_costing::Figure& f) {
  if (f.has_value()) return kavrin_model::json::to_text(f.value());
  std::string out;
  // The order of the missing inputs is kept, so the expected strings check the order too.
  for (MissingInput m : f.missing()) out += (out.empty() ? "" : ",") + kavrin_model::json::to_text(m);
  return out;
}

TEST(Costs, ChoiceOfRates) {
  struct Case {
    std::string name;
    std::optional<std::string> material;
    bom::Number thickness;
    // The first case worked through: 1000 mm² times 3 mm is 3e-6 m³, which at 8000 kg/m³ is 0.024
    // kg. At 0.5 mm it is 5e-7 m³ or 0.004 kg, and 1000 mm at a feed of 2000 takes 0.5 minutes.
    std::string mass, time;  // one part of 1000 mm², cut 1000 mm, no pierce
  } cases[] = {
      {"first material rate, first cutting rate in tolerance", " Steel S235 ", {NK::Number, 3}, "0.024", "1.0"},
      {"tolerance at least 1e-9", "steel s235", {NK::Number, 0.5}, "0.004", "0.5"},
      {"other material", "ALU", {NK::Number, 3}, "0.006", "0.25"},
      {"unknown thickness: no cutting rate", "steel s235", {NK::Ambiguous, 3}, "\"thickness\"",
       "\"feed\",\"pierce_time\""},
      {"infinite thickness: no cutting rate", "steel s235",
       {NK::Number, std::numeric_limits<double>::infinity()}, "\"thickness\"", "\"feed\",\"pierce_time\""},
      {"thickness without rate", "steel s235", {NK::Number, 2}, "0.016", "\"feed\",\"pierce_time\""},
      {"another spelling", "Steel-S235", {NK::Number, 3}, "\"density\"",
       "\"feed\",\"pierce_time\""},
      {"no material", std::nullopt, {NK::Number, 3}, "\"density\"", "\"feed\",\"pierce_time\""},
  };
  const Metrics metrics{1000, 2000, 1000, 1000, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bom::Row row;
    row.key = "1";
    // The ambiguous case carries the value 3, for which rates exist, so it fails if the value is
    // used without looking at the kind.
    row.thickness = c.thickness;
    row.quantity = {NK::Number, 2};
    // Without a material the row keeps its default text, which must select no rate and leave the
    // density missing.
    if (c.material) row.material = {bom::Text::Kind::Text, *c.material};
    const kavrin_costing::Estimate e = estimate(profile(), metrics, &row);
    EXPECT_EQ(shown(e.mass_kg), c.mass);
    EXPECT_EQ(shown(e.cut_time_min), c.time);
    EXPECT_EQ(e.currency, "EUR");
  }
}

TEST(Costs, WithoutMetricsOrRow) {
  // Neither metrics nor row: the estimate must still come back, with each figure naming what it
  // lacks.
  const kavrin_costing::Estimate e = estimate(profile(), std::nullopt, nullptr);
  EXPECT_EQ(shown(e.mass_kg), R"("net_area","thickness","density")");
  EXPECT_EQ(shown(e.order_cost),
            R"("net_area","cut_length","thickness","pierces","quantity","density","material_price","feed","pierce_time")");
  // The machine, setup and surcharge rates are the profile's own.
  CostProfile bare = profile();
  bare.machine_per_hour.reset();
  bare.setup.reset();
  bare.surcharge_per_piece.reset();
  // The three rates that were reset add machine_rate, surcharge and setup at the end. This order
  // is that of the costing code and not that of the resets.
  EXPECT_EQ(shown(estimate(bare, std::nullopt, nullptr).order_cost),
            R"("net_area","cut_length","thickness","pierces","quantity","density","material_price","feed","pierce_time","machine_rate","surcharge","setup")");
}

TEST(Costs, OfAMatch) {
  kavrin_model::contract::RunSpec spec;
  bom::Row row;
  row.key = "1";
  row.thickness = {NK::Number, 3};
  row.quantity = {NK::Number, 2};
  row.material = {bom::Text::Kind::Text, "Alu"};
  const Part a{Metrics{1000, 2000, 1000, 1000, 0, 1}, &row};
  // The copy points to the same row, so the sides differ only in the net area set next.
  Part b = a;
  b.metrics->net_area_mm2 = 2000;
  EXPECT_FALSE(of_match(spec, a, b));  // no cost profile

  spec.cost_profile = profile();
  // The sides get different currencies, A from the baseline in EUR and B in USD, so their money
  // cannot be subtracted.
  spec.cost_profile->currency = currency("USD");
  spec.baseline_cost_profile = profile();
  auto costs = of_match(spec, a, b);
  ASSERT_TRUE(costs && costs->a && costs->b && costs->delta);
  EXPECT_EQ(costs->a->currency.text(), "EUR");
  EXPECT_EQ(costs->delta->currency.text(), "USD");
  // Mass needs no currency and keeps its delta, B minus A: 0.012 kg less 0.006 kg, from 2000 and
  // 1000 mm² at 3 mm and 2000 kg/m³.
  EXPECT_EQ(kavrin_model::json::to_text(costs->delta->mass_kg), R"({"value":0.006})");
  for (const auto* money : {&costs->delta->material_cost, &costs->delta->machine_cost,
                            &costs->delta->piece_cost, &costs->delta->order_cost}) {
    EXPECT_EQ(kavrin_model::json::to_text(*money), R"({"not_calculated":["common_currency"]})");
  }
  EXPECT_TRUE(check_figures(*costs).ok());

  // Without a baseline profile side A is priced like side B; without side A there is no delta.
  spec.baseline_cost_profile.reset();
  costs = of_match(spec, a, b);
  EXPECT_EQ(costs->a->currency.text(), "USD");
  const auto* order = std::get_if<kavrin_model::contract::Figure::Value>(&costs->delta->order_cost.variant);
  ASSERT_TRUE(order);
  // Both sides now share one profile, so machine time, setup and surcharge cancel out and only the
  // extra material is left: 0.06. The comparison allows for rounding in the subtraction.
  EXPECT_NEAR(order->value, 2 * 0.006 * 5, 1e-12);  // two pieces, material at 5 per kg
  costs = of_match(spec, std::nullopt, b);
  EXPECT_TRUE(costs && !costs->a && costs->b && !costs->delta);
}

}  // namespace
}  // namespace kavrin_engine::costs
