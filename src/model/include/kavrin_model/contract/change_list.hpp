#pragma once
// One list of a match's changes, held packed, as a result's millions of changes are: each change
// a record of bytes. Its codes, units and severities are left out when they equal the change
// before's, codes and reference lists stand as indices of tables of the list, the id's 26
// characters take 17 bytes, and each number (the values and the boxes' coordinates) is written as
// the bytes in which it differs from the same number of the change before. Every 32nd record
// stands on its own, so that a change is found without reading the list from its start. The
// changes read back as the Change values they were, bit for bit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "kavrin_model/contract/findings.hpp"

namespace kavrin_model::contract {

class ChangeList {
 public:
  using value_type = Change;
  using json_element = Change;  // in JSON an array of changes

  // The state the records are written against: the change before's numbers, codes and
  // references.
  struct Context {
    std::array<std::uint64_t, 10> numbers{};  // before, after, box a, box b
    std::uint32_t kind = kNone;
    std::uint32_t confidence = kNone;
    std::uint32_t refs = kNone;
    std::uint32_t unit_and_severity = kNone;
  };

  // Reads the records in turn; what it gives stands until the next step.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Change;
    using difference_type = std::ptrdiff_t;
    using pointer = const Change*;
    using reference = const Change&;

    const_iterator() = default;
    const Change& operator*() const { return change_; }
    const Change* operator->() const { return &change_; }
    const_iterator& operator++() {
      ++index_;
      read();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.index_ == b.index_;
    }

   private:
    friend class ChangeList;
    const_iterator(const ChangeList* list, std::size_t index);
    void read();

    const ChangeList* list_ = nullptr;
    std::size_t index_ = 0;
    std::size_t offset_ = 0;  // of the record of index_
    Context context_;
    Change change_;
  };
  using iterator = const_iterator;

  ChangeList() = default;
  ChangeList(const ChangeList& other)
      : body_(other.body_ ? std::make_unique<Body>(*other.body_) : nullptr), size_(other.size_) {}
  ChangeList(ChangeList&& other) noexcept
      : body_(std::move(other.body_)), size_(std::exchange(other.size_, 0)) {}
  ChangeList& operator=(ChangeList other) noexcept {
    std::swap(body_, other.body_);
    std::swap(size_, other.size_);
    return *this;
  }
  ChangeList(std::initializer_list<Change> changes);
  ChangeList(const std::vector<Change>& changes);  // NOLINT: converts as the vector it replaced did

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const;
  // Copies, const so that a change is not edited where it is not held; see edit.
  const Change operator[](std::size_t index) const;
  const Change front() const { return (*this)[0]; }
  const Change back() const { return (*this)[size_ - 1]; }

  void push_back(const Change& change);
  void append(const ChangeList& other);
  // Hands a copy of the change at `index` to `edit` and puts the edited one in its place; the
  // records after it are written again.
  template <class F>
  void edit(std::size_t index, F&& edit) {
    Change change = (*this)[index];
    edit(change);
    replace(index, change);
  }
  void clear() { *this = ChangeList(); }
  // Gives back the room the records grew into and do not use.
  void shrink_to_fit();

  // The bytes held for the records, their tables and marks.
  std::size_t held_bytes() const;

  // As lists of Change values compare.
  friend bool operator==(const ChangeList& a, const ChangeList& b);

 private:
  static constexpr std::uint32_t kNone = 0xFFFF'FFFF;
  static constexpr std::size_t kStride = 32;  // records from one standing alone to the next

  void replace(std::size_t index, const Change& change);
  std::uint32_t code_index(const Code& code);
  std::uint32_t refs_index(const SourceRefs& refs);
  // Reads the record at `offset` into `out` and moves `offset` past it.
  void read(std::size_t& offset, Context& context, Change& out) const;

  struct Body {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> marks;  // the offset of every kStride-th record after the first
    std::vector<Code> codes;
    std::vector<SourceRefs> refs;
    Context tail;  // after the last record
  };

  // The offset of the record that the one of `index` is read from.
  std::size_t mark(std::size_t index) const {
    return index < kStride ? 0 : body_->marks[index / kStride - 1];
  }

  std::unique_ptr<Body> body_;  // none while the list is empty
  std::size_t size_ = 0;
};

}  // namespace kavrin_model::contract
