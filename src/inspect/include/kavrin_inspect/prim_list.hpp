#pragma once
// The primitives of one contour, each in the bytes its kind needs: a lone circle in place, lines,
// arcs and circles packed in one block behind a table of where each starts (in place for one or
// two of them), and a list with a curve as whole primitives. Read as primitives: an iterator hands out one that lives until the
// iterator moves on, `read` one that lives as long as the spare it is given, `unpacked` all of
// them side by side.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

#include "kavrin_inspect/prim.hpp"

namespace kavrin_inspect {

class PrimList {
 public:
  PrimList() : block_{{nullptr}, 0, 0, {}} {}
  PrimList(std::span<const Prim> prims) : PrimList() { assign(prims); }
  PrimList(const std::vector<Prim>& prims) : PrimList(std::span<const Prim>(prims)) {}
  PrimList(std::initializer_list<Prim> prims) : PrimList(std::span<const Prim>(prims.begin(), prims.size())) {}
  template <std::size_t N>
  PrimList(const Prim (&prims)[N]) : PrimList(std::span<const Prim>(prims)) {}
  PrimList(const PrimList& other);
  PrimList(PrimList&& other) noexcept : PrimList() { take(other); }
  PrimList& operator=(const PrimList& other);
  PrimList& operator=(PrimList&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~PrimList() { release(); }

  // Holds the primitives in place of the present ones, in the block it has when they fit.
  void assign(std::span<const Prim> prims);

  std::size_t size() const { return form_ == Form::Circle ? 1 : block_.size; }
  bool empty() const { return size() == 0; }

  // The i-th primitive: the one held, or a copy of it in `spare`.
  const Prim& read(std::size_t i, Prim& spare) const {
    if (form_ == Form::Whole) return whole()[i];
    if (form_ == Form::Circle) return put<Prim::Circle>(&circle_, spare);
    const std::uint32_t entry = entries()[i];
    const std::uint64_t* at = words() + (entry & offset_mask);
    switch (entry >> kind_shift) {
      case 0: return put<Prim::Line>(at, spare);
      case 1: return put<Prim::Arc>(at, spare);
      default: return put<Prim::Circle>(at, spare);
    }
  }
  Prim operator[](std::size_t i) const {
    Prim spare;
    return read(i, spare);
  }
  // The primitives one after the other in memory: those held whole, else copies in `buffer`
  // (valid until the buffer changes).
  std::span<const Prim> unpacked(std::vector<Prim>& buffer) const {
    if (form_ == Form::Whole) return {whole(), size()};
    buffer.clear();
    for (const Prim& prim : *this) buffer.push_back(prim);
    return buffer;
  }
  // The list's one primitive when that is a circle, held in place.
  const Prim::Circle* lone_circle() const { return form_ == Form::Circle ? &circle_ : nullptr; }

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Prim;
    using difference_type = std::ptrdiff_t;
    using pointer = const Prim*;
    using reference = const Prim&;
    const_iterator() = default;
    const_iterator(const PrimList* list, std::size_t i) : list_(list), i_(i) {}
    // A copy reads into a spare of its own.
    const_iterator(const const_iterator& other) : list_(other.list_), i_(other.i_) {}
    const_iterator& operator=(const const_iterator& other) {
      list_ = other.list_;
      i_ = other.i_;
      return *this;
    }
    const Prim& operator*() const { return list_->read(i_, spare_); }
    const Prim* operator->() const { return &**this; }
    const_iterator& operator++() { return ++i_, *this; }
    const_iterator operator++(int) {
      const_iterator before(list_, i_);
      ++i_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const PrimList* list_ = nullptr;
    std::size_t i_ = 0;
    mutable Prim spare_;
  };
  using iterator = const_iterator;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const PrimList& a, const PrimList& b);
  friend bool operator==(const PrimList& a, const std::vector<Prim>& b) { return a == PrimList(b); }

 private:
  enum class Form : std::uint8_t { Packed, Circle, Whole };
  static constexpr unsigned kind_shift = 30;
  static constexpr std::uint32_t offset_mask = (std::uint32_t{1} << kind_shift) - 1;

  // The primitive of kind T held at `at`, copied into spare: into the alternative it holds when
  // that is the kind (as for every primitive after the first of a list of one kind).
  template <class T>
  static const Prim& put(const void* at, Prim& spare) {
    if (T* held = std::get_if<T>(&spare.variant)) {
      std::memcpy(static_cast<void*>(held), at, sizeof(T));
    } else {
      T value;
      std::memcpy(static_cast<void*>(&value), at, sizeof(T));
      spare.variant.template emplace<T>(value);
    }
    return spare;
  }
  // A packed list: one entry per primitive (its kind over its first word's offset), held in place
  // for a short list and else at the start of the block, before the words.
  static constexpr std::size_t near_entries = 2;
  const std::uint32_t* entries() const {
    return block_.size <= near_entries ? block_.near : reinterpret_cast<const std::uint32_t*>(block_.words);
  }
  const std::uint64_t* words() const { return block_.words; }
  const Prim* whole() const { return block_.prims; }

  void release();
  void take(PrimList& other);

  struct Block {
    union {
      std::uint64_t* words;
      Prim* prims;
    };
    std::uint32_t capacity;  // of words, or of primitives when whole
    std::uint32_t size;
    std::uint32_t near[near_entries];  // the entries of a short packed list
  };
  // The form last, so that a holder may lay small members in the padding after it.
  union {
    Block block_;
    Prim::Circle circle_;
  };
  Form form_ = Form::Packed;
};

}  // namespace kavrin_inspect
