#pragma once
// The cross-check of a read STEP model against the part drawings of its side that carry its
// name: the model's flat outlines laid onto each drawing's cut contours.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_engine/findings/diagnostic.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_solid/read.hpp"

namespace kavrin_engine::xref {

// The part drawing names of the package (name order) whose stem is the model's: a lower-cased
// ".dxf" or ".dwg" ending, folders not counting.
std::vector<std::string_view> drawing_candidates(const package::Package& package,
                                                 std::string_view model_name);

// The step_face reference of the model (the path of its one occurrence, empty when it has
// several; the face when one is named), then the file reference of the drawing.
std::vector<SourceRef> xref_refs(Side side, std::string_view model_name,
                                 const std::vector<std::string>& path, std::optional<std::uint32_t> face,
                                 std::string_view drawing);

struct Input {
  Side side = Side::A;
  std::string_view model_name;
  const kavrin_solid::read::Model* model = nullptr;  // an open model
  const package::Package* package = nullptr;
  const std::map<std::string, Loaded, std::less<>>* loaded = nullptr;  // drawings the run read
  const RunSpec* spec = nullptr;
};

// One finding per candidate drawing that can be obtained; nothing without a kernel.
std::vector<Diagnostic> check(const Input& input, kavrin_solid::kernel::Kernel* kernel);

}  // namespace kavrin_engine::xref
