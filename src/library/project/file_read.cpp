/*
 * Turns the bytes of a project file, a ZIP archive, into a project record and up to two
 * deliveries. Bounds on the file's size and declared member count are checked before the archive
 * is opened, and the record's format and version before its fields are parsed. Members under a/
 * and b/ are then added to their sides, with their sizes counted against one shared budget.
 * Finally the content ids of the sides must equal those the record names. Every refusal comes back
 * as a ProjectError: not a project, newer, damaged or over the limits.
 */
#include <limits>

#include "file_layout.hpp"
#include "kavrin_library/project_file.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_zip/archive.hpp"
#include "kavrin_zip/directory.hpp"

namespace kavrin_library::project {

namespace {

using kavrin_model::fail;
using kavrin_model::Result;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// The test is made before the addition, because an unsigned sum would wrap: kMax plus 1 stays kMax
// here instead of becoming 0.
std::uint64_t saturated_add(std::uint64_t x, std::uint64_t y) { return x > kMax - y ? kMax : x + y; }

// Little-endian: the loop starts at the last byte and shifts, so the bytes 0x50 0x4b give 0x4b50.
// Nothing checks the range here; the caller must know that at + size lies within bytes.
std::uint64_t le(std::string_view bytes, std::uint64_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at) + i]);
  }
  return value;
}

// A member whose local header names another entry than its directory entry would be read
// differently by other programs: its name, method and flags (but for bit 3) must agree.
bool local_header_agrees(std::string_view bytes, const kavrin_zip::Entry& entry) {
  const std::uint64_t at = entry.local_header_offset;
  // The first test keeps the unsigned subtraction from wrapping. Thirty bytes are the fixed part
  // of a ZIP local header, so the reads at offsets 6, 8 and 26 stay in range.
  if (at > bytes.size() || bytes.size() - at < 30) return false;
  const std::uint64_t name_size = le(bytes, at + 26, 2);
  if (bytes.size() - at - 30 < name_size) return false;
  constexpr std::uint64_t kDescriptorFlag = 1u << 3;
  // Setting bit 3 on both sides takes it out of the comparison: 0x0808 agrees with 0x0800, while
  // 0x0008 does not.
  return (le(bytes, at + 6, 2) | kDescriptorFlag) == (entry.flags | kDescriptorFlag) &&
         le(bytes, at + 8, 2) == entry.method &&
         bytes.substr(static_cast<std::size_t>(at + 30), static_cast<std::size_t>(name_size)) ==
             entry.raw_name;
}

bool is_directory(const kavrin_zip::Entry& entry) {
  return !entry.raw_name.empty() && (entry.raw_name.back() == '/' || entry.raw_name.back() == '\\');
}

// With backslashes turned into slashes, b\parts\p1.dxf passes the same prefix test as
// b/parts/p1.dxf.
std::string member_name(const kavrin_zip::Entry& entry) {
  std::string name = entry.name;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

// The content of one member, at most `cap` bytes.
Result<std::string, ProjectError> read_member(const kavrin_zip::Archive& archive,
                                              std::string_view bytes, std::size_t index,
                                              std::uint64_t cap) {
  if (!local_header_agrees(bytes, archive.entry(index))) {
    return fail(ProjectError::damaged("the entry's local header disagrees with the directory"));
  }
  auto content = archive.read(index, cap);
  if (!content.ok()) {
    // Content above the cap is a matter of limits, not of damage, so it gets its own error.
    if (content.error() == kavrin_zip::ZipError::OverLimit) return fail(ProjectError::limits());
    return fail(ProjectError::damaged(std::string(kavrin_zip::describe(content.error()))));
  }
  return std::move(content).value();
}

// The checks that come before the record: a project at all, and a version this program reads.
Result<kavrin_model::Ok, ProjectError> check_format(std::string_view text) {
  if (!kavrin_model::valid_utf8(text)) return fail(ProjectError::not_project());
  const auto value = json::parse(text);
  if (!value.ok()) return fail(ProjectError::not_project());
  const json::Object* object = value.value().as_object();
  // Each step passes a null on, so a value that is no object, a missing format and a format that
  // is no string all end in the same refusal.
  const json::Value* format = object ? object->find("format") : nullptr;
  const std::string* name = format ? format->as_string() : nullptr;
  if (!name || *name != kFormat) return fail(ProjectError::not_project());
  const json::Value* version = object->find("format_version");
  const json::Number* number = version ? version->as_number() : nullptr;
  // Zero, -1, 1.5, 1.0 and "1" are all refused: the version must be written as a positive whole
  // number.
  if (!number || number->kind != json::Number::Kind::Unsigned || number->u == 0) {
    return fail(ProjectError::damaged("format version"));
  }
  if (number->u > kFormatVersion) {
    constexpr std::uint64_t kTop = std::numeric_limits<std::uint32_t>::max();
    // Clamped before the narrowing cast, so 9999999999 is reported as 4294967295 and not as its
    // low 32 bits.
    return fail(ProjectError::newer(static_cast<std::uint32_t>(number->u > kTop ? kTop : number->u)));
  }
  return kavrin_model::Ok{};
}

// A side the file holds no member of is still the empty delivery the project may name.
void take_empty_side(std::optional<Package>& side, const Source* source) {
  if (!side && source && source->files.empty() && source->content_id == Package{}.content_id().text()) {
    side.emplace();
  }
}

bool holds(const std::optional<Package>& side, const Source* source) {
  // Both must be present or both absent; the content ids are compared after that.
  if (side.has_value() != (source != nullptr)) return false;
  return !side || side->content_id().text() == source->content_id;
}

}  // namespace

Result<Opened, ProjectError> read(std::string_view bytes, const Limits& limits) {
  if (bytes.size() > layout::kMaxOffset) return fail(ProjectError::limits());
  const auto declared = kavrin_zip::declared_entries(bytes);
  if (!declared) return fail(ProjectError::not_project());
  // Both sides full plus project.json: 3 files per side allow 7 entries, directory entries
  // included. Plain addition would turn a limit of 2^63 into 0 + 1 and refuse nearly everything.
  const std::uint64_t most = saturated_add(saturated_add(limits.files_per_side, limits.files_per_side), 1);
  if (*declared > most) return fail(ProjectError::limits());
  auto opened_archive = kavrin_zip::Archive::open(bytes);
  if (!opened_archive.ok()) return fail(ProjectError::not_project());
  const kavrin_zip::Archive& archive = opened_archive.value();

  // archive.size() stands for "not found"; the loop ends at the first match.
  std::size_t project_at = archive.size();
  for (std::size_t i = 0; i < archive.size() && project_at == archive.size(); ++i) {
    const kavrin_zip::Entry& entry = archive.entry(i);
    if (!is_directory(entry) && member_name(entry) == layout::kProjectMember) project_at = i;
  }
  if (project_at == archive.size()) return fail(ProjectError::not_project());
  KAVRIN_TRY_ASSIGN(text, read_member(archive, bytes, project_at, limits.file_bytes));
  // Must precede the full parse, so that a newer file is reported as newer and not as damaged by
  // fields this parser doesn't know.
  KAVRIN_TRY(check_format(text));
  auto project = json::from_text<Project>(text);
  if (!project.ok()) return fail(ProjectError::damaged(project.error().display()));
  Opened out{std::move(project).value(), std::nullopt, std::nullopt};
  if (out.project.versions.empty() || out.project.current >= out.project.versions.size()) {
    return fail(ProjectError::damaged("no calculation"));
  }

  std::uint64_t total = 0;  // over the members of both sides
  bool any = false;
  for (std::size_t i = 0; i < archive.size(); ++i) {
    const kavrin_zip::Entry& entry = archive.entry(i);
    // Only the chosen project.json is skipped; a second one falls through to the prefix test and
    // is refused as unexpected.
    if (i == project_at || is_directory(entry)) continue;
    const std::string name = member_name(entry);
    const bool side_a = name.starts_with("a/");
    if (!side_a && !name.starts_with("b/")) return fail(ProjectError::damaged("unexpected entry " + name));
    std::optional<Package>& side = side_a ? out.a : out.b;
    if (!side) side.emplace();
    if (side->files().size() >= limits.files_per_side) return fail(ProjectError::limits());
    // The cap never exceeds what is left of side_bytes, so total stays within it and the
    // subtraction cannot wrap.
    const std::uint64_t cap = std::min(limits.file_bytes, limits.side_bytes - total);
    KAVRIN_TRY_ASSIGN(content, read_member(archive, bytes, i, cap));
    total += content.size();
    any = true;
    if (!side->add(name.substr(2), std::move(content), limits)) {
      return fail(ProjectError::damaged("entry " + name));
    }
  }
  // A file with no side members is a record without its deliveries. It is returned with both sides
  // unset, and the ids it names are not compared.
  if (!any) return out;
  const Source* a = out.project.a ? &*out.project.a : nullptr;
  // Has to run before holds, which would otherwise refuse an empty delivery for being absent.
  take_empty_side(out.a, a);
  take_empty_side(out.b, &out.project.b);
  if (!holds(out.a, a) || !holds(out.b, &out.project.b)) {
    return fail(ProjectError::damaged("the deliveries inside are not the ones the project names"));
  }
  return out;
}

}  // namespace kavrin_library::project
