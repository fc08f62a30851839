/*
 * Describes a single file as a JSON document. One command gives the facts of a DXF drawing and
 * refuses anything else; the other names the file's format and adds those facts only for a DXF.
 * Both take their options from reading, load the file with one, and turn an engine failure into a
 * complaint with failed_tool before anything is written.
 */
#include "kavrin_cli/tools.hpp"
#include "kavrin_engine/tools/version.hpp"

namespace kavrin::tools {

using kavrin_model::fail;
namespace json = kavrin_model::json;

Ending facts_of(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(given, reading(arguments));
  if (given.args.files.size() != 1) return fail(usage(""));
  const std::string& path = given.args.files[0];
  KAVRIN_TRY_ASSIGN(file, one(path));
  auto document = kavrin_engine::tools::facts(file.package, file.name, given.reading);
  if (!document.ok()) return fail(failed_tool(document.error(), path));
  KAVRIN_TRY(put(given.args.value("--out"), *document));
  return 0;
}

Ending inspect(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(given, reading(arguments));
  if (given.args.files.size() != 1) return fail(usage("inspect needs one file"));
  const std::string& path = given.args.files[0];
  KAVRIN_TRY_ASSIGN(file, one(path));
  // The package holds just the file that one added, so its first entry is that file.
  json::Value format = kavrin_engine::tools::version(file.package.files().begin()->second);
  // Stays null in the output unless the file is a DXF.
  json::Value drawing;
  const json::Value* stated = format.as_object()->find("format");
  // The format may be something other than a string, so the pointer is tested before it is
  // followed. For other formats the unit and layer options are not judged at all: a PDF with
  // "--unit yard" still succeeds.
  if (stated->as_string() && *stated->as_string() == "dxf") {
    auto document = kavrin_engine::tools::facts(file.package, file.name, given.reading);
    if (!document.ok()) return fail(failed_tool(document.error(), path));
    drawing = std::move(document).value();
  }
  json::Object out;
  out.insert_or_assign("drawing", std::move(drawing));
  out.insert_or_assign("file", json::Value(file.name));
  out.insert_or_assign("format", std::move(format));
  KAVRIN_TRY(put(given.args.value("--out"), json::Value(std::move(out))));
  return 0;
}

}  // namespace kavrin::tools
