#pragma once
// A delivery as the engine receives it: its files under safe relative names, the names it set
// aside, and a mark that it does not hold the whole delivery.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/contract/identifiers.hpp"

namespace kavrin_engine::package {

// The bounds every filling operation obeys; the defaults are those the command line passes.
struct Limits {
  std::uint64_t files_per_side = 5000;                 // names in files plus names set aside
  std::uint64_t file_bytes = std::uint64_t{64} << 20;  // a file of exactly this size is taken
  std::uint64_t side_bytes = std::uint64_t{4} << 30;   // a total of exactly this size is taken
};

// The limits by name, as the finding "file.limit_exceeded" gives them.
enum class Limit : std::uint8_t { FilesPerSide, FileBytes, SideBytes };
std::string_view limit_name(Limit limit);

// The name rule: a name is unsafe when it is empty, begins with "/", has an empty, "." or ".."
// segment, contains ":" or a control character (U+0000 to U+001F, U+007F to U+009F). Nothing is
// normalised; backslashes are the caller's to turn into "/".
bool safe_name(std::string_view name);

class Package {
 public:
  // The files of a ZIP archive held in memory. Never fails: an archive that does not open gives
  // an empty incomplete package; entries that cannot be opened, or a limit reached, mark the
  // package incomplete; unsafe names, entries that are too large or fail to read are set aside.
  static Package from_zip(std::string_view archive, const Limits& limits);

  // Takes one file (backslashes in the name become "/"). True when it went into files; false
  // when it was set aside, collided with a name already accounted for, or a limit stopped it.
  bool add(std::string name, std::string bytes, const Limits& limits);

  // True when the name is already in files or set aside; it then stands in set_aside (once) and
  // any file of that name leaves files.
  bool collides(std::string_view name);

  // Records a name in set_aside at its sorted place, unless it is there already.
  void set_aside(std::string name);

  // A limit kept files out: files_per_side and side_bytes stop the filling and mark the
  // package incomplete; file_bytes set a file aside.
  void limit_reached(Limit limit);

  // A file of the delivery could not be taken or read: the package is incomplete and damaged.
  void mark_damaged() { incomplete_ = damaged_ = true; }

  // The fingerprint of the files: over each name, in order, with the content id of its bytes.
  // set_aside and incomplete do not enter it.
  kavrin_model::contract::ContentId content_id() const;

  // Ordered by the names' bytes.
  const std::map<std::string, std::string, std::less<>>& files() const { return files_; }
  // Sorted by bytes. A name can stand here and in files when a later entry of that name was
  // refused for its size or its data.
  const std::vector<std::string>& set_aside() const { return set_aside_; }
  bool incomplete() const { return incomplete_; }
  // The limits that kept files out, in the order of Limit; a package that is incomplete with
  // none of files_per_side and side_bytes here was damaged.
  std::vector<Limit> limits_reached() const;
  // Incomplete for a reason other than a limit: the archive or one of its entries did not open.
  bool damaged() const { return damaged_; }

  friend bool operator==(const Package&, const Package&) = default;

 private:
  std::uint64_t accounted() const { return files_.size() + set_aside_.size(); }

  std::map<std::string, std::string, std::less<>> files_;
  std::vector<std::string> set_aside_;
  bool incomplete_ = false;
  bool damaged_ = false;
  std::uint8_t limits_ = 0;  // bit i: Limit i was reached
  std::uint64_t file_total_ = 0;  // summed sizes of files_
};

}  // namespace kavrin_engine::package
