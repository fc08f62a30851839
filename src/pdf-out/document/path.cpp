/*
 * Records a path as a list of operators and a separate list of points. A move or line adds one
 * point, a curve three and a close none, so both lists must be walked in step.
 */
#include <cmath>

#include "kavrin_pdf_out/document.hpp"

namespace kavrin_pdf_out {
namespace {

bool is_finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void Path::move_to(Point p) {
  ops_.push_back(Op::Move);
  points_.push_back(p);
  // Once a bad coordinate clears the flag, later points cannot set it again.
  finite_ = finite_ && is_finite(p);
}

void Path::line_to(Point p) {
  ops_.push_back(Op::Line);
  points_.push_back(p);
  finite_ = finite_ && is_finite(p);
  ++steps_;
}

void Path::curve_to(Point control1, Point control2, Point end) {
  ops_.push_back(Op::Curve);
  points_.insert(points_.end(), {control1, control2, end});
  finite_ = finite_ && is_finite(control1) && is_finite(control2) && is_finite(end);
  ++steps_;
}

void Path::reserve(std::size_t count) {
  ops_.reserve(ops_.size() + count);
  points_.reserve(points_.size() + count);
}

void Path::close() {
  ops_.push_back(Op::Close);
  ++steps_;
}

}  // namespace kavrin_pdf_out
