/*
 * Turns the facts of a part and the rates into cost figures, and subtracts one estimate from
 * another. Raw values first pass through accept, which makes each a figure with a value or with
 * the reason it is unusable. Figure::combine then builds mass and time, the costs from those, and
 * the piece and order from the costs, so a reason travels to whatever depends on it.
 */
#include "kavrin_costing/estimate.hpp"

#include <cmath>

namespace kavrin_costing {
namespace {

// A present, finite value that is not negative (minus zero passes), or greater than zero where
// `positive` asks for it.
Figure accept(const std::optional<double>& value, Missing reason, bool positive = false) {
  if (!value || !std::isfinite(*value)) return Figure::lacking(reason);
  // Zero is refused where `positive` is set: a zero feed is reported as Feed here instead of
  // reaching the division and coming out as OutOfRange.
  if (positive ? !(*value > 0) : *value < 0) return Figure::lacking(reason);
  return Figure::of(*value);
}

// The order of the pointers is the order of the formula's arguments, so b comes first. When either
// side lacks a value the result carries the reasons of both.
Figure difference(const Figure& a, const Figure& b) {
  return Figure::combine({&b, &a}, [](double vb, double va) { return vb - va; });
}

}  // namespace

// The quantity is asked for has_value() before value() is read, because value() is fatal on a
// figure without one.
Estimate estimate(const Inputs& inputs, const Rates& rates) {
  const Figure area = accept(inputs.net_area_mm2, Missing::NetArea);
  const Figure cut_length = accept(inputs.cut_length_mm, Missing::CutLength);
  const Figure thickness = accept(inputs.thickness_mm, Missing::Thickness, true);
  // An unsigned count can be neither negative nor infinite, so only its absence needs a check.
  const Figure pierces =
      inputs.pierces ? Figure::of(*inputs.pierces) : Figure::lacking(Missing::Pierces);
  const Figure quantity = accept(inputs.quantity, Missing::Quantity);
  const Figure density = accept(rates.density_kg_m3, Missing::Density, true);
  const Figure price = accept(rates.price_per_kg, Missing::MaterialPrice);
  const Figure feed = accept(rates.feed_mm_min, Missing::Feed, true);
  const Figure pierce_time = accept(rates.pierce_s, Missing::PierceTime);
  const Figure machine_rate = accept(rates.machine_per_hour, Missing::MachineRate);
  const Figure surcharge = accept(rates.surcharge_per_piece, Missing::Surcharge);
  const Figure setup = accept(rates.setup, Missing::Setup);

  const Figure mass =
      Figure::combine({&area, &thickness, &density}, [](double a, double t, double d) {
        return ((a * t) * d) * 1e-9;  // mm³ to m³
      });
  const Figure time = Figure::combine({&cut_length, &feed, &pierces, &pierce_time},
                                      [](double length, double f, double n, double per_pierce) {
                                        // Pierce seconds become minutes, while length over feed is
                                        // in minutes already: 3 pierces of 1.2 s give 0.06, and
                                        // 4000 mm at 2000 mm/min give 2. The pierce time is
                                        // required even for zero pierces.
                                        return (n * per_pierce) / 60 + length / f;
                                      });
  const Figure material =
      Figure::combine({&mass, &price}, [](double m, double p) { return m * p; });
  // The time is in minutes and the rate per hour, hence the 60.
  const Figure machine = Figure::combine({&time, &machine_rate},
                                         [](double t, double rate) { return (t * rate) / 60; });
  const Figure piece = Figure::combine({&material, &machine, &surcharge},
                                       [](double m, double c, double s) { return (m + c) + s; });
  // Nothing ordered costs nothing, whatever else is known.
  const Figure order =
      quantity.has_value() && quantity.value() == 0
          ? Figure::of(0)
          : Figure::combine({&setup, &quantity, &piece},
                            [](double s, double q, double p) { return q * p + s; });
  // Six neighbours share the type Figure, so a swapped pair would still compile; keep the order of
  // the declaration. Setup is charged once per order, not per piece.
  return Estimate{rates.currency, mass, time, material, machine, piece, order};
}

Estimate delta(const Estimate& a, const Estimate& b) {
  const bool same_currency = a.currency == b.currency;
  // With different currencies the reason is added even if both amounts are known, and reasons
  // already there are kept.
  const auto money = [&](const Figure& fa, const Figure& fb) {
    return same_currency ? difference(fa, fb)
                         : Figure::lacking_with(Missing::CommonCurrency, fa, fb);
  };
  return Estimate{b.currency,
                  difference(a.mass_kg, b.mass_kg),
                  difference(a.cut_time_min, b.cut_time_min),
                  money(a.material_cost, b.material_cost),
                  money(a.machine_cost, b.machine_cost),
                  money(a.piece_cost, b.piece_cost),
                  money(a.order_cost, b.order_cost)};
}

}  // namespace kavrin_costing
