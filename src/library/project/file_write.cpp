/*
 * Turns a project, and optionally the deliveries it was made from, into the bytes of a ZIP archive
 * held in one string. The project's JSON is the first member, and the files of each delivery
 * follow under a/ and b/. No archive byte is produced until the JSON has been read back and
 * compared and the limits have been checked. The member loop then grows two buffers in step, the
 * archive with local headers and data and the directory with the matching central records; the
 * directory and the end record are appended last.
 */
#include <utility>
#include <vector>

#include "file_layout.hpp"
#include "kavrin_library/project_file.hpp"
#include "kavrin_zip/crc32.hpp"
#include "kavrin_zip/deflate.hpp"

namespace kavrin_library::project {

namespace {

using kavrin_model::fail;

// Low byte first: 0x1234 is appended as 0x34, 0x12. Higher bits are dropped without notice, so the
// caller must check the range first.
void put16(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 2; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put32(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
// Overwrites four bytes already in the string and does not grow it, so at + 4 must not exceed its
// size.
void patch32(std::string& out, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Version 20, UTF-8 names, deflate, 1980-01-01 00:00.
void put_common(std::string& out) {
  put16(out, 20);
  put16(out, layout::kUtf8Flag);
  put16(out, layout::kDeflate);
  put16(out, 0);
  put16(out, layout::kDosDate1980);
}

// content is only a view: the JSON text and the packages must outlive the list of members and stay
// unchanged.
struct Member {
  std::string name;
  std::string_view content;
};

// What reading will refuse under the same limits.
bool within_limits(const std::vector<Member>& members, const Deliveries* deliveries,
                   const Limits& limits) {
  if (members.size() > layout::kMaxMembers) return false;
  for (const Member& m : members) {
    if (m.content.size() > limits.file_bytes) return false;
  }
  if (!deliveries) return true;
  std::uint64_t total = 0;
  for (const Package* side : {deliveries->a, &deliveries->b}) {
    if (!side) continue;
    if (side->files().size() > limits.files_per_side) return false;
    for (const auto& [name, bytes] : side->files()) {
      total += bytes.size();
      if (total > limits.side_bytes) return false;
    }
  }
  return true;
}

}  // namespace

kavrin_model::Result<std::string, ProjectError> write(const Project& project,
                                                      const Deliveries* deliveries,
                                                      const Limits& limits) {
  std::string text = json::to_text(project);
  // The JSON writer puts null for a number that is not finite; such a file would not read.
  const auto again = json::from_text<Project>(text);
  // Comparing as well as parsing also catches text that reads back but gives a different project.
  if (!again.ok() || !(again.value() == project)) {
    return fail(ProjectError::unwritable("a number that is not finite"));
  }
  std::vector<Member> members;
  members.push_back({std::string(layout::kProjectMember), text});
  if (deliveries) {
    const std::pair<const char*, const Package*> sides[] = {{"a/", deliveries->a},
                                                            {"b/", &deliveries->b}};
    for (const auto& [prefix, side] : sides) {
      if (!side) continue;
      for (const auto& [name, bytes] : side->files()) members.push_back({prefix + name, bytes});
    }
  }
  if (!within_limits(members, deliveries, limits)) return fail(ProjectError::limits());

  std::string archive;
  std::string directory;
  for (const Member& m : members) {
    const std::uint64_t offset = archive.size();
    // The header has 16 bits for the length of a name, so 65535 bytes is the longest that fits.
    if (offset > layout::kMaxOffset || m.name.size() > 0xffff ||
        m.content.size() > layout::kMaxOffset) {
      return fail(ProjectError::limits());
    }
    put32(archive, layout::kLocalSignature);
    put_common(archive);
    // Both fields are known only after compression. The place is kept as an index because the
    // string may move as it grows.
    const std::size_t sizes_at = archive.size();
    put32(archive, 0);  // CRC-32, compressed size: filled in below
    put32(archive, 0);
    put32(archive, m.content.size());
    put16(archive, m.name.size());
    put16(archive, 0);
    archive += m.name;
    const std::size_t data_at = archive.size();
    kavrin_zip::Deflater deflater;
    deflater.write(m.content, archive);
    // Must come before the size is taken, or the end of the stream would be missing from it.
    deflater.finish(archive);
    const std::uint64_t compressed = archive.size() - data_at;
    if (compressed > layout::kMaxOffset) return fail(ProjectError::limits());
    // ZIP wants the checksum of the uncompressed bytes, not of the deflated ones.
    const std::uint32_t crc = kavrin_zip::crc32(m.content);
    patch32(archive, sizes_at, crc);
    patch32(archive, sizes_at + 4, compressed);

    // Repeats the values of the local header so that both descriptions of the member agree; offset
    // leads back to its local signature.
    put32(directory, layout::kCentralSignature);
    put16(directory, 20);  // made by: version 20, host 0
    put_common(directory);
    put32(directory, crc);
    put32(directory, compressed);
    put32(directory, m.content.size());
    put16(directory, m.name.size());
    for (int i = 0; i < 4; ++i) put16(directory, 0);  // extra, comment, disk, internal
    put32(directory, 0);                              // external attributes
    put32(directory, offset);
    directory += m.name;
  }
  const std::uint64_t directory_at = archive.size();
  // The sum is formed in 64 bits and includes the end record, so the archive as a whole stays
  // within the offset limit, not just its parts.
  if (directory_at > layout::kMaxOffset || directory.size() > layout::kMaxOffset ||
      directory_at + directory.size() + layout::kEndRecordSize > layout::kMaxOffset) {
    return fail(ProjectError::limits());
  }
  archive += directory;
  put32(archive, layout::kEndSignature);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, members.size());
  put16(archive, members.size());
  put32(archive, directory.size());
  put32(archive, directory_at);
  put16(archive, 0);
  return archive;
}

}  // namespace kavrin_library::project
