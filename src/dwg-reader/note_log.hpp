#pragma once
// The notes of one reading, grouped as they come by type and message cut to 240 UTF-16 code
// units. Only the first 200 groups keep their text; every note counts.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kavrin_dwg/read.hpp"

namespace kavrin_dwg {

class NoteLog final : public NoteSink {
 public:
  static constexpr std::size_t kGroups = 200;
  static constexpr std::size_t kMessageUnits = 240;

  void note(NoteType type, std::string_view message) override;

  std::uint64_t total() const { return total_; }
  bool has_error() const { return has_error_; }
  // The groups as the JSON array of the answer's "notes".
  void write_json(std::string& out) const;

 private:
  struct Group {
    NoteType type;
    std::string message;
    std::uint64_t count = 0;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };

  std::vector<Group> groups_;
  // The type's number, then the cut message; to the index in groups_.
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
  std::string key_;  // reused for every look-up
  std::uint64_t total_ = 0;
  bool has_error_ = false;
};

// The first at most `units` UTF-16 code units of valid UTF-8 `text`, never half a pair.
std::string_view cut_utf16(std::string_view text, std::size_t units);

}  // namespace kavrin_dwg
