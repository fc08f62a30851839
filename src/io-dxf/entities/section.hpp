#pragma once
// The records of an entity section as its groups come: grouped into sequences and emitted as
// soon as each owner and its children are complete, so that the section's groups are never all
// held at once.

#include <optional>
#include <string>
#include <vector>

#include "../tags/arena.hpp"
#include "reader.hpp"

namespace kavrin_io_dxf {

class EntitySection {
 public:
  explicit EntitySection(Reader& reader) : reader_(reader) {}
  EntitySection(const EntitySection&) = delete;
  EntitySection& operator=(const EntitySection&) = delete;

  // Where the values of the groups given are kept until their record has been emitted.
  tags::Arena& arena() { return arena_; }

  // The section's next group; its value is stable or in arena(). Nothing more is looked at
  // after a grouping fault.
  void add(const tags::Tag& tag);
  bool failed() const { return grouping_fault_.has_value(); }

  // The place the next group is read into, where it stays without a copy; then either
  // add_read() takes it as add() would, or drop_read() forgets it. Nothing else comes between.
  tags::Tag& next_slot() { return pending_.emplace_back(); }
  [[gnu::always_inline]] void add_read() {
    if (started_ && !grouping_fault_ && pending_.back().code != 0) {
      index_.add(pending_.back().code, pending_.size() - starts_.back() - 2);
      return;
    }
    const tags::Tag tag = pending_.back();
    pending_.pop_back();
    add(tag);
  }
  void drop_read() { pending_.pop_back(); }

  // After the section's last group: its first grouping fault wherever it stands, or else the
  // first emission fault.
  kavrin_model::Status<ReadError> finish();

 private:
  // Groups the record collected last; answers whether the records pending were emitted.
  bool close_record();
  void emit_pending(bool alone);

  Reader& reader_;
  const Context top_{};
  tags::Arena arena_;
  std::vector<tags::Tag> pending_;   // the records of the group being built
  std::vector<std::size_t> starts_;  // where each of them starts
  FieldIndex index_;                 // of the record collected last
  Raw raw_;
  std::string head_value_;
  std::optional<ReadError> grouping_fault_, emission_fault_;
  std::uint32_t last_line_ = 0;
  bool started_ = false;
  bool open_ = false;
};

}  // namespace kavrin_io_dxf
