/*
 * Looks up drawings similar to the one named by --like in one or more index files and prints the
 * hits as JSON. The options are checked first, then every library is loaded, and only then is the
 * drawing read and described. One search covers all libraries together, so --most limits the
 * combined list and not each library.
 */
#include <charconv>

#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_library/index.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin::library {

using kavrin_model::fail;
namespace index_ = kavrin_library::index;

namespace {

// An optional "+" and decimal digits that fit 64 bits.
Outcome<std::uint64_t> most_of(const std::string* value) {
  // Ten hits when --most is not given.
  if (!value) return std::uint64_t{10};
  std::string_view digits = *value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint64_t most = 0;
  // from_chars stops at the first character it cannot use, so "3x" would give 3; the digit and end
  // checks below refuse it. 18446744073709551616 is one more than 64 bits can hold and is refused
  // through error.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), most);
  const bool all_digits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (!all_digits || error != std::errc{} || end != digits.data() + digits.size()) {
    return fail(usage("--most " + *value + ": not a number"));
  }
  return most;
}

Outcome<index_::Index> library_of(const std::string& path) {
  KAVRIN_TRY_ASSIGN(text, read_text(path));
  auto read = index_::read(text);
  if (!read.ok()) return fail(failed(path + ": " + read.error().display()));
  // Reached only when the text parses as an index; format and version must both match.
  if (read->format != index_::kFormat || read->format_version != index_::kFormatVersion) {
    return fail(failed(path + ": not a part library this version reads"));
  }
  return std::move(read).value();
}

// The last component of the path, or the whole text when it has none.
std::string query_name(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string_view last =
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  // A path that ends in a slash has an empty last component, so "parts/" is kept whole, while
  // "q/bracket.dxf" becomes "bracket.dxf".
  return kavrin_model::lossy_utf8(last.empty() ? std::string_view(path) : last);
}

}  // namespace

Ending search(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(args, parse(arguments, {"--like", "--most"}, {}));
  const std::string* like = args.value("--like");
  if (!like) return fail(usage("search needs --like"));
  if (args.files.empty()) return fail(usage("search needs at least one library"));
  KAVRIN_TRY_ASSIGN(most, most_of(args.value("--most")));
  std::vector<index_::Index> libraries;
  libraries.reserve(args.files.size());
  for (const std::string& path : args.files) {
    KAVRIN_TRY_ASSIGN(library, library_of(path));
    libraries.push_back(std::move(library));
  }
  KAVRIN_TRY_ASSIGN(drawing, bytes(*like));
  const index_::Entry query = index_::describe(query_name(*like), drawing.bytes);
  std::vector<const index_::Index*> indexes;
  // These pointers refer to elements of libraries, which must not grow or be moved from until the
  // search is done.
  for (const index_::Index& library : libraries) indexes.push_back(&library);
  const auto hits = index_::search(indexes, query, most);

  kavrin_model::json::Array listed;
  listed.reserve(hits.size());
  for (const index_::Hit& hit : hits) listed.push_back(index_::to_value(hit));
  kavrin_model::json::Object document;
  document.insert_or_assign("hits", kavrin_model::json::Value(std::move(listed)));
  document.insert_or_assign("query", index_::to_value(query));
  KAVRIN_TRY_ASSIGN(text, pretty(kavrin_model::json::Value(std::move(document))));
  KAVRIN_TRY(out::say(text));
  return 0;
}

}  // namespace kavrin::library
