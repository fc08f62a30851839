#pragma once
// The coincidence of two drawings: the share of the length of both that lies on the other drawing
// once B is moved into A's frame.

#include "kavrin_compare/rigid.hpp"
#include "kavrin_inspect/analyze.hpp"

namespace kavrin_compare {

// Between 0 and 1; 0 when neither drawing has any length (or the sums are not numbers).
double coincidence(const kavrin_inspect::Analysis& a, const kavrin_inspect::Analysis& b,
                   const Rigid& placement, double tolerance);

}  // namespace kavrin_compare
