/*
 * Picks the reader by the six-byte release mark at the start of the file and turns the library's
 * enums into their printed names. It also passes a finished document's records and entities to a
 * sink.
 */
#include "kavrin_dwg/read.hpp"

#include <array>

#include "r2000/file.hpp"

namespace kavrin_dwg {

// The enum's value is the index, so the names must stay in the order of FailureKind; a new kind
// needs its name at the same place.
std::string_view short_name(FailureKind kind) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "NotSupported", "Truncated", "BadChecksum",  "BadSection", "BadPage",  "BadCompression",
      "BadObjectMap", "BadObject", "BadHandle",    "Cycle",      "TooLarge", "Encrypted"};
  return kNames[static_cast<std::size_t>(kind)];
}

std::string_view name(NoteType type) {
  static constexpr std::array<std::string_view, 4> kNames = {"NotImplemented", "NotSupported",
                                                             "Warning", "Error"};
  return kNames[static_cast<std::size_t>(type)];
}

// Gives each record before its entities and empties its list before the next record, so the
// document afterwards holds records without entities.
void hand_over(model::Document& document, EntitySink& entities) {
  for (model::BlockRecord& record : document.block_records) {
    entities.record(record);
    for (const model::Entity& entity : record.entities) entities.entity(entity);
    record.entities = {};
  }
}

Reading read(std::string_view bytes, const Settings&, NoteSink& notes, EntitySink* entities) {
  // Input shorter than six bytes gives a shorter mark, which matches no release and ends in
  // NotSupported.
  const std::string_view version = bytes.substr(0, 6);
  if (version == "AC1014" || version == "AC1015" || version == "AC1018" || version == "AC1021" || version == "AC1024" ||
      version == "AC1027" || version == "AC1032")
    return r2000::read_document(bytes, notes, entities);
  return kavrin_model::fail(
      Failure{FailureKind::NotSupported,
              "the release " + std::string(bytes.substr(0, 6)) + " is not read yet"});
}

}  // namespace kavrin_dwg
