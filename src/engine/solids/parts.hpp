#pragma once
// The findings of one model match as they are gathered: each body pair of a comparison turned
// into changes, diagnostics and evidence.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_engine/findings/change_maker.hpp"
#include "kavrin_engine/findings/diagnostic.hpp"
#include "kavrin_engine/findings/references.hpp"
#include "kavrin_solid/compare.hpp"
#include "kavrin_solid/read.hpp"

namespace kavrin_engine::solids {

using kavrin_model::contract::Change;

// A step_face reference of a component, without a face unless one is given.
SourceRef face_ref(Side side, std::string_view file, const std::vector<std::string>& path,
                   std::optional<std::uint32_t> face = std::nullopt);

class Parts {
 public:
  // `placement_tol` decides moves and sizes: the larger of the compare tolerance and 1e-6 mm.
  Parts(std::string match_id, double placement_tol);
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  void evidence(std::string_view code);
  void note(std::string_view code, const std::vector<Param>& params, std::vector<SourceRef> refs);

  // The findings of every body pair of a comparison of model A (file a) with model B (file b).
  void pairs(const kavrin_solid::compare::Comparison& comparison,
             const kavrin_solid::read::Model& a, std::string_view file_a,
             const kavrin_solid::read::Model& b, std::string_view file_b);

  std::vector<Change> geometry;
  std::vector<kavrin_model::contract::Diagnostic> quality;
  std::vector<std::string> evidence_codes;

 private:
  struct Side_;
  void pair(const kavrin_solid::compare::Pair& p, const Side_& a, const Side_& b, bool assembly);
  void placement(const kavrin_solid::compare::Pair& p, const std::vector<SourceRef>& refs,
                 const std::vector<std::uint64_t>& indices, bool assembly, bool moved);

  std::string id_;
  ChangeMaker maker_;
  double placement_tol_;
};

}  // namespace kavrin_engine::solids
