#pragma once
// An unchanging list that its copies share: many findings of a drawing point to the same places
// (every copy of a block has the same handle, layer and path), and one list then serves them all.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "kavrin_model/result.hpp"

namespace kavrin_model {

// Reads like a const std::vector<T>; a copy takes a count, not the items. An empty list holds no
// block. Copies may be made and dropped on several threads at once.
template <class T>
class SharedList {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using const_iterator = const T*;
  using iterator = const_iterator;

  SharedList() = default;
  SharedList(std::vector<T> items)  // NOLINT: a list converts as the vector it replaced did
      : block_(items.empty() ? nullptr : new Block{std::move(items)}) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}
  SharedList(const SharedList& other) noexcept : block_(other.block_) {
    if (block_) block_->users.fetch_add(1, std::memory_order_relaxed);
  }
  SharedList(SharedList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedList& operator=(SharedList other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~SharedList() { release(); }

  const T* data() const { return block_ ? block_->items.data() : nullptr; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  std::size_t size() const { return block_ ? block_->items.size() : 0; }
  bool empty() const { return !block_; }
  const T& operator[](std::size_t i) const { return block_->items[i]; }
  const T& at(std::size_t i) const {
    if (i >= size()) fatal("list index out of range");
    return block_->items[i];
  }
  const T& front() const { return block_->items.front(); }
  const T& back() const { return block_->items.back(); }

  // Holds `items`; when they equal the items held, the list stays as it is, so that the copies
  // made before and after go on sharing it.
  void hold(std::vector<T>&& items) {
    if (!(*this == items)) *this = SharedList(std::move(items));
  }

  // True when both are copies of one list.
  bool shares(const SharedList& other) const { return block_ == other.block_; }

  // The items to change in place; a list that other copies hold is copied first, so that they
  // keep what they hold.
  std::span<T> edit() {
    if (!block_) return {};
    if (block_->users.load(std::memory_order_acquire) != 1) *this = SharedList(block_->items);
    return block_->items;
  }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.block_ == b.block_ || std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const SharedList& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  struct Block {
    std::vector<T> items;
    std::atomic<std::size_t> users{1};
  };

  void release() {
    if (block_ && block_->users.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
  }

  Block* block_ = nullptr;
};

}  // namespace kavrin_model
