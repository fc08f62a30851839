/*
 * Builds a set of named files under limits on count, file size and total size, from a zip archive
 * or file by file. Names get forward slashes and pass safe_name before a file is kept; refused
 * ones go to a list of names set aside. A name met twice loses its file too, so neither version
 * wins by order. That list has to be sorted whenever collides or set_aside searches it. content_id
 * then fingerprints the files that remain.
 */
#include "kavrin_engine/package/package.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "kavrin_model/ids.hpp"
#include "kavrin_zip/archive.hpp"

namespace kavrin_engine::package {
namespace {

using kavrin_model::Result;

void to_slashes(std::string& name) { std::replace(name.begin(), name.end(), '\\', '/'); }

// The cast matters where char is signed: bytes from 0x80 up would be negative and pass for control
// characters. C2 85 is U+0085 and refused, C2 A0 is U+00A0 and allowed.
bool is_control(std::string_view name, std::size_t i) {
  const auto byte = static_cast<unsigned char>(name[i]);
  if (byte < 0x20 || byte == 0x7f) return true;
  if (byte != 0xc2 || i + 1 == name.size()) return false;
  const auto next = static_cast<unsigned char>(name[i + 1]);
  return next >= 0x80 && next <= 0x9f;  // U+0080 to U+009F in UTF-8
}

// An entry's output when it fits in `room` bytes; nullopt when it is larger (the rest is still
// decoded, unkept, so that a damaged or oversized entry is told from one that is only too big
// for the room left).
Result<std::optional<std::string>, kavrin_zip::ZipError> read_within(
    kavrin_zip::EntryReader& reader, std::uint64_t room) {
  const std::uint64_t expected = reader.entry().uncompressed_size;
  std::optional<std::string> out(std::in_place);
  for (;;) {
    KAVRIN_TRY_ASSIGN(piece, reader.next());
    if (piece.empty()) return out;
    // Checked before the piece is appended, so output beyond the room is not stored. Once dropped,
    // the output stays dropped while the reading goes on.
    if (out && reader.produced() > room) out.reset();
    if (out) kavrin_zip::append_output(*out, piece, expected);
  }
}

}  // namespace

bool safe_name(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] == ':' || is_control(name, i)) return false;
  // Running up to start == size gives a trailing slash its empty last segment: "a/" yields "a",
  // then "" at 2, and is refused. Segments are compared whole, so "..a" passes.
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t stop = std::min(name.find('/', start), name.size());
    const std::string_view segment = name.substr(start, stop - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = stop + 1;
  }
  return true;
}

Package Package::from_zip(std::string_view bytes, const Limits& limits) {
  Package package;
  auto archive = kavrin_zip::Archive::open(bytes);
  if (!archive.ok()) {
    package.incomplete_ = package.damaged_ = true;
    return package;
  }
  std::uint64_t total = 0;  // of every entry read, also those a collision drops
  bool sorted = true;
  for (std::size_t i = 0; i < archive->size(); ++i) {
    if (package.accounted() >= limits.files_per_side) {
      package.limit_reached(Limit::FilesPerSide);
      break;
    }
    // An entry that does not open marks the package damaged, and its name is not set aside; one
    // whose data fails later is set aside instead.
    auto reader = archive->open_entry(i, limits.file_bytes);
    if (!reader.ok()) {
      package.incomplete_ = package.damaged_ = true;
      continue;
    }
    const kavrin_zip::Entry& entry = archive->entry(i);
    if (!entry.raw_name.empty() && (entry.raw_name.back() == '/' || entry.raw_name.back() == '\\'))
      continue;  // a folder
    std::string name = entry.name;
    to_slashes(name);
    // Refused names are appended as they come: one refused twice stands twice.
    if (!safe_name(name) || entry.uncompressed_size > limits.file_bytes) {
      if (safe_name(name)) package.limit_reached(Limit::FileBytes);
      package.set_aside_.push_back(std::move(name));
      sorted = false;
      continue;
    }
    // The room is what earlier entries left, dropped duplicates included. With a side limit of 10
    // and 8 bytes read, a 4-byte entry finds room for 2 and ends the reading.
    auto contents = read_within(*reader, limits.side_bytes - std::min(total, limits.side_bytes));
    if (!contents.ok()) {
      package.set_aside_.push_back(std::move(name));
      sorted = false;
      continue;
    }
    if (!*contents) {
      package.limit_reached(Limit::SideBytes);
      break;
    }
    std::string& data = **contents;
    total += data.size();
    // collides searches the names by bisection, so those appended since the last sort must be in
    // order first.
    if (!sorted) std::sort(package.set_aside_.begin(), package.set_aside_.end());
    sorted = true;
    if (package.collides(name)) continue;
    package.file_total_ += data.size();
    package.files_.emplace(std::move(name), std::move(data));
  }
  if (!sorted) std::sort(package.set_aside_.begin(), package.set_aside_.end());
  return package;
}

bool Package::add(std::string name, std::string bytes, const Limits& limits) {
  to_slashes(name);
  if (accounted() >= limits.files_per_side) {
    limit_reached(Limit::FilesPerSide);
    return false;
  }
  if (!safe_name(name) || bytes.size() > limits.file_bytes) {
    if (safe_name(name)) limit_reached(Limit::FileBytes);
    set_aside(std::move(name));
    return false;
  }
  // Tested before the side limit: a repeated name removes the held file even if the new bytes
  // would not have fitted.
  if (collides(name)) return false;
  // Subtracts instead of adding, so large sizes cannot wrap; the first test keeps the subtraction
  // from going below zero. With a limit of 6 and 4 bytes held, 3 more are refused and 2 are taken.
  if (bytes.size() > limits.side_bytes || file_total_ > limits.side_bytes - bytes.size()) {
    limit_reached(Limit::SideBytes);
    return false;
  }
  file_total_ += bytes.size();
  files_.emplace(std::move(name), std::move(bytes));
  return true;
}

std::string_view limit_name(Limit limit) {
  switch (limit) {
    case Limit::FilesPerSide: return "files_per_side";
    case Limit::FileBytes: return "file_bytes";
    case Limit::SideBytes: return "side_bytes";
  }
  kavrin_model::fatal("limits are three");
}

// One bit per limit, so reaching it again changes nothing. An oversized file leaves its name set
// aside, so that limit does not make the package incomplete.
void Package::limit_reached(Limit limit) {
  limits_ |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(limit));
  if (limit != Limit::FileBytes) incomplete_ = true;
}

std::vector<Limit> Package::limits_reached() const {
  std::vector<Limit> out;
  for (Limit limit : {Limit::FilesPerSide, Limit::FileBytes, Limit::SideBytes}) {
    if (limits_ & (1u << static_cast<unsigned>(limit))) out.push_back(limit);
  }
  return out;
}

// Not a plain query: it removes the held file, gives back its bytes and sets the name aside. A
// third file of that name is then caught by the search below.
bool Package::collides(std::string_view name) {
  if (auto file = files_.find(name); file != files_.end()) {
    file_total_ -= file->second.size();
    files_.erase(file);
    set_aside(std::string(name));
    return true;
  }
  return std::binary_search(set_aside_.begin(), set_aside_.end(), name);
}

// Inserts at the sorted position and skips a name already there.
void Package::set_aside(std::string name) {
  const auto at = std::lower_bound(set_aside_.begin(), set_aside_.end(), name);
  if (at == set_aside_.end() || *at != name) set_aside_.insert(at, std::move(name));
}

// Lists name, NUL, the id of the contents and a line feed per file, then takes the id of that
// listing. safe_name refuses both separators in names, so the listing can be split in one way
// only. Names set aside and the incomplete mark do not count.
kavrin_model::contract::ContentId Package::content_id() const {
  std::string listing;
  for (const auto& [name, bytes] : files_) {
    listing += name;
    listing += '\0';
    listing += kavrin_model::ids::content_id(bytes);
    listing += '\n';
  }
  return kavrin_model::contract::ContentId::from_text(kavrin_model::ids::content_id(listing))
      .value();
}

}  // namespace kavrin_engine::package
