#include "kavrin_io_dwg/read.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "integrity/checked.hpp"
#include "kavrin_io_dwg/answer.hpp"
#include "kavrin_io_dwg/release.hpp"
#include "kavrin_io_dxf/read.hpp"

namespace kavrin_io_dwg {
namespace {

using kavrin_model::fail;
using kavrin_model::Ok;
using Kind = DwgError::Kind;
template <class T>
using Checked = kavrin_model::Result<T, DwgError>;

// Code-0 records that frame the drawing rather than draw in it.
constexpr std::array<std::string_view, 11> kStructural = {"EOF",    "TABLE",  "LAYER",  "BLOCK",
                                                          "VERTEX", "SEQEND", "ENDSEC", "ENDTAB",
                                                          "ENDBLK", "ATTRIB", "SECTION"};

// The answer names this file, and its status says that the drawing was read.
kavrin_model::Status<DwgError> check_status(const Answer& answer, std::string_view magic) {
  if (answer.format != "kavrin.dwg/1" || answer.magic != magic)
    return fail(DwgError::of(Kind::MalformedAnswer));
  if (answer.status == "error") {
    if (answer.error == "damaged") return fail(DwgError::of(Kind::Unreadable));
    if (answer.error == "unsupported_version")
      return fail(DwgError::unsupported_release(std::string(magic)));
    return fail(DwgError::of(Kind::MalformedAnswer));
  }
  if (answer.status != "ok" || answer.error) return fail(DwgError::of(Kind::MalformedAnswer));
  if (answer.version != magic) return fail(DwgError::of(Kind::Unreadable));
  return Ok{};
}

// The entity records of the groups, counted by type name, are exactly "kinds", and their number
// is "entities". Counts of records cannot wrap: they are bounded by the number of groups, and the
// answer's own counts are compared, never added.
kavrin_model::Status<DwgError> check_census(const Answer& answer, const Groups& groups) {
  std::map<std::string_view, std::uint64_t> census;
  std::uint64_t records = 0;
  for (const auto& [code, text] : groups) {
    if (code != 0 || std::find(kStructural.begin(), kStructural.end(), text) != kStructural.end())
      continue;
    ++census[text];
    ++records;
  }
  const auto same = [](const auto& a, const auto& b) {
    return a.first == b.first && a.second == b.second;
  };
  if (!std::equal(census.begin(), census.end(), answer.kinds.begin(), answer.kinds.end(), same) ||
      answer.entities != records)
    return fail(DwgError::of(Kind::MalformedAnswer));
  return Ok{};
}

// "remarks" less the counts of the harmless notes; the notes together may not count more.
Checked<std::uint64_t> remark_count(const Answer& answer) {
  for (const Note& note : answer.notes)
    if (note.type == "Error") return fail(DwgError::of(Kind::Unreadable));
  std::uint64_t noted = 0;
  std::uint64_t harmless = 0;  // a part of `noted`, so it cannot wrap either
  for (const Note& note : answer.notes) {
    const std::optional<std::uint64_t> sum = integrity::checked_add(noted, note.count);
    if (!sum || *sum > answer.remarks) return fail(DwgError::of(Kind::MalformedAnswer));
    noted = *sum;
    if (note.leaves_content_alone()) harmless += note.count;
  }
  return answer.remarks - harmless;
}

// Believes the answer only as far as it agrees with the file and with itself.
Checked<DwgReading> interpret(std::string_view answer_text, std::string_view bytes) {
  KAVRIN_TRY_ASSIGN(magic, version(bytes));
  auto answer = Answer::from_json(answer_text);
  if (!answer.ok()) return fail(DwgError::of(Kind::MalformedAnswer));
  KAVRIN_TRY(check_status(*answer, magic));
  if (!answer->groups) return fail(DwgError::of(Kind::MalformedAnswer));
  KAVRIN_TRY(check_census(*answer, *answer->groups));
  KAVRIN_TRY_ASSIGN(remarks, remark_count(*answer));
  const Integrity integrity = integrity::check(bytes);
  if (integrity == Integrity::Damaged) return fail(DwgError::of(Kind::Unreadable));
  auto drawing = kavrin_io_dxf::read_groups(*answer->groups);
  if (!drawing.ok()) return fail(DwgError::bad_groups(drawing.error()));
  if (drawing->version != magic) return fail(DwgError::of(Kind::MalformedAnswer));
  return DwgReading{std::move(drawing).value(), integrity, remarks};
}

}  // namespace

Checked<DwgReading> read(Reader& reader, std::string_view bytes) {
  KAVRIN_TRY(version(bytes));
  if (integrity::check(bytes) == Integrity::Damaged) return fail(DwgError::of(Kind::Unreadable));
  const std::optional<std::string> answer = reader.read(bytes);
  if (!answer) return fail(DwgError::of(Kind::NoAnswer));
  return interpret(*answer, bytes);
}

}  // namespace kavrin_io_dwg
