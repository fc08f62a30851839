#pragma once
// The DWG reading library: DWG bytes in, the drawing model out, with notes on what it met on the
// way. No I/O, no environment, no threads; every failure is a value.

#include <string>
#include <string_view>

#include "kavrin_dwg/model.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_dwg {

// The library's version, as "--version" and the answer's "reader" show it.
inline constexpr std::string_view kVersion = "0.1.0";

enum class FailureKind {
  NotSupported,  // a release the library does not read
  Truncated,
  BadChecksum,
  BadSection,
  BadPage,
  BadCompression,
  BadObjectMap,
  BadObject,
  BadHandle,
  Cycle,
  TooLarge,
  Encrypted,
};

// "Truncated", "BadChecksum", ...: the kind's name without its namespace.
std::string_view short_name(FailureKind kind);

struct Failure {
  FailureKind kind = FailureKind::BadObject;
  std::string message;
};

enum class NoteType { NotImplemented, NotSupported, Warning, Error };

// "NotImplemented", "NotSupported", "Warning", "Error".
std::string_view name(NoteType type);

class NoteSink {
 public:
  virtual ~NoteSink() = default;
  virtual void note(NoteType type, std::string_view message) = 0;
};

struct Settings {
  bool strict = true;                  // a problem inside an object ends the reading
  bool keep_unknown_entities = true;   // kept as unknown entities with their class's DXF name
  bool keep_unknown_objects = false;
};

using Reading = kavrin_model::Result<model::Document, Failure>;

// Takes the entities of a drawing as they are read, in place of the document's block records
// keeping them: each record in table order, then the entities it owns. What it was given before
// a failure is not the drawing.
class EntitySink {
 public:
  virtual ~EntitySink() = default;
  virtual void record(const model::BlockRecord& record) = 0;
  virtual void entity(const model::Entity& entity) = 0;
};

// Hands the entities of `document` to `entities` record by record and leaves it without them.
void hand_over(model::Document& document, EntitySink& entities);

// Reads a whole DWG file. A release the library does not read fails with NotSupported. With
// `entities`, the entities go there as they are read and the document's records keep none.
Reading read(std::string_view bytes, const Settings& settings, NoteSink& notes,
             EntitySink* entities = nullptr);

// The library as the drawing description uses it, so that its tests can stand in for it.
class Library {
 public:
  virtual ~Library() = default;
  virtual Reading read(std::string_view bytes, const Settings& settings, NoteSink& notes) = 0;
  // The reading with its entities handed to `entities`; this one hands them over once the
  // whole document is read.
  virtual Reading stream(std::string_view bytes, const Settings& settings, NoteSink& notes,
                         EntitySink& entities) {
    Reading reading = read(bytes, settings, notes);
    if (reading.ok()) hand_over(*reading, entities);
    return reading;
  }
};

// The library of this project.
class OwnLibrary final : public Library {
 public:
  Reading read(std::string_view bytes, const Settings& settings, NoteSink& notes) override {
    return kavrin_dwg::read(bytes, settings, notes);
  }
  // As they are read: the drawing is never held whole.
  Reading stream(std::string_view bytes, const Settings& settings, NoteSink& notes,
                 EntitySink& entities) override {
    return kavrin_dwg::read(bytes, settings, notes, &entities);
  }
};

}  // namespace kavrin_dwg
