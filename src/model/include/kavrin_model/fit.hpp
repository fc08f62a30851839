#pragma once
// Giving back a vector's unused room. std::vector::shrink_to_fit of the standard library this
// engine builds with does nothing where exceptions are off (the copy it would make is wrapped in
// a try), so the copy is made here.

#include <iterator>
#include <vector>

namespace kavrin_model {

// Leaves the items as they were, in a block of exactly their number.
template <class T, class Allocator>
void fit(std::vector<T, Allocator>& items) {
  if (items.capacity() == items.size()) return;
  std::vector<T, Allocator>(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()),
                            items.get_allocator())
      .swap(items);
}

}  // namespace kavrin_model
