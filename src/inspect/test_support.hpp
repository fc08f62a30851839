/*
 * Builds entities and drawings for the tests without going through a file, and also reads DXF text
 * when a test starts from that. Layer names are kept in one static Drawing: set_layer records them
 * there, and drawing() hands those tables to each drawing it makes. Set an entity's layer before
 * calling drawing(), which takes the tables as they stand at that moment.
 */
#pragma once
// Drawings built in code for the measurement's tests, and a few ways to look at findings.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"

namespace kavrin_inspect::test {

namespace shape = kavrin_geom::shape;
using kavrin_geom::Drawing;
using kavrin_geom::Entity;

// The names of the entities built here, numbered alike in every drawing built here.
inline Drawing& entity_tables() {
  // A static in an inline function is one object for the whole test program, so the tables carry
  // over from test to test.
  static Drawing all;
  return all;
}
inline void set_layer(Entity& e, std::string_view layer) { entity_tables().set_layer(e, layer); }

inline Entity on(std::string_view layer, kavrin_geom::Shape s) {
  Entity e{std::move(s)};
  set_layer(e, layer);
  return e;
}

inline Entity line(double x1, double y1, double x2, double y2, std::string_view layer = "CUT") {
  return on(layer, shape::Line{{x1, y1}, {x2, y2}});
}

inline Drawing drawing(std::vector<Entity> entities,
                       kavrin_geom::Units units = kavrin_geom::units::Stated{kavrin_geom::DrawingUnit::Mm}) {
  Drawing d;
  d.entities = std::move(entities);
  // Entities refer to their layers through these tables; without them the drawing could not
  // resolve what set_layer stored.
  d.names = entity_tables().names;
  d.attributes = entity_tables().attributes;
  d.units = units;
  return d;
}

// Four lines around the rectangle, counter-clockwise from (x, y).
inline std::vector<Entity> rectangle(double x, double y, double w, double h, std::string_view layer = "CUT") {
  return {line(x, y, x + w, y, layer), line(x + w, y, x + w, y + h, layer),
          line(x + w, y + h, x, y + h, layer), line(x, y + h, x, y, layer)};
}

// Order is kept, so indexes in findings can be worked out: in two joined rectangles the second
// one's lines are entities 4 to 7.
inline std::vector<Entity> joined(std::vector<std::vector<Entity>> parts) {
  std::vector<Entity> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A failed read is recorded as a non-fatal failure and gives an empty drawing, so the calling test
// continues and may report further mismatches.
inline Drawing read_dxf(std::string_view text) {
  auto read = kavrin_io_dxf::read(text);
  if (!read.ok()) {
    ADD_FAILURE() << "DXF read failed at line " << read.error().line;
    return {};
  }
  return std::move(read).value();
}

// Keeps order and repeats, so a comparison with a list checks both.
inline std::vector<std::string_view> names(const std::vector<Issue>& issues) {
  std::vector<std::string_view> out;
  for (const Issue& i : issues) out.push_back(i.kind.name());
  return out;
}

// Kind cannot be deduced from the argument and has to be named in the call.
template <class Kind>
std::vector<Issue> of_kind(const std::vector<Issue>& issues) {
  std::vector<Issue> out;
  for (const Issue& i : issues)
    if (std::holds_alternative<Kind>(i.kind.variant)) out.push_back(i);
  return out;
}

}  // namespace kavrin_inspect::test
