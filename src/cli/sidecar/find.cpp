#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_cli/posix.hpp"
#include "kavrin_cli/sidecar.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin::sidecar {

namespace {

std::optional<std::string> own_executable() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return std::nullopt;
  path.resize(static_cast<std::size_t>(n));
  return path;
}

bool regular_file(const std::string& path) {
  struct stat st {};
  return !path.empty() && !has_nul(path) && ::stat(path.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

}  // namespace

std::optional<std::string> find_program(const char* variable, const char* name) {
  std::string candidate;
  if (const char* value = std::getenv(variable)) {
    candidate = value;  // set is decisive, whatever it holds: no fallback
  } else {
    auto self = own_executable();
    if (!self) return std::nullopt;
    const auto slash = self->rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    candidate = self->substr(0, slash + 1) + name;
  }
  if (!regular_file(candidate)) return std::nullopt;
  return candidate;
}

std::optional<std::uint64_t> seconds_from(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value) return std::nullopt;
  std::string_view text(value);
  if (!kavrin_model::valid_utf8(text)) return std::nullopt;
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t seconds = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (seconds > (UINT64_MAX - digit) / 10) return std::nullopt;
    seconds = seconds * 10 + digit;
  }
  return seconds;
}

}  // namespace kavrin::sidecar

namespace kavrin::dwg {
std::optional<Sidecar> Sidecar::find() {
  auto program = sidecar::find_program("KAVRIN_DWG_READER", "kavrin-dwg");
  if (!program) return std::nullopt;
  Sidecar found;
  found.program = std::move(*program);
  found.seconds = sidecar::seconds_from("KAVRIN_DWG_SECONDS");
  return found;
}
}  // namespace kavrin::dwg

namespace kavrin::pdf {
std::optional<Sidecar> Sidecar::find() {
  auto program = sidecar::find_program("KAVRIN_PDF_READER", "kavrin-pdf");
  if (!program) return std::nullopt;
  return Sidecar{std::move(*program), sidecar::seconds_from("KAVRIN_PDF_SECONDS")};
}
}  // namespace kavrin::pdf

namespace kavrin::ocr {
std::optional<Sidecar> Sidecar::find() {
  auto program = sidecar::find_program("KAVRIN_OCR_READER", "kavrin-ocr");
  if (!program) return std::nullopt;
  return Sidecar{std::move(*program), sidecar::seconds_from("KAVRIN_OCR_SECONDS").value_or(30)};
}
}  // namespace kavrin::ocr
