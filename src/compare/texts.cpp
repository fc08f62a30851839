/*
 * Gathers the texts of a drawing that take part in a comparison, then lists how the texts of two
 * sides differ. texts_of yields items that remember their entity index, and text_differences takes
 * two such lists. It works in three passes over the same paired flags: equal texts cancel out,
 * leftovers close together become one change, and the rest stand alone as removed or added.
 */
#include "kavrin_compare/entities.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "kavrin_geom/numeric.hpp"
#include "prim_points.hpp"

namespace kavrin_compare {

std::vector<TextItem> texts_of(const kavrin_geom::Drawing& drawing, double factor) {
  const std::set<std::string_view> hidden(drawing.hidden_layers.begin(), drawing.hidden_layers.end());
  std::vector<TextItem> out;
  for (std::size_t i = 0; i < drawing.entities.size(); ++i) {
    const auto& e = drawing.entities[i];
    const auto* text = e.get_if<kavrin_geom::shape::Text>();
    if (!text || e.paper_space || !e.visible || hidden.contains(drawing.layer(e))) continue;
    // The index i counts the skipped entities too, so it still finds the entity in
    // drawing.entities.
    out.push_back({drawing.layer(e), text->content, i, factor * text->at});
  }
  return out;
}

std::vector<TextDifference> text_differences(std::span<const TextItem> a, std::span<const TextItem> b,
                                             double reach) {
  // Equal texts (layer and content) pair nearest first.
  struct Candidate {
    double distance;
    std::size_t i, j;
  };
  std::map<std::pair<std::string_view, std::string_view>, std::vector<std::size_t>> same;
  for (std::size_t j = 0; j < b.size(); ++j) same[{b[j].layer, b[j].content}].push_back(j);
  std::vector<Candidate> candidates;
  // Pairs are collected at any distance, so a text that only moved is never reported.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (const auto found = same.find({a[i].layer, a[i].content}); found != same.end())
      for (const std::size_t j : found->second) candidates.push_back({distance(a[i].at, b[j].at), i, j});
  // Shortest first: with equal texts at 0 and 10 in a and one at 9 in b, the distance 1 wins and
  // the text at 0 is left over. Ties fall back to the indices, which keeps the result repeatable.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    if (kavrin_geom::total_order_less(x.distance, y.distance)) return true;
    if (kavrin_geom::total_order_less(y.distance, x.distance)) return false;
    return std::pair(x.i, x.j) < std::pair(y.i, y.j);
  });
  std::vector<char> paired_a(a.size(), 0), paired_b(b.size(), 0);
  for (const Candidate& c : candidates)
    if (!paired_a[c.i] && !paired_b[c.j]) paired_a[c.i] = paired_b[c.j] = 1;

  std::vector<TextDifference> out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (paired_a[i]) continue;
    TextDifference d{a[i].entity, {}, std::string(a[i].layer), std::string(a[i].content), {}};
    // A leftover here differs from every unpaired b in layer or content, since equal ones were
    // paired above. The first b in index order within reach is taken, and a's layer is the one
    // reported.
    for (std::size_t j = 0; j < b.size(); ++j)
      if (!paired_b[j] && distance(a[i].at, b[j].at) <= reach) {
        paired_b[j] = 1;
        d.b = b[j].entity;
        d.after = std::string(b[j].content);
        break;
      }
    out.push_back(std::move(d));
  }
  for (std::size_t j = 0; j < b.size(); ++j)
    if (!paired_b[j]) out.push_back({{}, b[j].entity, std::string(b[j].layer), {}, std::string(b[j].content)});
  return out;
}

}  // namespace kavrin_compare
