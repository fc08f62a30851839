#pragma once
// Files and folders reached through descriptors: a folder is opened once and everything below it
// is named relative to it, no symbolic link is followed on the way, and every file that is read
// is checked to be a regular file on the open descriptor before a byte is taken.

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/result.hpp"
#include "kavrin_model/sha256.hpp"
#include "kavrin_process/fd.hpp"

namespace kavrin::platform {

// A failure: its error number (the kind) and a text, the system's own unless `own` says that
// the text was made here.
struct IoError {
  int number = 0;
  std::string text;
  bool own = false;
};
IoError os_error(int number);

template <class T>
using IoResult = kavrin_model::Result<T, IoError>;
using IoStatus = IoResult<kavrin_model::Ok>;

enum class EntryType { Folder, Link, Regular, Other };

struct Entry {
  std::string name;
  EntryType type;
};

// `name` (one component) inside `at` (a folder descriptor or AT_FDCWD) as a folder; a link there
// is refused (ELOOP or ENOTDIR).
IoResult<Fd> open_folder_at(int at, std::string_view name);

// A path of plain components below `at` ("x/y/z"), opened component by component so that no link
// on the way is followed; `flags` apply to the last component, which is never followed either.
IoResult<Fd> open_beneath(int at, std::string_view relative, int flags);

// A regular file below `at`, opened for reading without blocking (a planted pipe cannot hold the
// caller) and refused with EINVAL when the open descriptor is not a regular file.
IoResult<Fd> open_regular_beneath(int at, std::string_view relative);

// Every entry of the open folder but "." and "..", with its type from the listing or, when the
// listing does not tell, from the entry itself without following a link. The descriptor stays
// the caller's.
IoResult<std::vector<Entry>> list_folder(int folder);

// Removes `name` inside `at`: a folder with everything below it, anything else (a link among
// them) itself. No link is ever followed, so nothing outside the folder can be reached. An absent
// name is no error.
IoStatus remove_tree_at(int at, std::string_view name);

// The whole content of a regular file below `at` when it holds at most `cap` bytes; nothing when
// it cannot be opened, is not a regular file, is larger or cannot be read.
std::optional<std::string> read_small_file(int at, std::string_view relative, std::size_t cap);

// The SHA-256 of everything the descriptor still gives, read in blocks of 65,536 bytes. A set
// `stop` is looked at between blocks and ends the reading with ECANCELED.
IoResult<kavrin_model::Sha256Digest> sha256_of(int fd, const std::atomic<bool>* stop = nullptr);

// Makes the folder and its missing parents (mode 0777 less the umask); one that exists is fine.
IoStatus make_folders(const std::string& path);

// The bytes as lower-case hexadecimal digits, two per byte.
std::string hex(std::span<const std::uint8_t> bytes);

}  // namespace kavrin::platform
