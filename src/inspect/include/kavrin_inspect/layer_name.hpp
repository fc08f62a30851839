#pragma once
// The name of a layer in one pointer: copies share one unchanging text, so that the millions of
// contours of one layer hold it once. Reads, compares and converts like the text itself.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace kavrin_inspect {

class LayerName {
 public:
  LayerName() = default;
  LayerName(std::string_view name) {
    if (name.empty()) return;
    void* raw = ::operator new(sizeof(Shared) + name.size());
    shared_ = new (raw) Shared{{1}, name.size()};
    std::memcpy(static_cast<char*>(raw) + sizeof(Shared), name.data(), name.size());
  }
  LayerName(const char* name) : LayerName(std::string_view(name)) {}
  LayerName(const std::string& name) : LayerName(std::string_view(name)) {}
  LayerName(const LayerName& other) noexcept : shared_(other.shared_) {
    if (shared_) shared_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  LayerName(LayerName&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
  LayerName& operator=(LayerName other) noexcept {
    std::swap(shared_, other.shared_);
    return *this;
  }
  ~LayerName() {
    if (shared_ && shared_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      shared_->~Shared();
      ::operator delete(shared_);
    }
  }

  std::string_view view() const noexcept {
    if (!shared_) return {};
    return {reinterpret_cast<const char*>(shared_) + sizeof(Shared), shared_->size};
  }
  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return std::string(view()); }
  bool empty() const noexcept { return !shared_; }
  std::size_t size() const noexcept { return view().size(); }

  friend bool operator==(const LayerName& a, const LayerName& b) noexcept {
    return a.shared_ == b.shared_ || a.view() == b.view();
  }
  friend bool operator==(const LayerName& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const LayerName& a, const char* b) noexcept { return a.view() == b; }
  friend bool operator==(const LayerName& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator<(const LayerName& a, const LayerName& b) noexcept { return a.view() < b.view(); }

 private:
  // The count of names that share the text, followed by the text's bytes.
  struct Shared {
    std::atomic<std::size_t> refs;
    std::size_t size;
  };
  Shared* shared_ = nullptr;
};

}  // namespace kavrin_inspect
