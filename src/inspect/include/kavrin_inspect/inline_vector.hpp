#pragma once
// A vector of plain values that keeps up to N of them in place, so that a short list takes no
// heap block of its own; read like a std::vector (contiguous, so a span views it).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "kavrin_model/result.hpp"

namespace kavrin_inspect {

template <class T, std::size_t N>
class InlineVector {
  static_assert(std::is_trivially_copyable_v<T> && N >= 1);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  InlineVector() = default;
  InlineVector(std::initializer_list<T> values) : InlineVector(std::span<const T>(values.begin(), values.size())) {}
  InlineVector(const std::vector<T>& values) : InlineVector(std::span<const T>(values)) {}
  explicit InlineVector(std::span<const T> values) {
    reserve(values.size());
    std::copy(values.begin(), values.end(), data());
    size_ = static_cast<std::uint32_t>(values.size());
  }
  InlineVector(const InlineVector& other) : InlineVector(std::span<const T>(other)) {}
  InlineVector(InlineVector&& other) noexcept { take(other); }
  InlineVector& operator=(const InlineVector& other) {
    if (this != &other) *this = InlineVector(other);
    return *this;
  }
  InlineVector& operator=(InlineVector&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~InlineVector() { release(); }

  bool in_place() const { return capacity_ == N; }
  T* data() { return in_place() ? store_.values : store_.heap; }
  const T* data() const { return in_place() ? store_.values : store_.heap; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }

  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    if (n > std::uint32_t(-1)) kavrin_model::fatal("InlineVector: more than 2^32 - 1 values");
    T* grown = std::allocator<T>().allocate(n);
    std::copy(begin(), end(), grown);
    const std::uint32_t size = size_;
    release();
    store_.heap = grown;
    size_ = size;
    capacity_ = static_cast<std::uint32_t>(n);
  }
  void push_back(const T& value) {
    if (size_ == capacity_) {
      const T copy = value;  // the value may live in the storage that grows
      reserve(2 * std::size_t{capacity_});
      data()[size_++] = copy;
      return;
    }
    data()[size_++] = value;
  }

  friend bool operator==(const InlineVector& a, const InlineVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  // Equal to a vector of the same values, of any type they compare with.
  template <class U>
  friend bool operator==(const InlineVector& a, const std::vector<U>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  void release() {
    if (!in_place()) std::allocator<T>().deallocate(store_.heap, capacity_);
    capacity_ = N;
    size_ = 0;
  }
  // Takes other's values, leaving it empty and in place.
  void take(InlineVector& other) {
    store_ = other.store_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.capacity_ = N;
    other.size_ = 0;
  }

  union Store {
    T values[N];
    T* heap;
  } store_{};
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;  // N while the values are in place
};

}  // namespace kavrin_inspect
