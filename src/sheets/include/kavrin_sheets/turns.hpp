#pragma once
// Quarter turns of a page's contents and of regions on it (Page::turned and Grey::turned are in
// model.hpp). q counts quarter turns counter-clockwise as a viewer sees the page; W and H are
// the page's size before the turn.

#include "kavrin_sheets/model.hpp"

namespace kavrin_sheets {

// The region (min x, min y, max x, max y) on the page turned by q.
Box turn_region(const Box& region, double width, double height, unsigned q);

}  // namespace kavrin_sheets
