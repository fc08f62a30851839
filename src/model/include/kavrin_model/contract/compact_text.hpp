#pragma once
// An unchanging text in 32 bytes: up to 31 bytes are held in the value itself, so that the codes
// and identifiers of a result's millions of records need no allocation each; longer texts are
// held on the heap.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kavrin_model::contract {

class CompactText {
 public:
  CompactText() noexcept { bytes_[kTag] = 0; }

  explicit CompactText(std::string_view text) {
    if (text.size() <= kInline) {
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
      bytes_[kTag] = static_cast<char>(text.size());
      return;
    }
    char* heap = new char[text.size()];
    std::memcpy(heap, text.data(), text.size());
    const std::size_t size = text.size();
    std::memcpy(bytes_, &heap, sizeof heap);
    std::memcpy(bytes_ + sizeof heap, &size, sizeof size);
    bytes_[kTag] = kHeap;
  }

  CompactText(const CompactText& other) : CompactText(other.view()) {}
  CompactText(CompactText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kTag] = 0;
  }
  CompactText& operator=(const CompactText& other) {
    if (this != &other) *this = CompactText(other);
    return *this;
  }
  CompactText& operator=(CompactText&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.bytes_[kTag] = 0;
    }
    return *this;
  }
  ~CompactText() { release(); }

  std::string_view view() const noexcept {
    if (bytes_[kTag] != kHeap) return {bytes_, static_cast<std::size_t>(bytes_[kTag])};
    const char* heap = nullptr;
    std::size_t size = 0;
    std::memcpy(&heap, bytes_, sizeof heap);
    std::memcpy(&size, bytes_ + sizeof heap, sizeof size);
    return {heap, size};
  }

 private:
  // The last byte is the length of an inline text, or kHeap when the first bytes hold the
  // address and length of a text on the heap.
  static constexpr std::size_t kTag = 31;
  static constexpr std::size_t kInline = kTag;
  static constexpr char kHeap = static_cast<char>(0x80);

  void release() noexcept {
    if (bytes_[kTag] != kHeap) return;
    char* heap = nullptr;
    std::memcpy(&heap, bytes_, sizeof heap);
    delete[] heap;
  }

  alignas(std::uintptr_t) char bytes_[32];
};

}  // namespace kavrin_model::contract
