#pragma once
// Small drawings for the tests: entities of each kind, and the answer described from a document.

#include <string>
#include <utility>
#include <vector>

#include "fake_library.hpp"
#include "kavrin_dwg/describe.hpp"
#include "kavrin_dwg/model.hpp"

namespace kavrin_dwg::testing {

inline model::Entity entity(std::uint64_t handle, model::Shape shape, std::string dxf_name = "") {
  model::Entity e;
  e.handle = handle;
  e.dxf_name = std::move(dxf_name);
  e.layer = "0";
  e.shape = std::move(shape);
  return e;
}

inline model::Entity line(std::uint64_t handle) {
  return entity(handle, model::Line{{0, 0, 0}, {1, 0, 0}}, "LINE");
}

inline model::Entity circle(std::uint64_t handle, double radius = 1) {
  return entity(handle, model::Circle{{0, 0, 0}, radius}, "CIRCLE");
}

// A document of the release with one layer "0", model space holding `model_space`, a paper
// space holding `paper_space`, and the given block definitions.
inline model::Document document(std::vector<model::Entity> model_space,
                                std::vector<model::Entity> paper_space = {},
                                std::vector<model::BlockRecord> blocks = {},
                                std::string version = "AC1015") {
  model::Document d;
  d.version = std::move(version);
  d.insertion_units = 4;
  d.layers.push_back({"0", 0, true});
  d.block_records.push_back({"*Model_Space", 0, {}, "", std::move(model_space)});
  d.block_records.push_back({"*Paper_Space", 0, {}, "", std::move(paper_space)});
  for (auto& block : blocks) d.block_records.push_back(std::move(block));
  return d;
}

// The answer for `bytes` when the library returns `document` after raising `notes`.
inline std::string answer_for(std::string_view bytes, model::Document document,
                              std::vector<std::pair<NoteType, std::string>> notes = {}) {
  FakeLibrary library(std::move(document));
  library.notes = std::move(notes);
  return describe(bytes, library).joined();
}

}  // namespace kavrin_dwg::testing
