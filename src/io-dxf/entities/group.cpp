/*
 * Sorts a flat run of records into owners with their children. The loop in group walks the records
 * in order and asks group_step where each one goes; the only state between steps is whether a
 * sequence is open. A sequence runs from its opening record to SEQEND and cannot hold another one.
 */
#include "reader.hpp"

namespace kavrin_io_dxf {
namespace {

kavrin_model::Failure<ReadError> misplaced(const Fields& record) {
  return kavrin_model::fail(ReadError{record.head->line, ReadErrorKind::BadStructure});
}

// Whether a record that stands alone opens a sequence: a POLYLINE always, an INSERT when its
// group 66 is 1.
Read<bool> opens_sequence(const Fields& record) {
  const std::string_view type = record.head->value;
  if (type == "POLYLINE") return true;
  if (type != "INSERT") return false;
  const tags::Tag* follows = record.find(66);
  if (follows == nullptr) return false;
  KAVRIN_TRY_ASSIGN(flag, integer(*follows));
  return flag == 1;
}

}  // namespace

Read<Grouping> group_step(const Fields& record, bool& open) {
  const std::string_view type = record.head->value;
  if (type == "VERTEX") {
    if (!open) return misplaced(record);
    return Grouping::Child;
  }
  if (type == "ATTRIB" && open) return Grouping::Child;
  if (type == "SEQEND") {
    if (!open) return misplaced(record);
    open = false;
    return Grouping::Close;
  }
  if (open) return misplaced(record);
  if (type == "ATTRIB") return Grouping::Alone;
  KAVRIN_TRY_ASSIGN(opens, opens_sequence(record));
  // No sequence is open at this point, so this can only start one, never end one.
  open = opens;
  return opens ? Grouping::Owner : Grouping::Alone;
}

Read<std::vector<Raw>> group(std::span<const Fields> records) {
  std::vector<Raw> grouped;
  bool open = false;
  for (const Fields& record : records) {
    KAVRIN_TRY_ASSIGN(step, group_step(record, open));
    // A child is reported only while a sequence is open, so its owner is already the last element
    // and back() is valid.
    if (step == Grouping::Child)
      grouped.back().children.push_back(record);
    else if (step != Grouping::Close)
      grouped.push_back({{}, record});
  }
  // An open sequence means at least one record was read, so back() exists.
  if (open) return misplaced(records.back());
  return grouped;
}

}  // namespace kavrin_io_dxf
