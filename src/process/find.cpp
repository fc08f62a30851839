// Finding a program and reading a number of seconds from the environment.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_model/decimal.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_process/child.hpp"

namespace kavrin::process {

namespace {

std::optional<std::string> own_executable() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without saying so. A result that fills the buffer may be incomplete
  // and is refused.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return std::nullopt;
  path.resize(static_cast<std::size_t>(n));
  return path;
}

bool regular_file(const std::string& path) {
  struct stat st {};
  // stat works on a C string, so a path with a NUL inside would be checked only up to that NUL.
  return !path.empty() && !has_nul(path) && ::stat(path.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

}  // namespace

std::optional<std::string> program_candidate(const char* variable, const char* name) {
  // Returned unchecked: a wrong or empty value makes find_program return nothing and does not fall
  // back to the neighbour of the executable.
  if (const char* value = std::getenv(variable)) return std::string(value);  // set is decisive
  auto self = own_executable();
  if (!self) return std::nullopt;
  const auto slash = self->rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // The slash is kept: "/opt/bin/main" with name "reader" gives "/opt/bin/reader".
  return self->substr(0, slash + 1) + name;
}

std::optional<std::string> find_program(const char* variable, const char* name) {
  auto candidate = program_candidate(variable, name);
  if (!candidate || !regular_file(*candidate)) return std::nullopt;
  return candidate;
}

std::optional<std::uint64_t> seconds_from(const char* variable) {
  const char* value = std::getenv(variable);
  // An unset variable, invalid UTF-8 and text that is no number all give nothing, so the caller
  // cannot tell them apart.
  if (!value) return std::nullopt;
  std::string_view text(value);
  if (!kavrin_model::valid_utf8(text)) return std::nullopt;
  return kavrin_model::parse_decimal_u64(text);
}

}  // namespace kavrin::process
