#include "kavrin_dwg/describe.hpp"

#include <array>

#include "kavrin_dwg/group_writer.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_model/utf8.hpp"
#include "note_log.hpp"

namespace kavrin_dwg {
namespace {

namespace json = kavrin_model::json;

constexpr std::array<std::string_view, 7> kSupportedVersions = {
    "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};

// The first at most 6 bytes, printable ASCII as it is and every other byte as '?'.
std::string magic_of(std::string_view bytes) {
  std::string magic(bytes.substr(0, 6));
  for (char& c : magic)
    if (c < 0x20 || c > 0x7E) c = '?';
  return magic;
}

struct Refusal {
  std::string_view error;
  std::string message;
};

void write_key(std::string& out, std::string_view key) {
  out += ",\"";
  out += key;
  out += "\":";
}

}  // namespace

std::string Answer::joined() const {
  std::string out = head;
  for (const std::string& chunk : groups) out += chunk;
  return out + tail;
}

Answer describe(std::string_view bytes, Library& library) {
  Answer answer;
  std::string& out = answer.head;
  out += "{\"format\":\"kavrin.dwg/1\",\"reader\":";
  json::write_string(out, "kavrin_dwg " + std::string(kVersion));
  const std::string magic = magic_of(bytes);
  write_key(out, "magic");
  json::write_string(out, magic);

  NoteLog notes;
  GroupWriter writer(notes);
  std::uint64_t blocks = 0;
  std::string version;
  const auto refusal = [&]() -> std::optional<Refusal> {
    if (bytes.empty()) return Refusal{"empty", "no bytes"};
    const std::string_view start = std::string_view(magic).substr(0, 3);
    if (magic.size() < 3 || (start != "AC1" && start != "AC2" && start != "MC0"))
      return Refusal{"not_dwg", "the file does not start like a DWG file"};
    bool supported = false;
    for (std::string_view code : kSupportedVersions) supported = supported || code == magic;
    if (!supported) return Refusal{"unsupported_version", magic};
    Settings settings;
    settings.strict = true;
    settings.keep_unknown_entities = true;
    settings.keep_unknown_objects = false;
    // The groups are written as the entities are read.
    Reading reading = library.stream(bytes, settings, notes, writer);
    if (!reading.ok()) {
      const Failure& failure = reading.error();
      if (failure.kind == FailureKind::NotSupported)
        return Refusal{"unsupported_version", kavrin_model::lossy_utf8(failure.message)};
      return Refusal{"damaged", std::string(short_name(failure.kind))};
    }
    if (notes.has_error()) return Refusal{"damaged", "the reader reported an error"};
    const model::Document& document = *reading;
    auto written = writer.Finish(document, answer.groups);
    if (!written.ok()) return Refusal{"damaged", "a number in the file is not finite"};
    blocks = *written;
    version = kavrin_model::lossy_utf8(document.version);
    return std::nullopt;
  }();

  if (refusal) {
    answer.groups = {};
    write_key(out, "status");
    out += "\"error\"";
    write_key(out, "error");
    json::write_string(out, refusal->error);
    write_key(out, "message");
    json::write_string(out, refusal->message);
  } else {
    write_key(out, "status");
    out += "\"ok\"";
    write_key(out, "version");
    json::write_string(out, version);
    write_key(out, "entities");
    json::write_u64(out, writer.entity_count());
    write_key(out, "blocks");
    json::write_u64(out, blocks);
    write_key(out, "kinds");
    out += '{';
    bool first = true;
    for (const auto& [type, count] : writer.kinds()) {
      if (!first) out += ',';
      first = false;
      json::write_string(out, type);
      out += ':';
      json::write_u64(out, count);
    }
    out += '}';
    write_key(out, "groups");
    out += '[';
    answer.tail += ']';
  }
  write_key(answer.tail, "remarks");
  json::write_u64(answer.tail, notes.total());
  write_key(answer.tail, "notes");
  notes.write_json(answer.tail);
  answer.tail += '}';
  return answer;
}

}  // namespace kavrin_dwg
