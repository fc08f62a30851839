/*
 * Reads and writes the small JSON record of the watched folder. load_watched fetches the file's
 * bytes and passes them to read_watched, which picks the object or array reader by the shape of
 * the text. Each kind of failure, from a missing file to a wrong value, ends as the same empty
 * result, so callers cannot tell them apart. watched_text writes the object form, which
 * read_watched accepts again.
 */
#include "kavrin_desktop/settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_model/json/text_reader.hpp"
#include "kavrin_model/json/write.hpp"

namespace kavrin_desktop {
namespace {

using kavrin_model::json::Shape;
using kavrin_model::json::TextReader;

std::optional<Watched> read_object(TextReader& reader) {
  if (!reader.enter_object()) return std::nullopt;
  std::optional<std::string> path;
  std::optional<bool> on;
  for (bool first = true;; first = false) {
    auto key = reader.next_key(first);
    // Two different ends: a failed read rejects the text, while a successful read without a key
    // means the object is closed.
    if (!key) return std::nullopt;
    if (!key.value()) break;
    const std::string name(*key.value());  // the view lasts only to the next string read
    if (!reader.colon()) return std::nullopt;
    if (name == "path") {
      auto text = reader.read_string("a string");
      // A second "path" is refused even when it repeats the same value; "on" is treated alike.
      if (path || !text) return std::nullopt;
      path = std::move(text).value();
    } else if (name == "on") {
      auto flag = reader.read_bool("a boolean");
      if (on || !flag) return std::nullopt;
      on = flag.value();
    } else if (!reader.skip_value()) {
      return std::nullopt;
    }
  }
  if (!path || !on) return std::nullopt;
  return Watched{std::move(*path), *on};
}

// Takes exactly two elements in fixed order: a missing second one fails at next_element, a third
// one at end_array.
std::optional<Watched> read_array(TextReader& reader) {
  if (!reader.enter_array()) return std::nullopt;
  auto has_path = reader.next_element(true);
  if (!has_path || !has_path.value()) return std::nullopt;
  auto path = reader.read_string("a string");
  if (!path) return std::nullopt;
  auto has_on = reader.next_element(false);
  if (!has_on || !has_on.value()) return std::nullopt;
  auto on = reader.read_bool("a boolean");
  if (!on || !reader.end_array()) return std::nullopt;
  return Watched{std::move(path).value(), on.value()};
}

}  // namespace

std::optional<Watched> read_watched(std::string_view text) {
  TextReader reader(text);
  std::optional<Watched> watched;
  switch (reader.shape()) {
    case Shape::Object: watched = read_object(reader); break;
    case Shape::Array: watched = read_array(reader); break;
    case Shape::Other: return std::nullopt;
  }
  // finish comes last, so text after a complete value spoils the whole result.
  if (!watched || !reader.finish()) return std::nullopt;
  return watched;
}

std::optional<Watched> load_watched(const std::filesystem::path& data_folder) {
  const std::string path = (data_folder / "settings.json").string();
  // O_NOFOLLOW makes the open fail when settings.json itself is a symbolic link; O_CLOEXEC keeps
  // the descriptor out of programs started later.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string text;
  struct stat status{};
  // A folder can be opened for reading too, so the type is checked; text then stays empty and does
  // not pass.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    // Drops what was read before the error, so a partial file is not parsed.
    if (got < 0) text.clear();
  }
  ::close(fd);
  return read_watched(text);
}

std::string watched_text(const Watched& watched) {
  std::string out = "{\"path\":";
  // Adds the quotes and escapes, so a path holding a quote or line break stays valid JSON.
  kavrin_model::json::write_string(out, watched.path);
  out += watched.on ? ",\"on\":true}" : ",\"on\":false}";
  return out;
}

}  // namespace kavrin_desktop
