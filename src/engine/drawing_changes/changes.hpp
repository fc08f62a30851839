#pragma once
// The change records of one comparison.

#include "kavrin_engine/drawing_changes/drawing_changes.hpp"

namespace kavrin_engine::drawing_changes_detail {

// The geometry and layer changes of the differences that touch no faulty contour, then the text
// changes, appended to `out`.
void changes(const ChangeMaker& maker, const DrawingSide& a, const DrawingSide& b,
             const kavrin_compare::Comparison& comparison, double compare_abs_mm,
             DrawingChanges& out);

}  // namespace kavrin_engine::drawing_changes_detail
