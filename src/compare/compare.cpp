#include "kavrin_compare/compare.hpp"

#include <cmath>
#include <utility>

#include "kavrin_compare/registration.hpp"
#include "kavrin_geom/numeric.hpp"
#include "prim_points.hpp"

namespace kavrin_compare {
namespace {

using kavrin_geom::max_skip_nan;
using kavrin_inspect::Analysis;

double noise_bound(const Analysis& a, const Analysis& b) {
  double largest = 0;
  for (const Analysis* side : {&a, &b})
    for (const Contour& c : side->contours)
      for (const double v : {c.bbox.min.x, c.bbox.min.y, c.bbox.max.x, c.bbox.max.y})
        largest = max_skip_nan(largest, std::fabs(v));
  return max_skip_nan(largest * tolerances::noise_share, tolerances::noise_floor);
}

// The factor by which B's anchor contour is A's grown, when it is one at all.
std::optional<double> scale_ratio(std::span<const Contour> a, std::span<const Contour> b) {
  const auto anchor_a = anchor_contour(a);
  const auto anchor_b = anchor_contour(b);
  if (!anchor_a || !anchor_b) return std::nullopt;
  const Contour& x = a[*anchor_a];
  const Contour& y = b[*anchor_b];
  const double ratio = x.closed && y.closed && x.area > 0 ? std::sqrt(y.area / x.area) : y.length / x.length;
  if (!(ratio > 0 && std::isfinite(ratio) && std::fabs(ratio - 1) > tolerances::unit_ratio)) return std::nullopt;
  return ratio;
}

// The primitives of the contours with every coordinate and radius multiplied.
std::vector<PrimList> scaled(std::span<const Contour> contours, double factor) {
  std::vector<PrimList> out;
  out.reserve(contours.size());
  std::vector<Prim> prims;
  for (const Contour& from : contours) {
    prims.clear();
    for (const Prim& original : from.prims) {
      Prim& prim = prims.emplace_back(map_points(original, [&](Point p) { return factor * p; }));
      if (auto* arc = std::get_if<Prim::Arc>(&prim.variant)) arc->r *= factor;
      if (auto* circle = std::get_if<Prim::Circle>(&prim.variant)) circle->r *= factor;
    }
    out.emplace_back(prims);
  }
  return out;
}

// When A's contours grown by the ratio match all of B's under some placement: whether that
// placement turns, shifts and mirrors by nothing.
std::optional<bool> grown_fit(std::span<const Contour> a, PrimLists lists_b, double ratio, double tolerance) {
  // A's anchor is that of its grown contours: scaling keeps what picks it.
  const auto grown = scaled(a, ratio);
  const Registration fit = register_contours(grown, anchor_contour(a), lists_b, false,
                                             tolerance * std::max(ratio, 1.0), a.size());
  if (fit.matched != a.size()) return std::nullopt;
  return !fit.rigid.mirror && !fit.rigid.rotates() && !fit.rigid.shifts();
}

bool same_placement(const Rigid& x, const Rigid& y) {
  return same_bits(x.cos, y.cos) && same_bits(x.sin, y.sin) && same_bits(x.tx, y.tx) && same_bits(x.ty, y.ty) &&
         x.mirror == y.mirror;
}

double unit_factor(const Analysis& analysis) {
  return analysis.unit ? kavrin_geom::millimetres_per(*analysis.unit) : 1.0;
}

std::vector<ReviewReason> review_reasons(const kavrin_geom::Drawing& drawing_a, const Analysis& a,
                                         const kavrin_geom::Drawing& drawing_b, const Analysis& b) {
  std::vector<ReviewReason> out;
  if (!a.issues.empty()) out.push_back(ReviewReason::IssuesInA);
  if (!b.issues.empty()) out.push_back(ReviewReason::IssuesInB);
  if (!drawing_a.uninterpreted.empty()) out.push_back(ReviewReason::UninterpretedInA);
  if (!drawing_b.uninterpreted.empty()) out.push_back(ReviewReason::UninterpretedInB);
  if (out.empty() && (a.contours.empty() || b.contours.empty())) out.push_back(ReviewReason::NoContours);
  return out;
}

// The text differences once A's texts lie in B's frame by the placement.
std::vector<TextDifference> placed_texts(const kavrin_geom::Drawing& drawing_a, const Analysis& a,
                                         const kavrin_geom::Drawing& drawing_b, const Analysis& b,
                                         const Rigid& placement, double reach) {
  auto texts_a = texts_of(drawing_a, unit_factor(a));
  for (TextItem& item : texts_a) item.at = apply(placement, item.at);
  return text_differences(texts_a, texts_of(drawing_b, unit_factor(b)), reach);
}

}  // namespace

Comparison compare(const kavrin_geom::Drawing& drawing_a, const Analysis& a, const kavrin_geom::Drawing& drawing_b,
                   const Analysis& b, const Tolerances& tolerances) {
  const double t = tolerances.compare;
  Comparison c;
  c.reasons = review_reasons(drawing_a, a, drawing_b, b);
  c.epsilon = noise_bound(a, b);

  const PrimLists lists_b(std::span<const Contour>(b.contours));
  const std::size_t count_a = a.contours.size();
  const bool complete_sides = count_a == b.contours.size();
  const bool both = !a.contours.empty() && !b.contours.empty();
  std::size_t plain_matched = 0;
  std::optional<Registrar> registrar;
  if (both) {
    const Registration plain = registrar.emplace(a.contours, lists_b, t).best(false);
    c.placement = plain.rigid;
    plain_matched = plain.matched;
  }
  Paired paired;
  {
    // B's lists in A's frame, let go once the differences are made; the lists themselves when
    // taking them back changes no bit.
    std::vector<PrimList> moved_b;
    PrimLists b_in_a = lists_b;
    if (!unchanged_by(c.placement, lists_b)) b_in_a = moved_b = apply_inverse(c.placement, lists_b);
    // When no mirrored placement can match more than the plain one, and the differences take
    // the plain identity's matches, nothing asks the matcher again: it goes before they are made.
    if (registrar && !registrar->may_match(plain_matched + 1) &&
        registrar->identity_matches(a.contours, b_in_a, t)) {
      registrar->release_matcher();
    }
    paired = differences(a.contours, b.contours, b_in_a, std::nullopt, t, tolerances.notice,
                         registrar ? &*registrar : nullptr);
  }

  if (both && !paired.differences.empty()) {
    // Each registration below is used only when it matches more than the plain one, or every
    // contour: placements that cannot are given up at once.
    const Registration mirrored = registrar->best(true, plain_matched + 1);
    registrar.reset();  // its matcher and laid lists are not needed again
    if (mirrored.matched > plain_matched) {
      c.mirrored = mirrored.rigid;
      c.reasons.push_back(ReviewReason::PossibleMirror);
      if (mirrored.matched == count_a && complete_sides) c.set_aside = std::exchange(paired.differences, {});
    } else if (const auto ratio = complete_sides ? scale_ratio(a.contours, b.contours) : std::nullopt) {
      if (const auto in_place = grown_fit(a.contours, lists_b, *ratio, t)) {
        c.possible_scale = ratio;
        if (*in_place) {
          paired = {};  // the plain differences go before the scaled ones are made
          paired = differences(a.contours, b.contours, lists_b, ratio, t, tolerances.notice);
          c.placement = Rigid::identity();
        }
      }
    }
  }

  const double factor_a = unit_factor(a);
  const double factor_b = unit_factor(b);
  const bool same_units = a.unit == b.unit;
  c.texts = placed_texts(drawing_a, a, drawing_b, b, c.placement, max_skip_nan(t, c.epsilon));
  c.differences = std::move(paired.differences);
  c.residual = paired.residual;

  if (!c.reasons.empty()) {
    c.verdict = verdicts::review;
  } else if (!c.differences.empty() || !c.texts.empty()) {
    c.verdict = verdicts::modified;
  } else {
    const auto entities = representation(raw_entities(drawing_a, factor_a), raw_entities(drawing_b, factor_b),
                                         c.placement, t);
    const bool same = !c.placement.mirror && !c.placement.rotates() && c.residual <= c.epsilon &&
                      !c.placement.shifts() && entities.in_order && same_units;
    c.verdict = same ? verdicts::same : verdicts::equivalent;
    c.reordered = !entities.in_order && entities.permutation;
    c.resegmented = !entities.in_order && !entities.permutation;
  }
  c.rotated = c.placement.rotates();
  c.translated = c.placement.shifts();
  c.unit_converted = !same_units;
  c.within_tolerance = c.residual > c.epsilon;
  c.transform_verified = paired.exact;
  return c;
}

// The comparison's steps that can change its verdict class or its placement, in its order; lists
// are only asked whether they hold anything, and a step is left out once what it could change is
// decided.
Assessment assess(const kavrin_geom::Drawing& drawing_a, const Analysis& a, const kavrin_geom::Drawing& drawing_b,
                  const Analysis& b, const Tolerances& tolerances) {
  const double t = tolerances.compare;
  const bool reviewed = !review_reasons(drawing_a, a, drawing_b, b).empty();
  Assessment out;
  if (a.contours.empty() || b.contours.empty()) return out;
  const PrimLists lists_b(std::span<const Contour>(b.contours));
  Registrar registrar(a.contours, lists_b, t);
  const Registration plain = registrar.best(false);
  out.placement = plain.rigid;
  // Under review only the placement is asked, and only the scale check changes it, to the identity.
  if (reviewed && same_placement(plain.rigid, Rigid::identity())) return out;
  const auto agree_in_texts = [&] {
    return placed_texts(drawing_a, a, drawing_b, b, out.placement, max_skip_nan(t, noise_bound(a, b))).empty();
  };
  const bool b_as_is = unchanged_by(plain.rigid, lists_b);
  {
    std::vector<PrimList> moved_b;
    const PrimLists b_in_a = b_as_is ? lists_b : PrimLists(moved_b = apply_inverse(plain.rigid, lists_b));
    if (!any_differences(a.contours, b.contours, b_in_a, std::nullopt, t, tolerances.notice, &registrar)) {
      out.equivalent = !reviewed && agree_in_texts();
      return out;
    }
  }
  const auto ratio = a.contours.size() == b.contours.size() ? scale_ratio(a.contours, b.contours) : std::nullopt;
  if (!ratio) return out;
  // Whether the scale check lays A in place; the comparison checks the mirror first, and when that
  // matches more, the scale check is not made.
  const auto in_place = [&] {
    const auto fit = grown_fit(a.contours, lists_b, *ratio, t);
    return fit && *fit && !(registrar.best(true, plain.matched + 1).matched > plain.matched);
  };
  // Laid in place, A is equivalent when the scaled differences and the texts are empty.
  const auto equivalent_in_place = [&] {
    out.placement = Rigid::identity();
    return !reviewed && !any_differences(a.contours, b.contours, lists_b, ratio, t, tolerances.notice, &registrar) &&
           agree_in_texts();
  };
  // A placement in place already can only be found equivalent there, which is the cheaper test.
  // Over B's lists as they are it cannot: a scale factor changes only how lone circles left free
  // by the primitives and shapes pair, and a contour left free ends in a difference either way.
  if (same_placement(plain.rigid, Rigid::identity())) {
    out.equivalent = !b_as_is && equivalent_in_place() && in_place();
  } else if (in_place()) {
    out.equivalent = equivalent_in_place();
  }
  return out;
}

}  // namespace kavrin_compare
