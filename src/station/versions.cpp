// Going back to the kept previous version.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_model/utf8.hpp"
#include "kavrin_platform/whole.hpp"
#include "kavrin_station/versions.hpp"

namespace kavrin_station {

namespace km = kavrin_model;
namespace kp = kavrin::platform;
using kavrin::Fd;

namespace {

constexpr std::size_t RECORD_CAP = 1 << 20;

// A whole file, following links, as the program file is named.
IoResult<std::string> read_all(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the S_ISREG
  // test then refuses it.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.open()) return km::fail(kp::os_error(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return km::fail(kp::os_error(errno));
  if (!S_ISREG(st.st_mode)) return km::fail(IoError{EINVAL, "not a regular file", true});
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t have = 0;
  for (;;) {
    // A full buffer must grow before the next read, as a read of length 0 returns 0 and would look
    // like the end. For an 11-byte file the first read fills it, the buffer grows to 65,547, the
    // next read returns 0 and the size goes back to 11.
    if (have == bytes.size()) bytes.resize(bytes.size() + 65'536);
    const ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return km::fail(kp::os_error(errno));
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

// The version must hold no blank, because read_go_back_record splits at the first one.
std::string record_text(std::string_view version, std::string_view program) {
  return std::string(version) + " " + sha256_hex(program);
}

// Makes a written temporary in the previous folder the kept "program" with its record.
IoStatus keep_staged(int folder, kp::Temporary& staged, const std::string& record) {
  // The old record goes first, so it never stands beside the new program. A stop between here and
  // the last rename leaves no record, which reads as nothing kept.
  if (::unlinkat(folder, "version", 0) != 0 && errno != ENOENT) return km::fail(kp::os_error(errno));
  if (::renameat(folder, staged.name().c_str(), folder, "program") != 0) return km::fail(kp::os_error(errno));
  // Called after the rename, when the temporary's own name no longer exists.
  staged.placed();
  // The program's new name is synced before the record appears, so a record on disk has its
  // program there as well.
  KAVRIN_TRY(kp::sync(folder));
  auto version = kp::Temporary::write(folder, "version", record, 0600, true, true);
  if (!version) return km::fail(std::move(version).error());
  if (::renameat(folder, version->name().c_str(), folder, "version") != 0) return km::fail(kp::os_error(errno));
  version->placed();
  return kp::sync(folder);
}

// Makes the folder when needed. The descriptor serves all later steps, so the temporaries and
// their renames stay in one folder.
IoResult<Fd> open_previous(const std::string& previous_folder) {
  KAVRIN_TRY(kp::make_folders(previous_folder));
  Fd folder(::open(previous_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.open()) return km::fail(kp::os_error(errno));
  return folder;
}

}  // namespace

// Splits "1.4.2 ab" at index 5 into version "1.4.2" and digest "ab". All that follows the first
// blank belongs to the digest, even a line feed, and its form is not checked here.
std::optional<GoBackRecord> read_go_back_record(const std::string& previous_folder) {
  Fd folder(::open(previous_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.open()) return std::nullopt;
  const auto text = kp::read_small_file(folder.get(), "version", RECORD_CAP);
  if (!text || !km::valid_utf8(*text)) return std::nullopt;
  const auto blank = text->find(' ');
  if (blank == std::string::npos) return std::nullopt;
  return GoBackRecord{text->substr(0, blank), text->substr(blank + 1)};
}

// Needs a readable record and a regular program file, but does not compare the digest. A version
// named here can therefore still be refused by restore_previous.
std::optional<std::string> previous_version(const KeptVersions& kept) {
  auto record = read_go_back_record(kept.previous_folder);
  if (!record) return std::nullopt;
  struct stat st {};
  if (::stat((kept.previous_folder + "/program").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return record->version;
}

IoStatus keep_running_version(const std::string& previous_folder, std::string_view program,
                              std::string_view version) {
  auto folder = open_previous(previous_folder);
  if (!folder) return km::fail(std::move(folder).error());
  // From here until keep_staged has placed the new record, no earlier version is offered, even if
  // staging the program fails.
  if (::unlinkat(folder->get(), "version", 0) != 0 && errno != ENOENT) return km::fail(kp::os_error(errno));
  auto staged = kp::Temporary::write(folder->get(), "program", program, 0600, true, true);
  if (!staged) return km::fail(std::move(staged).error());
  return keep_staged(folder->get(), *staged, record_text(version, program));
}

// Swaps the two versions: the kept program becomes the program file, and the bytes that ran become
// the kept ones, recorded under running_version. Calling it again swaps them back.
IoStatus restore_previous(const KeptVersions& kept, std::string_view running_version) {
  const auto record = read_go_back_record(kept.previous_folder);
  if (!record) return km::fail(IoError{ENOENT, "no earlier version is kept", true});
  // Read whole into memory, as keep_staged later replaces this very file.
  auto earlier = read_all(kept.previous_folder + "/program");
  if (!earlier) return km::fail(std::move(earlier).error());
  // Compared before anything is written, so a damaged copy never reaches the program file.
  if (sha256_hex(*earlier) != record->digest) return km::fail(IoError{EINVAL, "the kept version is damaged", true});
  auto running = read_all(kept.program_file);
  if (!running) return km::fail(std::move(running).error());
  // The running bytes are staged, synced, before the program file changes: a failure up to here
  // changes nothing, and after it both versions are on disk.
  auto folder = open_previous(kept.previous_folder);
  if (!folder) return km::fail(std::move(folder).error());
  auto staged = kp::Temporary::write(folder->get(), "program", *running, 0600, true, true);
  if (!staged) return km::fail(std::move(staged).error());
  // Mode 0755 makes the restored program executable, whereas the kept copy is stored with 0600.
  KAVRIN_TRY(kp::write_whole(kept.program_file, *earlier,
                             {.replace = true, .mode = 0755, .exact_mode = true, .further_names = true,
                              .sync_folder = true}));
  // A failure here is returned although the program file already holds the earlier version.
  return keep_staged(folder->get(), *staged, record_text(running_version, *running));
}

// A fixed answer without any lookup. The view refers to a string literal, so it stays valid for
// the whole run.
std::string_view check_for_update() { return "no_updates"; }

}  // namespace kavrin_station
