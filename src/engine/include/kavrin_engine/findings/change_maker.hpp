#pragma once
// The one maker of a match's changes: the registry decides the unit, and the identifier is a
// stable id over the match, the code and the places the change points to.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/contract/change_list.hpp"
#include "kavrin_model/contract/findings.hpp"

namespace kavrin_engine {

using kavrin_model::contract::Box;
using kavrin_model::contract::Change;
using kavrin_model::contract::ChangeList;
using kavrin_model::contract::Severity;
using kavrin_model::contract::SourceRef;
using kavrin_model::contract::Value;

// A known number or text, and no value at all.
Value known(double number);
Value known(std::string_view text);
Value empty_value();

constexpr std::uint64_t NO_REFERENCE_INDEX = UINT64_MAX;

// Makes every change of one match; borrows the match's identifier text ("m_" and 26 letters).
class ChangeMaker {
 public:
  explicit ChangeMaker(std::string_view match_id) : match_id_(match_id) {}
  explicit ChangeMaker(std::string&&) = delete;  // would borrow a text about to go

  // A change of `code` (a registry literal) with confidence `confidence` (a registry literal).
  // The unit is the registry's, none when it names none. A known number that is not finite is
  // kept as unknown and a box that is not finite is left out, so that the result document stays
  // readable.
  //
  // `entities` holds the drawing's entity index of each dxf_entity reference of `refs`, in the
  // order those references stand (entity_refs can collect them). An entity without a handle is
  // then told apart by its index in the identifier; without an index it counts as its file.
  // Step_face references take their places in `entities` as well: there the occurrence index
  // tells apart components of one path, and NO_REFERENCE_INDEX marks a path that is unique.
  Change make(std::string_view code, Value before, Value after, std::vector<SourceRef> refs,
              std::optional<Box> bbox_a, std::optional<Box> bbox_b, std::string_view confidence,
              Severity severity, std::span<const std::uint64_t> entities = {}) const;
  // The same with references that findings may share already: a change given the list the last
  // one was given takes its identifier without the identifier's text being made again.
  Change make_sharing(std::string_view code, Value before, Value after,
                      kavrin_model::contract::SourceRefs refs, std::optional<Box> bbox_a,
                      std::optional<Box> bbox_b, std::string_view confidence, Severity severity,
                      std::span<const std::uint64_t> entities = {}) const;

  std::string_view match_id() const { return match_id_; }

 private:
  // Holds `refs` as the last references, noting whether entity indices tell their parts apart.
  void hold(kavrin_model::contract::SourceRefs refs) const;
  Change made(std::string_view code, Value before, Value after, bool same_refs,
              std::optional<Box> bbox_a, std::optional<Box> bbox_b, std::string_view confidence,
              Severity severity, std::span<const std::uint64_t> entities) const;

  std::string_view match_id_;
  // The last identifier made, with the code, reference text and entities it was made from: the
  // copies of one block inserted many times point to the same entities and so share their
  // identifier. The code's unit, the confidence code and the references are kept with it, as a
  // run of changes repeats them; equal references share one list.
  mutable kavrin_model::contract::Code last_code_, last_confidence_;
  mutable kavrin_model::contract::SourceRefs last_refs_;
  mutable kavrin_model::contract::Unit last_unit_ = kavrin_model::contract::Unit::None;
  mutable std::string last_references_;
  mutable std::vector<std::uint64_t> last_entities_;
  mutable bool refs_indexed_ = false;  // a part of the references' text is an entity's index
  mutable std::optional<kavrin_model::contract::ChangeId> last_id_;
};

// The text a list of references contributes to a change identifier: one part per reference,
// joined by "|"; `entities` as for ChangeMaker::make.
std::string reference_text(std::span<const SourceRef> refs,
                           std::span<const std::uint64_t> entities = {});

}  // namespace kavrin_engine
