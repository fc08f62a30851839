#pragma once
// Writes the drawing model as the DXF group pairs of a minimal DXF file, flat in a JSON array
// (code, value, code, value ...; each value a JSON string), and counts the entity records by
// type name as it goes.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_dwg/model.hpp"
#include "kavrin_dwg/read.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_dwg {

// The DXF form of a finite real: the shortest digits that read back to the same double,
// positional for decimal exponents up to max(digits, 15) and down to -3, else scientific with
// an exponent of at least two digits ("1E-05", "1E+15", "12.5", "-0").
void append_real(std::string& out, double value);

// The same into `out`, which has room for kRealChars; returns the end of the text. The bytes
// after the end, within that room, are scratch.
inline constexpr std::size_t kRealChars = 48;
char* format_real(char* out, double value);

// Orders UTF-8 texts by their UTF-16 code units.
struct Utf16Less {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

enum class WriteError {
  NotFinite,  // a NaN or an infinite real
};

class GroupWriter {
 public:
  // Text of about this many bytes makes one chunk of the output.
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  // Appends the pairs to `chunks`, whose texts joined are the array's content (its brackets are
  // the caller's): a large drawing is never copied into a larger buffer. Warnings go to `notes`.
  // The last chunk keeps spare room after its text until Finish (WriteDocument calls it).
  GroupWriter(std::vector<std::string>& chunks, NoteSink& notes);

  // Cuts the last chunk to its text.
  void Finish();

  void WriteText(std::int32_t code, std::string_view text);
  void WriteInteger(std::int32_t code, std::int64_t value);
  void WriteReal(std::int32_t code, double value);
  void WritePoint(std::int32_t code, const model::Point& point);
  void CountKind(std::string_view type);
  static bool IsLayoutSpace(const model::BlockRecord& record);

  // The whole document; the number of block definitions written.
  kavrin_model::Result<std::uint64_t, WriteError> WriteDocument(const model::Document& document);

  void WriteEntityHeader(std::string_view type, const model::Entity& entity, bool paper);
  void WriteExtrusion(const model::Point& normal);
  void WriteEntity(const model::Entity& entity, bool paper);
  void WritePolyline(const model::Entity& entity, const model::Polyline& polyline, bool paper);

  // The records written by type name, in UTF-16 order of the names.
  std::map<std::string, std::uint64_t, Utf16Less> kinds() const;
  std::uint64_t entity_count() const { return entities_; }
  // Whether a real that is not finite was met; the groups are then unusable.
  bool not_finite() const { return not_finite_; }

 private:
  // Writes the separator and the group's code and returns where its value goes, with room for
  // `value_room` bytes and its quotes; starts the next chunk when the last one is full, so
  // groups never straddle two.
  char* start_group(std::int32_t group, std::size_t value_room);
  // Ends the group whose last byte stands before `at`.
  void end_group(const char* at);
  // Writes a value that needs no escaping and whose buffer holds kPadded bytes, of which the
  // bytes from `end` on are scratch: copied whole, then cut.
  static constexpr std::size_t kPadded = 32;
  void padded(std::int32_t code, const char* value, const char* end);
  // The text as written under `group`: valid UTF-8, line breaks replaced.
  std::string_view encode(std::int32_t group, std::string_view text);
  void WriteHandle(std::uint64_t handle);
  void WriteAngle(std::int32_t code, double radians);
  void WriteOther(const model::Entity& entity, const model::Other& other, bool paper);
  void WriteAttribute(const model::Attribute& attribute);

  std::vector<std::string>& chunks_;
  std::string* out_;      // the last chunk: its text and spare room after it
  std::size_t used_ = 0;  // the bytes of text in the last chunk
  NoteSink& notes_;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, std::uint64_t, Hash, std::equal_to<>> kinds_;
  std::pair<const std::string, std::uint64_t>* last_kind_ = nullptr;  // the kind counted last
  std::uint64_t entities_ = 0;
  bool first_ = true;
  bool not_finite_ = false;
  std::string scratch_;   // a text value under construction, reused
  std::string repaired_;  // a text value that was not valid UTF-8, repaired
  std::string escaped_;   // a text value as a JSON string, reused
};

}  // namespace kavrin_dwg
