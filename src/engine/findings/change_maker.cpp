/*
 * Builds Change records and gives each a stable identifier derived from the match id, the change
 * code and a text of its source references. make and make_sharing clean and store the references,
 * then made reuses whatever it can from the previous change before filling in the record. That
 * memory of the last code, references, entities and identifier is written by const methods, so one
 * maker must not be used by two threads at once. It saves work only: the identifier is the same as
 * if it were computed afresh. Numbers that are not finite are taken out before a change is
 * returned.
 */
#include "kavrin_engine/findings/change_maker.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "finite.hpp"
#include "kavrin_engine/findings/code.hpp"
#include "kavrin_model/ids.hpp"
#include "registered.hpp"

namespace kavrin_engine {

namespace {

using kavrin_model::contract::Scalar;
using kavrin_model::contract::Side;
using kavrin_model::contract::SourceRefs;

// A box coordinate as the identifier writes it: the shortest digits that read back, at least one
// after the point (12.5, 3.0), in exponent form (1e-5, 2.5e16) when the magnitude is below 1e-4
// or at least 1e16; zero as 0.0 or -0.0.
void append_coordinate(std::string& out, double v) {
  // Tested before the sign, so a NaN is written the same way whatever its sign bit.
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  // signbit also sees the sign of -0.0, which a comparison with zero would miss.
  if (std::signbit(v)) out += '-';
  v = std::fabs(v);
  if (std::isinf(v)) {
    out += "inf";
    return;
  }
  if (v == 0) {
    out += "0.0";
    return;
  }
  // Scientific form without a precision gives the shortest digits that read back. 12.5 comes as
  // 1.25e+01, from which the code takes the digits "125" and the exponent 1.
  char buffer[40];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
  if (ec != std::errc()) kavrin_model::fatal("float formatting failed");
  std::string digits;
  const char* p = buffer;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;  // p stands at 'e', followed by a sign and digits
  // Starts two past 'e' to step over the sign, which to_chars writes for positive exponents too.
  for (const char* q = p + 2; q < end; ++q) exponent = exponent * 10 + (*q - '0');
  if (p[1] == '-') exponent = -exponent;
  const int n = static_cast<int>(digits.size());
  // Exponent form: the digits "25" with exponent 16 give "2.5e16", and a single digit gets no
  // point, as in "1e-5".
  if (exponent < -4 || exponent >= 16) {
    out += digits[0];
    if (n > 1) out.append(".").append(digits, 1);
    out += 'e';
    out += std::to_string(exponent);
  } else if (exponent < 0) {
    // Below one: 0.00125 has the digits "125" and exponent -3, so two zeros go between the point
    // and the digits.
    out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  } else if (n <= exponent + 1) {
    // A whole number: 300 has the digit "3" and exponent 2, so two zeros fill it up and ".0"
    // follows.
    out.append(digits).append(static_cast<std::size_t>(exponent + 1 - n), '0').append(".0");
  } else {
    // The point falls inside the digits: for 12.5, exponent 1 puts two digits before it and "5"
    // after it.
    out.append(digits, 0, static_cast<std::size_t>(exponent + 1))
        .append(".")
        .append(digits, static_cast<std::size_t>(exponent + 1));
  }
}

void append_side(std::string& out, Side side) { out += side == Side::A ? "A:" : "B:"; }

// A number that is not finite becomes Unknown, not Empty, so it stays distinct from a value that
// is absent.
void keep_finite(kavrin_model::contract::CompactValue& value) {
  const double* number = value.number();
  if (number && !std::isfinite(*number)) value = Value{Value::Unknown{}};
}

// Drops the box as a whole instead of mending single coordinates.
void keep_finite(kavrin_model::contract::OptionalBox& box) {
  if (box && !findings::finite(*box)) box.reset();
}

}  // namespace

Value known(double number) { return Value{Value::Known{Scalar{number}}}; }
Value known(std::string_view text) { return Value{Value::Known{Scalar{std::string(text)}}}; }
Value empty_value() { return Value{Value::Empty{}}; }

// Writes the references in order, joined by '|', each led by its side. This text feeds the
// identifiers, so any change to its form changes them. `entities` runs alongside the DXF and STEP
// references only. On side A, a reference with handle "1F" and one in p.dxf without a handle, with
// entities {4, 9}, give "A:1F|A:p.dxf:9".
std::string reference_text(std::span<const SourceRef> refs,
                           std::span<const std::uint64_t> entities) {
  std::string out;
  std::size_t entity = 0;  // the next index of `entities`
  for (std::size_t i = 0; i < refs.size(); ++i) {
    if (i > 0) out += '|';
    std::visit(
        [&](const auto& ref) {
          using T = std::decay_t<decltype(ref)>;
          append_side(out, ref.side);
          if constexpr (std::is_same_v<T, SourceRef::File>) {
            out += ref.file;
          } else if constexpr (std::is_same_v<T, SourceRef::DxfEntity>) {
            const bool indexed = entity < entities.size();
            const std::uint64_t index = indexed ? entities[entity] : 0;
            // Advances even when a handle makes the index unnecessary, or later references would
            // pick up the wrong one.
            ++entity;
            if (ref.handle) {
              out += *ref.handle;
            } else {
              out += ref.file;
              if (indexed) out.append(":").append(std::to_string(index));
            }
          } else if constexpr (std::is_same_v<T, SourceRef::TableCell>) {
            out += ref.cell.text();
          } else if constexpr (std::is_same_v<T, SourceRef::PdfRegion>) {
            out.append(ref.file).append(":").append(std::to_string(ref.page)).append(":[");
            for (std::size_t k = 0; k < ref.box.size(); ++k) {
              if (k > 0) out += ", ";
              append_coordinate(out, ref.box[k]);
            }
            out += ']';
          } else {
            // NO_REFERENCE_INDEX leaves the index out but still uses up its place. With an index
            // the text looks like "B:p.step:a/b#3:Some(7)", without index and face like
            // "B:p.step:a/b:None".
            const bool indexed = entity < entities.size() && entities[entity] != NO_REFERENCE_INDEX;
            const std::uint64_t index = indexed ? entities[entity] : 0;
            ++entity;
            out.append(ref.file).append(":");
            for (std::size_t k = 0; k < ref.component_path.size(); ++k) {
              if (k > 0) out += '/';
              out += ref.component_path[k];
            }
            if (indexed) out.append("#").append(std::to_string(index));
            out += ':';
            out += ref.face ? "Some(" + std::to_string(*ref.face) + ")" : "None";
          }
        },
        refs[i].variant);
  }
  return out;
}

Change ChangeMaker::make(std::string_view code_text, Value before, Value after,
                         std::vector<SourceRef> refs, std::optional<Box> bbox_a,
                         std::optional<Box> bbox_b, std::string_view confidence, Severity severity,
                         std::span<const std::uint64_t> entities) const {
  // Cleaned before the comparison, since last_refs_ holds a cleaned list and a raw one could never
  // match it on values that are not finite.
  findings::keep_finite(refs);
  const bool same_refs = last_refs_ == refs;
  if (!same_refs) hold(SourceRefs(std::move(refs)));
  return made(code_text, std::move(before), std::move(after), same_refs, bbox_a, bbox_b,
              confidence, severity, entities);
}

Change ChangeMaker::make_sharing(std::string_view code_text, Value before, Value after,
                                 SourceRefs refs, std::optional<Box> bbox_a,
                                 std::optional<Box> bbox_b, std::string_view confidence,
                                 Severity severity, std::span<const std::uint64_t> entities) const {
  const bool same_refs = last_refs_ == refs;  // at once for copies of one list, made finite then
  if (!same_refs) {
    findings::keep_finite(refs);
    hold(std::move(refs));
  }
  return made(code_text, std::move(before), std::move(after), same_refs, bbox_a, bbox_b,
              confidence, severity, entities);
}

// Stores the list together with whether its text depends on the entities: true if it has a DXF
// reference without a handle or a STEP face. The two must change together, as made trusts the flag
// when it skips work.
void ChangeMaker::hold(SourceRefs refs) const {
  last_refs_ = std::move(refs);
  refs_indexed_ = std::any_of(last_refs_.begin(), last_refs_.end(), [](const SourceRef& ref) {
    const auto* entity = std::get_if<SourceRef::DxfEntity>(&ref.variant);
    return entity ? !entity->handle : std::holds_alternative<SourceRef::StepFace>(ref.variant);
  });
}

// Expects last_refs_ to hold this change's references already; same_refs tells whether they were
// there before the call.
Change ChangeMaker::made(std::string_view code_text, Value before, Value after, bool same_refs,
                         std::optional<Box> bbox_a, std::optional<Box> bbox_b,
                         std::string_view confidence, Severity severity,
                         std::span<const std::uint64_t> entities) const {
  // On the first call last_id_ is empty, which forces the code, the unit and the identifier to be
  // worked out.
  const bool same_code = last_id_ && code_text == last_code_.text();
  if (!same_code) {
    last_code_ = code(code_text);
    last_unit_ = findings::registered_unit(code_text);
  }
  // The identifier's text comes from the references and entities alone: when they are those of
  // the last change, so is the text; the entities count only for references that they index.
  const bool same_text =
      same_refs && (!refs_indexed_ || std::equal(entities.begin(), entities.end(),
                                                 last_entities_.begin(), last_entities_.end()));
  // Rebuilds the text if anything it could depend on has changed, but derives a new identifier
  // only if the code or the text really differs. The values take no part: two changes with equal
  // code and references get the same identifier even if their numbers differ.
  if (!same_code || !same_text) {
    std::string references = reference_text(last_refs_.get(), entities);
    if (!same_code || references != last_references_) {
      auto id = kavrin_model::contract::ChangeId::from_text(
          kavrin_model::ids::stable_id("f", {match_id_, code_text, references}));
      if (!id) kavrin_model::fatal("stable ids are well-formed");
      last_id_ = std::move(id).value();
      last_references_ = std::move(references);
    }
    // If this block is skipped, the stored entities may be out of date, but only while the
    // references do not use them; other references lead back here.
    last_entities_.assign(entities.begin(), entities.end());
  }
  if (confidence != last_confidence_.text()) last_confidence_ = code(confidence);

  Change change;
  change.id = *last_id_;
  change.kind = last_code_;
  change.before_value = std::move(before);
  change.after_value = std::move(after);
  keep_finite(change.before_value);
  keep_finite(change.after_value);
  change.unit = last_unit_;
  // Taken from the held list, not the caller's, so that successive changes on equal references can
  // share one list.
  change.source_refs = last_refs_;
  change.bbox_a = bbox_a;
  change.bbox_b = bbox_b;
  keep_finite(change.bbox_a);
  keep_finite(change.bbox_b);
  change.confidence_reason = last_confidence_;
  change.severity = severity;
  return change;
}

}  // namespace kavrin_engine
