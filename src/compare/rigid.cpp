#include "kavrin_compare/rigid.hpp"

#include <cmath>

#include "prim_points.hpp"

namespace kavrin_compare {

bool Rigid::shifts() const {
  return std::fabs(tx) > tolerances::shift_noise || std::fabs(ty) > tolerances::shift_noise;
}

Point apply(const Rigid& r, Point p) {
  const double y = r.mirror ? -p.y : p.y;
  return {r.cos * p.x - r.sin * y + r.tx, r.sin * p.x + r.cos * y + r.ty};
}

Point apply_inverse(const Rigid& r, Point p) {
  const double dx = p.x - r.tx;
  const double dy = p.y - r.ty;
  const double y = r.cos * dy - r.sin * dx;
  return {r.cos * dx + r.sin * dy, r.mirror ? -y : y};
}

Prim apply(const Rigid& rigid, const Prim& prim) {
  return map_points(prim, [&](Point p) { return apply(rigid, p); });
}

Prim apply_inverse(const Rigid& rigid, const Prim& prim) {
  return map_points(prim, [&](Point p) { return apply_inverse(rigid, p); });
}

namespace {

template <class Map>
std::vector<std::vector<Prim>> map_lists(std::span<const std::vector<Prim>> lists, Map map) {
  std::vector<std::vector<Prim>> out;
  out.reserve(lists.size());
  for (const auto& list : lists) {
    auto& moved = out.emplace_back();
    moved.reserve(list.size());
    for (const Prim& prim : list) moved.push_back(map_points(prim, map));
  }
  return out;
}

}  // namespace

std::vector<std::vector<Prim>> apply(const Rigid& rigid, std::span<const std::vector<Prim>> lists) {
  return map_lists(lists, [&](Point p) { return apply(rigid, p); });
}

std::vector<std::vector<Prim>> apply_inverse(const Rigid& rigid,
                                             std::span<const std::vector<Prim>> lists) {
  return map_lists(lists, [&](Point p) { return apply_inverse(rigid, p); });
}

}  // namespace kavrin_compare
