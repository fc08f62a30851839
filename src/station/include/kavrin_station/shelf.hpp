#pragma once
// The kept files of the page: one folder per kind ("projects", "libraries", "templates") under
// the shelf's root, each file named by a lower-case identifier with ".bin" or ".json".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_station/files.hpp"

namespace kavrin_station {

// 40 bytes ending ".bin" or 41 ending ".json", the first 36 an identifier in the 8-4-4-4-12
// form of digits and lower-case a to f.
bool is_kept_name(std::string_view name);

class Shelf {
 public:
  explicit Shelf(std::string root) : root_(std::move(root)) {}

  const std::string& root() const { return root_; }
  // The kind's folder; "no such shelf" for any other kind.
  IoResult<std::string> folder(std::string_view kind) const;
  // The valid kept names of the kind in byte order; none when its folder is absent.
  IoResult<std::vector<std::string>> names(std::string_view kind) const;
  // The whole file, or nothing when it is absent.
  IoResult<std::optional<std::string>> read(std::string_view kind, std::string_view name) const;
  IoStatus write(std::string_view kind, std::string_view name, std::string_view bytes) const;
  // An absent file counts as removed.
  IoStatus remove(std::string_view kind, std::string_view name) const;
  // Removes the root with everything in it; an absent root counts as cleared.
  IoStatus clear() const;

 private:
  std::string root_;
};

// The file's path: "not a name of a kept file" or "no such shelf" first; touches no disk.
IoResult<std::string> check_kept_name(const Shelf& shelf, std::string_view kind, std::string_view name);

}  // namespace kavrin_station
