#pragma once
// The run specification every comparison starts from, and the reading capabilities a run states
// in it.

#include "kavrin_engine/package/package.hpp"
#include "kavrin_model/contract/run_spec.hpp"

namespace kavrin_engine {

// The default specification for the candidate package and, in a comparison of two deliveries,
// the baseline (null for a run over one delivery): labels offer and order (single without a
// baseline), both inputs as zip with the packages' content ids, no file roles, unit overrides,
// manual matches or tables, the demo tolerances, no cost profiles, and DXF reading only.
kavrin_model::contract::RunSpec default_spec(const package::Package* baseline,
                                             const package::Package& candidate);

// When a present DWG reader has a DWG file to read, or a present PDF reader a PDF file, replaces
// the capability manifest by DXF reading and what those readers will read (with recognition
// when the text recogniser is present too). Otherwise the manifest stays as it is.
void state_readers(kavrin_model::contract::RunSpec& spec, const package::Package* baseline,
                   const package::Package& candidate, bool dwg_reader, bool pdf_reader,
                   bool recogniser);

}  // namespace kavrin_engine
