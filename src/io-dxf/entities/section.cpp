/*
 * Collects groups into records and emits each sequence once its end is known. A group of code 0
 * closes the record before it: close_record has group_step classify that record, and emit_pending
 * hands owner and children to the reader and empties the buffers. A grouping fault ends
 * collection, while an emission fault is only kept, so that finish can report a later grouping
 * fault instead. finish must follow the last group, because no further head closes the last
 * record.
 */
#include "section.hpp"

namespace kavrin_io_dxf {

void EntitySection::add(const tags::Tag& tag) {
  if (grouping_fault_) return;
  if (!started_) {
    started_ = true;
    if (tag.code != 0) {
      grouping_fault_ = ReadError{tag.line, ReadErrorKind::BadStructure};
      return;
    }
  }
  if (tag.code != 0) {
    // Positions count from the group after the head: with the head at 4 and 6 tags pending, this
    // group gets position 1.
    index_.add(tag.code, pending_.size() - starts_.back() - 1);
    pending_.push_back(tag);
    return;
  }
  tags::Tag head = tag;
  if (!starts_.empty() && close_record() && !arena_.empty()) {
    // The new record's head survives the reuse of the storage of those emitted.
    head_value_ = head.value;
    arena_.clear();
    head.value = arena_.store(head_value_);
  }
  if (grouping_fault_) return;
  starts_.push_back(pending_.size());
  pending_.push_back(head);
  index_.clear();
}

bool EntitySection::close_record() {
  const std::size_t start = starts_.back();
  const Fields record{&pending_[start], std::span(pending_).subspan(start + 1), &index_};
  last_line_ = record.head->line;
  auto step = group_step(record, open_);
  if (!step.ok()) {
    grouping_fault_ = std::move(step).error();
    return false;
  }
  if (*step == Grouping::Close) {
    starts_.pop_back();
    pending_.resize(start);
  }
  // An owner or a child stays pending, as more children may follow.
  if (*step != Grouping::Alone && *step != Grouping::Close) return false;
  emit_pending(*step == Grouping::Alone);
  return true;
}

void EntitySection::emit_pending(bool alone) {
  const auto record = [&](std::size_t k) {
    const std::size_t end = k + 1 < starts_.size() ? starts_[k + 1] : pending_.size();
    return Fields{&pending_[starts_[k]],
                  std::span(pending_).subspan(starts_[k] + 1, end - starts_[k] - 1)};
  };
  raw_.fields = record(0);
  // A record alone is the one indexed.
  if (alone) raw_.fields.index = &index_;
  raw_.children.clear();
  for (std::size_t k = 1; k < starts_.size(); ++k) raw_.children.push_back(record(k));
  // After a first emission fault records are still grouped and cleared, but no longer emitted.
  if (!emission_fault_) {
    if (auto emitted = reader_.emit({&raw_, 1}, top_); !emitted.ok())
      emission_fault_ = std::move(emitted).error();
  }
  pending_.clear();
  starts_.clear();
}

kavrin_model::Status<ReadError> EntitySection::finish() {
  if (!started_) return kavrin_model::Ok{};
  if (!grouping_fault_) close_record();
  if (grouping_fault_) return kavrin_model::fail(*grouping_fault_);
  if (open_) return kavrin_model::fail(ReadError{last_line_, ReadErrorKind::BadStructure});
  if (emission_fault_) return kavrin_model::fail(*emission_fault_);
  return kavrin_model::Ok{};
}

}  // namespace kavrin_io_dxf
