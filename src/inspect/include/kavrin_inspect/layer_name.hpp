#pragma once
// The name of a layer in one pointer: copies share one unchanging text, so that the millions of
// contours of one layer hold it once. Reads, compares and converts like the text itself.

#include <cstddef>
#include <string>
#include <string_view>

#include "kavrin_model/shared.hpp"

namespace kavrin_inspect {

class LayerName {
 public:
  LayerName() = default;
  LayerName(std::string_view name) : text_(std::string(name)) {}
  LayerName(const char* name) : LayerName(std::string_view(name)) {}
  LayerName(const std::string& name) : text_(name) {}

  const std::string& text() const { return text_.get(); }
  std::string_view view() const { return text_.get(); }
  operator std::string_view() const { return view(); }
  operator const std::string&() const { return text(); }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  // True when both are copies of one text.
  bool shares(const LayerName& other) const { return text_.shares(other.text_); }

  friend bool operator==(const LayerName& a, const LayerName& b) { return a.text_ == b.text_; }
  friend bool operator==(const LayerName& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const LayerName& a, const char* b) { return a.view() == b; }
  friend bool operator==(const LayerName& a, const std::string& b) { return a.text() == b; }
  friend bool operator<(const LayerName& a, const LayerName& b) { return a.text() < b.text(); }

 private:
  kavrin_model::Shared<std::string> text_;
};

}  // namespace kavrin_inspect
