#pragma once
// The coincidence of two drawings: the share of the length of both that lies on the other drawing
// once B is moved into A's frame.

#include <cstddef>
#include <functional>

#include "kavrin_compare/rigid.hpp"
#include "kavrin_inspect/analyze.hpp"

namespace kavrin_compare {

// Runs part(0) ... part(count - 1) and returns when all are done; each part writes only its own
// results, so the order they run in changes nothing.
using Parts = std::function<void(std::size_t count, const std::function<void(std::size_t)>& part)>;

// Between 0 and 1; 0 when neither drawing has any length (or the sums are not numbers). Large
// drawings are measured in parts, on `parts` when given (else one after the other): the same
// share, bit for bit.
double coincidence(const kavrin_inspect::Analysis& a, const kavrin_inspect::Analysis& b,
                   const Rigid& placement, double tolerance, const Parts& parts = {});

}  // namespace kavrin_compare
