#pragma once
// Writes the drawing model as the DXF group pairs of a minimal DXF file, flat in a JSON array
// (code, value, code, value ...; each value a JSON string), and counts the entity records by
// type name as it goes.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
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

// Takes the block records and their entities as the reading meets them and writes each into one
// of two streams, the block definitions' and the layouts' entities; at the end the header, the
// tables and both streams in their sections make the groups. A drawing's entities need never be
// held whole.
class GroupWriter final : public EntitySink {
 public:
  // Text of about this many bytes makes one chunk of the output.
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  // The writer's warnings go to `notes` at the end, after the reading's own.
  explicit GroupWriter(NoteSink& notes);

  void record(const model::BlockRecord& record) override;
  void entity(const model::Entity& entity) override;

  // Appends the pairs of the whole document to `chunks`, whose texts joined are the array's
  // content (its brackets are the caller's): a large drawing is never copied into a larger
  // buffer. Raises the warnings of the entities written up to the first that holds, or follows,
  // a real that is not finite; then fails. The number of block definitions written.
  kavrin_model::Result<std::uint64_t, WriteError> Finish(const model::Document& document,
                                                          std::vector<std::string>& chunks);

  static bool IsLayoutSpace(const model::BlockRecord& record);

  // The records written by type name, in UTF-16 order of the names.
  std::map<std::string, std::uint64_t, Utf16Less> kinds() const;
  std::uint64_t entity_count() const { return entities_; }

 private:
  void WriteText(std::int32_t code, std::string_view text);
  void WriteInteger(std::int32_t code, std::int64_t value);
  void WriteReal(std::int32_t code, double value);
  void WritePoint(std::int32_t code, const model::Point& point);
  void CountKind(std::string_view type);
  void WriteEntityHeader(std::string_view type, const model::Entity& entity, bool paper);
  void WriteExtrusion(const model::Point& normal);
  void WriteEntity(const model::Entity& entity, bool paper);
  void WritePolyline(const model::Entity& entity, const model::Polyline& polyline, bool paper);
  struct Held {
    NoteType type;
    std::string message;
    std::uint64_t place;  // of the entity that raised it in its stream
  };
  // Groups in chunks, the last one with spare room after its text until the end.
  struct Stream {
    std::vector<std::string> chunks;
    std::size_t used = 0;  // the bytes of text in the last chunk
    bool not_finite = false;               // a real that is not finite was written
    std::optional<std::uint64_t> stop;     // the entity after which nothing counts
    std::uint64_t places = 0;              // entities begun
    std::vector<Held> notes;
  };

  // Makes `stream` the one written.
  void to(Stream& stream);
  // Writes the separator and the group's code and returns where its value goes, with room for
  // `value_room` bytes and its quotes; starts the next chunk when the last one is full, so
  // groups never straddle two.
  char* start_group(std::int32_t group, std::size_t value_room);
  // Gives the last chunk `room` bytes after its text, or starts the next one.
  [[gnu::noinline]] void make_room(std::size_t room);
  // Ends the group whose last byte stands before `at`.
  void end_group(const char* at);
  // Ends the block definition being written, if any.
  void close_block();
  // The text as written under `group`: valid UTF-8, line breaks replaced.
  std::string_view encode(std::int32_t group, std::string_view text);
  void WriteHandle(std::uint64_t handle);
  void WriteAngle(std::int32_t code, double radians);
  void WriteOther(const model::Entity& entity, const model::Other& other, bool paper);
  void WriteAttribute(const model::Attribute& attribute);

  NoteSink& notes_;
  Stream front_;    // the header, the tables and the start of the blocks' section
  Stream blocks_;   // the block definitions, then the start of the entities' section
  Stream layouts_;  // the layouts' entities and the end
  Stream* stream_ = nullptr;
  std::string* out_ = nullptr;  // the last chunk of the stream written
  std::size_t used_ = 0;        // the bytes of text in it
  bool paper_ = false;          // the entities that come are in a paper space
  bool open_block_ = false;     // a block definition awaits its end
  std::uint64_t blocks_written_ = 0;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, std::uint64_t, Hash, std::equal_to<>> kinds_;
  using Kind = std::pair<const std::string, std::uint64_t>;
  std::array<Kind*, 8> recent_kinds_{};  // the kinds counted last, looked at first
  std::size_t next_recent_ = 0;
  std::uint64_t entities_ = 0;
  std::string scratch_;   // a text value under construction, reused
  std::string repaired_;  // a text value that was not valid UTF-8, repaired
  std::string escaped_;   // a text value as a JSON string, reused
};

}  // namespace kavrin_dwg
