#pragma once
// The drawing options of the single-drawing tools, the layer roles made from them, and the view
// of one drawing under them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_engine/package/package.hpp"
#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/profile.hpp"
#include "kavrin_model/json/value.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_engine::tools {

// The words are judged only by `profile`.
struct Reading {
  std::map<std::string, std::string> layers;  // layer name -> process word
  std::optional<double> tolerance;            // joining tolerance in mm
  std::optional<std::string> unit;
  std::optional<std::string> others;          // the process of every layer with geometry left
};

// Why a tool gave no document.
enum class Failure : std::uint8_t {
  NoSuchFile = 0,  // the package holds no file of that name
  NotDxf = 1,      // the DXF reader refused the bytes
  BadReading = 2,  // a unit, process word or tolerance `profile` refuses
};

// The default roles (CUT cut, ETCH etch) with the reading's unit, layer rules, rule for the other
// layers holding geometry and tolerance (finite, 0 to 1).
kavrin_model::Result<kavrin_inspect::Profile, Failure> profile(const kavrin_geom::Drawing& drawing,
                                                               const Reading& reading);

// The view of one drawing of the package in mm under the reading; a drawing without a unit is
// drawn in its own numbers taken as mm, with "unit" null.
kavrin_model::Result<kavrin_model::json::Value, Failure> view(const package::Package& package,
                                                              std::string_view name,
                                                              const Reading& reading);

// The facts document of one drawing of the package: what it states, what was measured under
// the reading, its layers with their roles and the findings. Keys in byte order.
kavrin_model::Result<kavrin_model::json::Value, Failure> facts(const package::Package& package,
                                                               std::string_view name,
                                                               const Reading& reading);

}  // namespace kavrin_engine::tools
