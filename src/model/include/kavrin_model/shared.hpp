#pragma once
// An unchanging container that its copies share: many findings of a drawing carry the same places
// and parameters (every copy of a block has the same handle, layer and size), and one container
// then serves them all.

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace kavrin_model {

// Reads like a const C (a vector or a map); a copy takes a count, not the items. An empty one
// holds no block. Copies may be made and dropped on several threads at once.
template <class C>
class Shared {
 public:
  using value_type = typename C::value_type;
  using size_type = typename C::size_type;
  using const_iterator = typename C::const_iterator;
  using iterator = const_iterator;

  Shared() = default;
  Shared(C items)  // NOLINT: converts as the container it replaced did
      : block_(items.empty() ? nullptr : new Block{std::move(items)}) {}
  Shared(std::initializer_list<value_type> items) : Shared(C(items)) {}
  Shared(const Shared& other) noexcept : block_(other.block_) {
    if (block_) block_->users.fetch_add(1, std::memory_order_relaxed);
  }
  Shared(Shared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  Shared& operator=(Shared other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~Shared() { release(); }

  const C& get() const { return block_ ? block_->items : none(); }
  const_iterator begin() const { return get().begin(); }
  const_iterator end() const { return get().end(); }
  size_type size() const { return get().size(); }
  bool empty() const { return get().empty(); }
  // What the container offers to read, where it offers it.
  decltype(auto) data() const { return get().data(); }
  decltype(auto) operator[](size_type i) const { return get()[i]; }
  decltype(auto) front() const { return get().front(); }
  decltype(auto) back() const { return get().back(); }
  template <class K>
  decltype(auto) at(const K& key) const { return get().at(key); }
  template <class K>
  const_iterator find(const K& key) const { return get().find(key); }

  // Holds `items`; when they equal the items held, it stays as it is, so that the copies made
  // before and after go on sharing one block.
  void hold(C&& items) {
    if (!(get() == items)) *this = Shared(std::move(items));
  }
  void hold(Shared&& other) {
    if (!(*this == other)) *this = std::move(other);
  }

  // True when both are copies of one block.
  bool shares(const Shared& other) const { return block_ == other.block_; }

  // The items to change in place; a block that other copies hold is copied first, so that they
  // keep what they hold. An empty one takes a block of its own.
  C& edit() {
    if (!block_) block_ = new Block{};
    else if (block_->users.load(std::memory_order_acquire) != 1) *this = Shared(C(block_->items));
    return block_->items;
  }

  friend bool operator==(const Shared& a, const Shared& b) {
    return a.block_ == b.block_ || a.get() == b.get();
  }
  friend bool operator==(const Shared& a, const C& b) { return a.get() == b; }

 private:
  struct Block {
    C items;
    std::atomic<std::size_t> users{1};
  };

  static const C& none() {
    static const C empty;
    return empty;
  }
  void release() {
    if (block_ && block_->users.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
  }

  Block* block_ = nullptr;
};

}  // namespace kavrin_model
