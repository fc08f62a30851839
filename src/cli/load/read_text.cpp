/*
 * Reads a regular file whole and returns its bytes unchanged if they are valid UTF-8; each
 * complaint starts with the path.
 */
#include "reading.hpp"
#include "kavrin_cli/load.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin {

Outcome<std::string> read_text(const std::string& path) {
  auto text = loading::read_regular(path);
  if (!text.ok()) return kavrin_model::fail(failed(path + ": " + text.error()));
  if (!kavrin_model::valid_utf8(*text))
    return kavrin_model::fail(failed(path + ": the file is not valid UTF-8"));
  return std::move(text).value();
}

}  // namespace kavrin
