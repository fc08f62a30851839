#pragma once
// A set of byte values tested by table, for the scanners of text tables and XML.

#include <array>
#include <cstddef>
#include <string_view>

namespace kavrin_engine::table {

class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view members) {
    for (char c : members) in_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool operator()(char c) const { return in_[static_cast<unsigned char>(c)]; }

  // The first position from `from` that holds a member, or the size.
  constexpr std::size_t find(std::string_view text, std::size_t from = 0) const {
    while (from < text.size() && !in_[static_cast<unsigned char>(text[from])]) ++from;
    return from;
  }

 private:
  std::array<bool, 256> in_{};
};

}  // namespace kavrin_engine::table
