#pragma once
// The primitive lists of one side, read in place: a span of lists, or the primitives of each of a
// span of contours (so that a side's contours are never copied to be compared).

#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

#include "kavrin_inspect/contour.hpp"

namespace kavrin_compare {

using kavrin_inspect::Contour;
using kavrin_inspect::Prim;
using kavrin_inspect::PrimList;

class PrimLists {
 public:
  PrimLists() = default;
  PrimLists(std::span<const PrimList> lists) : lists_(lists.data()), size_(lists.size()) {}
  PrimLists(const std::vector<PrimList>& lists) : PrimLists(std::span(lists)) {}
  explicit PrimLists(std::span<const Contour> contours) : contours_(contours.data()), size_(contours.size()) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const PrimList& operator[](std::size_t j) const { return contours_ ? contours_[j].prims : lists_[j]; }
  // Whether both read the very same lists.
  bool same_view(const PrimLists& other) const {
    return lists_ == other.lists_ && contours_ == other.contours_ && size_ == other.size_;
  }

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = PrimList;
    using difference_type = std::ptrdiff_t;
    using pointer = const PrimList*;
    using reference = const PrimList&;
    iterator() = default;
    iterator(const PrimLists* lists, std::size_t j) : lists_(lists), j_(j) {}
    const PrimList& operator*() const { return (*lists_)[j_]; }
    iterator& operator++() { return ++j_, *this; }
    iterator operator++(int) { return {lists_, j_++}; }
    bool operator==(const iterator& other) const { return j_ == other.j_; }

   private:
    const PrimLists* lists_ = nullptr;
    std::size_t j_ = 0;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size_}; }

 private:
  const PrimList* lists_ = nullptr;
  const Contour* contours_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kavrin_compare
