/*
 * Reads files whole and turns documents into indented JSON text for the project commands. The
 * opened function builds on bytes, and the stamp it returns is what unchanged_since_read later
 * holds against the output path. The pretty overloads make compact JSON first and share one helper
 * that indents it.
 */
#include "kavrin_cli/library.hpp"
#include "kavrin_library/project_file.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/pretty.hpp"

namespace kavrin::library {

using kavrin_model::fail;
namespace json = kavrin_model::json;
namespace project = kavrin_library::project;

Outcome<WholeFile> bytes(const std::string& path, std::uint64_t most, std::string_view too_large) {
  auto file = read_whole(path, most, too_large);
  if (!file.ok()) return fail(failed(path + ": " + file.error()));
  return std::move(file).value();
}

Outcome<OpenedFile> opened(const std::string& path) {
  // Taken up front so that a file refused by its size alone carries the project error's own
  // wording.
  const std::string too_large = project::ProjectError::limits().message();
  KAVRIN_TRY_ASSIGN(file, bytes(path, project::kMaxFileBytes, too_large));
  auto read = project::read(file.bytes, kLimits);
  if (!read.ok()) return fail(failed(path + ": " + read.error().message()));
  return OpenedFile{std::move(read).value(), file.stamp};
}

Done unchanged_since_read(const std::string& out, const std::optional<FileStamp>& out_then,
                          const FileStamp& read) {
  // An output that was absent, or another file, when the project was read is not checked further.
  if (!out_then || !out_then->same_file(read)) return kavrin_model::Ok{};
  const std::optional<FileStamp> now = stamp_of(out);
  // A path that names nothing any more counts as changed too.
  if (now && *now == read) return kavrin_model::Ok{};
  return fail(failed(out + ": the project file changed while this command ran; nothing was written"));
}

namespace {

std::string indented(std::string_view compact) {
  std::string text;
  json::append_pretty(text, compact);
  text += '\n';
  return text;
}

}  // namespace

Outcome<std::string> pretty(const kavrin_library::review::Log& log) {
  return indented(json::to_text(log));
}

Outcome<std::string> pretty(const kavrin_model::contract::RunResult& result) {
  // JSON has no form for NaN or infinity, so they are refused before encoding.
  if (!kavrin_model::contract::holds_only_finite_numbers(result)) {
    return fail(failed("the result holds a number that is not finite and cannot be written"));
  }
  return indented(json::to_text(result));
}

Outcome<std::string> pretty(const json::Value& value) {
  std::string compact;
  json::write_value(compact, value);
  return indented(compact);
}

}  // namespace kavrin::library
