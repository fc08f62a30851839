#pragma once
// Storage for value texts that are not views into the input (decoded, unescaped or formatted
// values). Stored texts stay in place until clear().

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace kavrin_io_dxf::tags {

class Arena {
 public:
  std::string_view store(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > size_ - used_) {
      size_ = std::max(text.size(), chunk_size);
      chunks_.push_back(std::unique_ptr<char[]>(new char[size_]));
      used_ = 0;
    }
    char* at = chunks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
  }

  // Nothing was stored since the last clear().
  bool empty() const { return used_ == 0 && chunks_.size() <= 1; }

  // Keeps the last chunk for reuse.
  void clear() {
    if (chunks_.size() > 1) chunks_.erase(chunks_.begin(), chunks_.end() - 1);
    used_ = 0;
  }

 private:
  static constexpr std::size_t chunk_size = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
};

}  // namespace kavrin_io_dxf::tags
