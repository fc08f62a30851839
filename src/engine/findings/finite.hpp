#pragma once
// The guard of both finding makers: a run result holds only finite numbers.

#include <vector>

#include "kavrin_model/contract/source_ref.hpp"

namespace kavrin_engine::findings {

bool finite(const kavrin_model::contract::Box& box);

// Each PDF region whose box is not finite becomes a reference to its file.
void keep_finite(std::vector<kavrin_model::contract::SourceRef>& refs);
// The same in a shared list, which is copied only when a region is changed.
void keep_finite(kavrin_model::contract::SourceRefs& refs);

}  // namespace kavrin_engine::findings
