#pragma once
// The coincidence of two drawings: the share of the length of both that lies on the other drawing
// once B is moved into A's frame.

#include "kavrin_compare/rigid.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_model/parts.hpp"

namespace kavrin_compare {

using kavrin_model::Parts;

// Between 0 and 1; 0 when neither drawing has any length (or the sums are not numbers). Large
// drawings are measured in parts, on `parts` when given (else one after the other): the same
// share, bit for bit.
double coincidence(const kavrin_inspect::Analysis& a, const kavrin_inspect::Analysis& b,
                   const Rigid& placement, double tolerance, const Parts& parts = {});

}  // namespace kavrin_compare
