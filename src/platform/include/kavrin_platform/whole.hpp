#pragma once
// Files written whole: the bytes go to a temporary beside the target, created with
// O_EXCL|O_NOFOLLOW (a planted file or link under that name is never written through), synced,
// and only then given the target's name, so a reader sees the old content or the new, never a
// part of it.

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "kavrin_platform/files.hpp"

namespace kavrin::platform {

// The temporary's name for a target's file name: ".<name>.partial-<pid>", bytes of the name that
// are not UTF-8 replaced by U+FFFD; the further ones add "-2", "-3", ...
std::string temporary_name(std::string_view name, int further = 0);

// Bytes made piece by piece: the function hands each piece, in order, to the sink it is given.
using Sink = std::function<void(std::string_view)>;
using Pieces = std::function<void(const Sink&)>;

// A written, synced temporary in a folder; removed when dropped unless it was placed.
class Temporary {
 public:
  // `further_names`: a temporary name that is taken (a left-over of an earlier process with our
  // pid, or a second write of the same target) is left alone and the next further name is
  // tried; otherwise it fails the write with EEXIST. `exact_mode` sets the mode whatever the
  // umask says.
  static IoResult<Temporary> write(int folder, std::string_view target, std::string_view bytes, mode_t mode,
                                   bool exact_mode, bool further_names);
  // The same for bytes made in pieces (after a failed write the further pieces are not written).
  static IoResult<Temporary> write(int folder, std::string_view target, const Pieces& bytes,
                                   mode_t mode, bool exact_mode, bool further_names);
  Temporary(Temporary&& other) noexcept;
  Temporary& operator=(Temporary&&) = delete;
  ~Temporary();

  const std::string& name() const { return name_; }
  // Its name is gone (renamed): nothing is left to remove.
  void placed() { folder_ = -1; }

 private:
  Temporary(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  int folder_;
  std::string name_;
};

struct WholeWrite {
  bool replace = true;  // else an existing target is an error (EEXIST) and stays as it was
  mode_t mode = 0600;
  bool exact_mode = true;  // false: the mode less the umask
  bool further_names = false;
  bool sync_folder = false;  // after the rename, so the new name survives a power loss
};

// Writes `bytes` as the file at `path` (its folder must exist). A path without a final name or
// with a NUL inside fails with EINVAL "invalid input parameter".
IoStatus write_whole(const std::string& path, std::string_view bytes, const WholeWrite& how);
IoStatus write_whole(const std::string& path, const Pieces& bytes, const WholeWrite& how);

// Writes every byte, repeating interrupted writes; a write that takes nothing fails with
// "failed to write whole buffer".
IoStatus write_all(int fd, std::string_view bytes);

// Syncs an open file or folder, repeating when a signal interrupts.
IoStatus sync(int fd);

// A path's folder ("." when it names none) and its final component.
std::pair<std::string, std::string> split_path(const std::string& path);

}  // namespace kavrin::platform
