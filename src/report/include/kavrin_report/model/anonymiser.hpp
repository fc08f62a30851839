#pragma once
// Numbered names for the identifying texts of an anonymous report: one file keeps one number
// everywhere in the report, two different files never share one.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "kavrin_model/contract/source_ref.hpp"

namespace kavrin_report::model {

class Anonymiser {
 public:
  enum class Kind { Position, File, Text };

  Anonymiser(std::string_view locale, bool on);

  bool on() const { return on_; }
  // The text to show: unchanged when off, else "File n", "Position n" or "Text n" in the
  // report's language, numbered per kind in the order first met.
  std::string replace(Kind kind, const std::string& text);
  // Replaces a reference's file name, then its layer and block path, sheet or component path.
  void source(kavrin_model::contract::SourceRef& ref);
  // How many numbers were handed out (all kinds).
  std::size_t size() const { return numbers_.size(); }

 private:
  std::string locale_;
  bool on_;
  std::map<std::pair<Kind, std::string>, std::size_t, std::less<>> numbers_;
  std::size_t counters_[3] = {0, 0, 0};
};

}  // namespace kavrin_report::model
