// Bounded reads and file digests over open descriptors.

#include <cerrno>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_platform/files.hpp"

namespace kavrin::platform {

namespace km = kavrin_model;

namespace {

constexpr std::size_t BLOCK = 65'536;

// One read, repeated when a signal cuts it short.
ssize_t read_some(int fd, char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, into, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

std::optional<std::string> read_small_file(int at, std::string_view relative, std::size_t cap) {
  auto fd = open_regular_beneath(at, relative);
  if (!fd) return std::nullopt;
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) > cap) {
    return std::nullopt;
  }
  // The size may change under us: one byte more than the cap tells that it grew beyond it.
  std::string bytes(cap + 1, '\0');
  std::size_t have = 0;
  for (;;) {
    const ssize_t n = read_some(fd->get(), bytes.data() + have, bytes.size() - have);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    if (have > cap) return std::nullopt;
  }
  bytes.resize(have);
  return bytes;
}

IoResult<km::Sha256Digest> sha256_of(int fd, const std::atomic<bool>* stop) {
  // libcrypto uses the CPU's SHA instructions where it has them.
  static EVP_MD* const method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (method == nullptr || !context || EVP_DigestInit_ex(context.get(), method, nullptr) != 1) {
    return km::fail(IoError{ENOMEM, "no SHA-256 context", true});
  }
  auto block = std::make_unique<char[]>(BLOCK);
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return km::fail(os_error(ECANCELED));
    const ssize_t n = read_some(fd, block.get(), BLOCK);
    if (n < 0) return km::fail(os_error(errno));
    if (n == 0) break;
    EVP_DigestUpdate(context.get(), block.get(), static_cast<std::size_t>(n));
  }
  km::Sha256Digest digest;
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1 || size != digest.size()) {
    return km::fail(IoError{EIO, "SHA-256 failed", true});
  }
  return digest;
}

}  // namespace kavrin::platform
