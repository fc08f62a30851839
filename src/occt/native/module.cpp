// Finding the kernel host, once per process.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_occt/native.hpp"
#include "kavrin_process/child.hpp"

namespace kavrin_occt {

KernelError err(std::string_view display_text) { return KernelError{std::string(display_text)}; }

namespace {

std::string reason(int error) { return std::strerror(error); }

// A replacement WebAssembly module named by KAVRIN_OCCT_WASM: this build hosts OCCT natively,
// so a readable file is refused as well, and the kernel does not start either way.
std::string replacement_refused(const std::string& path) {
  const kavrin::Fd file(kavrin::has_nul(path) ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.open()) return path + ": " + reason(kavrin::has_nul(path) ? EINVAL : errno);
  char probe[4096];
  while (::read(file.get(), probe, sizeof probe) < 0) {
    if (errno != EINTR) return path + ": " + reason(errno);
  }
  return path + ": a WebAssembly kernel module cannot be used by this build";
}

kavrin_model::Result<Module, KernelError> look() {
  if (const char* wasm = std::getenv("KAVRIN_OCCT_WASM")) {
    return kavrin_model::fail(err(replacement_refused(wasm)));
  }
  auto path = kavrin::process::program_candidate("KAVRIN_OCCT_HOST", "kavrin-occt");
  if (!path) return kavrin_model::fail(err("kavrin-occt: the running program cannot be located"));
  struct stat st {};
  if (kavrin::has_nul(*path) || ::stat(path->c_str(), &st) != 0) {
    return kavrin_model::fail(err(*path + ": " + reason(kavrin::has_nul(*path) ? EINVAL : errno)));
  }
  if (!S_ISREG(st.st_mode)) return kavrin_model::fail(err(*path + ": not a regular file"));
  return Module{*path};
}

}  // namespace

kavrin_model::Result<const Module*, KernelError> module() {
  static std::once_flag once;
  static std::optional<kavrin_model::Result<Module, KernelError>> found;
  std::call_once(once, [] { found.emplace(look()); });
  if (!found->ok()) return kavrin_model::fail(found->error());
  return &found->value();
}

}  // namespace kavrin_occt
