/*
 * The common front end of the commands that work on a single file. A command calls reading to
 * split its arguments into files, options and the way the drawing is to be read, then one to load
 * the file into a package of its own, and hands both results to the engine. If the engine fails,
 * failed_tool words the complaint.
 */
#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/tools.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin::tools {

using kavrin_model::fail;

// Takes each --layer and its value out of the arguments first, since it may be repeated, and
// leaves the rest to parse. Units and processes are not checked here; a wrong one comes back from
// the engine as BadReading.
Outcome<ToolArgs> reading(const std::vector<std::string>& arguments) {
  ToolArgs out;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != "--layer") {
      kept.push_back(arguments[i]);
      continue;
    }
    if (i + 1 == arguments.size()) return fail(usage("--layer needs NAME=PROCESS"));
    // The next argument is taken whatever it looks like, and the index moves past it so that it is
    // not kept as a file.
    const std::string& pair = arguments[++i];
    // The last equals sign separates, so a layer's name may contain one: "A=B=cut" is layer "A=B"
    // with process "cut".
    const auto equals = pair.rfind('=');
    if (equals == std::string::npos) return fail(usage("--layer needs NAME=PROCESS"));
    // A layer given again replaces its earlier process.
    out.reading.layers.insert_or_assign(pair.substr(0, equals), pair.substr(equals + 1));
  }
  KAVRIN_TRY_ASSIGN(args, parse(kept, {"--unit", "--others", "--out", "--paper"}, {}));
  if (const std::string* unit = args.value("--unit")) out.reading.unit = *unit;
  if (const std::string* others = args.value("--others")) out.reading.others = *others;
  out.args = std::move(args);
  return out;
}

Outcome<One> one(const std::string& path) {
  // The size is looked at before anything is read: a file the package refuses is never loaded.
  const std::string too_large = "larger than a delivery may be";
  KAVRIN_TRY_ASSIGN(file, library::bytes(path, library::kLimits.file_bytes, too_large));
  const auto slash = path.rfind('/');
  std::string name = kavrin_model::lossy_utf8(
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1));
  if (name.empty() || name == "." || name == "..") name = "file";
  for (char& c : name) {
    // Done before the name is checked, so "dir\part.dxf" is judged as "dir/part.dxf", the form in
    // which it is stored.
    if (c == '\\') c = '/';
  }
  One out;
  // The name is checked first, so the bytes are moved into the package only under an accepted
  // name. A refusal by either gives the same complaint.
  if (!kavrin_engine::package::safe_name(name) ||
      !out.package.add(name, std::move(file.bytes), library::kLimits)) {
    return fail(failed(path + ": this file name cannot be used as a part name"));
  }
  out.name = std::move(name);
  return out;
}

// A bad unit or process is a mistake in the options, so that complaint leaves out the path; any
// other failure is put down to the file.
Complaint failed_tool(kavrin_engine::tools::Failure failure, const std::string& path) {
  if (failure == kavrin_engine::tools::Failure::BadReading) {
    return usage("the unit is mm, inch, cm, m or ft; a layer is cut, etch or ignore");
  }
  return failed(path + ": not a DXF drawing this program reads");
}

}  // namespace kavrin::tools
