// Saving files for the user under a free name, and the shell's own atomic writes.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_model/sha256.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_platform/whole.hpp"
#include "kavrin_station/files.hpp"

namespace kavrin_station {

namespace km = kavrin_model;
namespace kp = kavrin::platform;
using kavrin::Fd;

namespace {

// The highest number tried in a name: "r.pdf", then "r (2).pdf" up to "r (999).pdf".
constexpr int LAST_NUMBER = 999;

IoError not_plain() { return {EINVAL, "not a plain file name", true}; }

// Changes ASCII letters only, whatever the locale; the bytes of other UTF-8 letters stay as they
// are.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The candidate of number n (1: the name itself), split at the last ".".
std::string candidate(std::string_view name, int n) {
  if (n == 1) return std::string(name);
  // "archive.tar.gz" with 2 becomes "archive.tar (2).gz". Without a dot the base is the whole name
  // and the extension empty: "notes (2)".
  const auto dot = name.rfind('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  return std::string(base) + " (" + std::to_string(n) + ")" + std::string(extension);
}

// Moves the temporary to the candidate unless something is there: true when placed, false when
// the name is taken.
IoResult<bool> rename_if_free(int folder, const std::string& from, const std::string& to) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) return km::fail(kp::os_error(errno));
  // A file system that refuses the flag: look, then rename.
  struct stat st {};
  // Links are not followed, so a link that points nowhere also counts as a taken name.
  if (::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
  if (::renameat(folder, from.c_str(), folder, to.c_str()) != 0) return km::fail(kp::os_error(errno));
  return true;
}

}  // namespace

IoStatus check_plain_name(std::string_view name) {
  // The limit counts bytes, not letters. Validity is settled here because the loop below relies on
  // it.
  if (name.empty() || name.size() > 200 || name.front() == '.' || name.back() == ' ' || name.back() == '.' ||
      !km::valid_utf8(name)) {
    return km::fail(not_plain());
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // U+0080 to U+009F are control characters, written as 0xc2 and a byte up to 0x9f. "\xc2\x85"
    // is refused, while the no-break space "\xc2\xa0" passes.
    const bool c1 = c == 0xc2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9f;
    if (c < 0x20 || c == 0x7f || c1 || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
      return km::fail(not_plain());
    }
  }
  // Device names are refused with any extension, so only the part before the first dot counts. Any
  // fourth byte after "com" or "lpt" is refused: "comp.pdf" fails, "com.pdf" passes.
  const std::string stem = lowered(name.substr(0, name.find('.')));
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul" ||
      (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")))) {
    return km::fail(not_plain());
  }
  return km::Ok{};
}

IoResult<std::string> save_plain_file(const std::string& folder, std::string_view name, std::string_view bytes,
                                      LinkCall link) {
  if (link == nullptr) link = ::linkat;
  // Comes before the folders are made, so a refused name leaves nothing on the disk.
  KAVRIN_TRY(check_plain_name(name));
  KAVRIN_TRY(kp::make_folders(folder));
  Fd at(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!at.open()) return km::fail(kp::os_error(errno));
  auto temporary = kp::Temporary::write(at.get(), name, bytes, 0666, false, true);
  if (!temporary) return km::fail(std::move(temporary).error());
  const std::string joined = folder.ends_with('/') ? folder : folder + "/";
  for (int n = 1; n <= LAST_NUMBER; ++n) {
    const std::string target = candidate(name, n);
    // The bytes are already complete in the temporary, and a hard link fails when the target
    // exists, so a file is neither replaced nor seen half written.
    if (link(at.get(), temporary->name().c_str(), at.get(), target.c_str(), 0) == 0) return joined + target;
    if (errno == EEXIST) continue;
    // A file system without hard links: a rename that never replaces.
    auto placed = rename_if_free(at.get(), temporary->name(), target);
    if (!placed) return km::fail(std::move(placed).error());
    // A rename uses up the temporary's own name, so the temporary is told. After a link that name
    // still exists and is left for it to clear away.
    if (*placed) {
      temporary->placed();
      return joined + target;
    }
  }
  return km::fail(IoError{EEXIST, "already exists", true});
}

// The folder must exist already; unlike save_plain_file this makes none.
IoStatus write_file_atomically(const std::string& path, std::string_view bytes) {
  return kp::write_whole(path, bytes, {.replace = true, .mode = 0600, .exact_mode = true, .further_names = true,
                                       .sync_folder = true});
}

std::string sha256_hex(std::string_view bytes) { return kp::hex(km::sha256(bytes)); }

}  // namespace kavrin_station
