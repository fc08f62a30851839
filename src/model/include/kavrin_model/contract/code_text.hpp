#pragma once
// The text of a code in one word: a registered code, as nearly every code of a result is, points
// to the registry's copy of its text, which lasts as long as the program; any other text is held
// as a copy of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kavrin_model::contract {

class CodeText {
 public:
  CodeText() noexcept = default;
  explicit CodeText(std::string_view text);
  CodeText(const CodeText& other) : bits_(other.owns() ? own(other.view()) : other.bits_) {}
  CodeText(CodeText&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
  CodeText& operator=(CodeText other) noexcept {
    std::swap(bits_, other.bits_);
    return *this;
  }
  ~CodeText() {
    if (owns()) delete text();
  }

  std::string_view view() const { return bits_ ? std::string_view(*text()) : std::string_view(); }

 private:
  static constexpr std::uintptr_t kOwned = 1;  // a std::string is aligned, its low bit free

  static std::uintptr_t own(std::string_view text) {
    return reinterpret_cast<std::uintptr_t>(new std::string(text)) | kOwned;
  }
  bool owns() const { return bits_ & kOwned; }
  const std::string* text() const { return reinterpret_cast<const std::string*>(bits_ & ~kOwned); }

  std::uintptr_t bits_ = 0;  // none for the empty text, else the std::string holding it
};

}  // namespace kavrin_model::contract
