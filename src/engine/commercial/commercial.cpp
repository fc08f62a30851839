/*
 * Compares two rows of bills of materials, side A and side B, field by field. Differences between
 * readable values go to the list of changes, and values that cannot be compared go to the list of
 * quality diagnostics, both with references to the cells concerned. A separate check reports a
 * part that has a drawing on one side and only a table row on the other.
 */
#include "kavrin_engine/commercial/commercial.hpp"

#include <cmath>

namespace kavrin_engine::commercial {

namespace {

using bom::Field;
using NK = bom::Number::Kind;
using TK = bom::Text::Kind;

// Two numbers that differ by no more than this are the same.
constexpr double same_number = 1e-9;

// Holds references only, so it must not outlive the arguments of compare, which creates it as a
// local. Both sides must have a row and a table before a method is called.
class Comparison {
 public:
  Comparison(const ChangeMaker& maker, const RowSide& a, const RowSide& b,
             ChangeList& commercial, std::vector<Diagnostic>& quality)
      : maker_(maker), a_(a), b_(b), commercial_(commercial), quality_(quality) {}

  // The order of the tests decides the outcome. Unreadable comes first, so an unreadable value
  // against an ambiguous one gives a single finding. A missing column on one side gives no change,
  // since there is nothing to compare with.
  void numbers(std::string_view code, Field field, const bom::Number& a, const bom::Number& b) {
    if (a.kind == NK::Unreadable || b.kind == NK::Unreadable) {
      finding("bom.unreadable_value", field);
    } else if (a.kind == NK::Ambiguous) {
      finding("bom.ambiguous_number", field);
    } else if (b.kind == NK::Empty) {
      if (a.kind == NK::Number) change(code, field, known(a.value), empty_value());
    } else if (b.kind == NK::Ambiguous) {
      finding("bom.ambiguous_number", field);
    } else if (b.kind == NK::Number) {
      // The tolerance absorbs rounding: 2 and 2.0000000001 count as equal, 2 and 2.001 as a
      // change.
      if (a.kind == NK::Number && std::fabs(a.value - b.value) > same_number) {
        change(code, field, known(a.value), known(b.value));
      } else if (a.kind == NK::Empty) {
        change(code, field, empty_value(), known(b.value));
      }
    }
  }

  void texts(std::string_view code, Field field, const bom::Text& a, const bom::Text& b) {
    // Tested before the missing column, so an unreadable text is reported even if the other side
    // lacks the field.
    if (a.kind == TK::Unreadable || b.kind == TK::Unreadable) {
      finding("bom.unreadable_value", field);
      return;
    }
    if (a.kind == TK::NoColumn || b.kind == TK::NoColumn) return;
    const bool a_empty = a.kind == TK::Empty, b_empty = b.kind == TK::Empty;
    if (a_empty && b_empty) return;
    // Texts are compared exactly, so a difference in case alone is a change. One empty side is a
    // change too, with an empty value in its place.
    if (a_empty != b_empty || a.value != b.value) {
      change(code, field, a_empty ? empty_value() : known(a.value),
             b_empty ? empty_value() : known(b.value));
    }
  }

 private:
  // The cells of the field in the A row, then in the B row, as far as they exist.
  std::vector<SourceRef> cells(Field field) const {
    std::vector<SourceRef> refs;
    for (auto [side, row_side] : {std::pair{Side::A, &a_}, std::pair{Side::B, &b_}}) {
      const BomTable& table = row_side->main;
      // The table and row pointers are used unchecked here; compare has already returned if one of
      // them is null.
      if (auto ref = cell_ref(side, table.file, *table.bom, field, row_side->row->number)) {
        refs.push_back(std::move(*ref));
      }
    }
    return refs;
  }

  void change(std::string_view code, Field field, Value before, Value after) {
    commercial_.push_back(maker_.make(code, std::move(before), std::move(after), cells(field),
                                      std::nullopt, std::nullopt, "confidence.table_cell",
                                      Severity::Change));
  }

  void finding(std::string_view code, Field field) {
    quality_.push_back(diagnostic(code, {param("column", column_name(field))}, cells(field)));
  }

  const ChangeMaker& maker_;
  const RowSide& a_;
  const RowSide& b_;
  ChangeList& commercial_;
  std::vector<Diagnostic>& quality_;
};

}  // namespace

void compare(const ChangeMaker& maker, const RowSide& a, const RowSide& b,
             ChangeList& commercial, std::vector<Diagnostic>& quality) {
  if (!a.row || !b.row || !a.main.bom || !b.main.bom) return;
  Comparison c(maker, a, b, commercial, quality);
  const bom::Row& ra = *a.row;
  const bom::Row& rb = *b.row;
  // The order of these calls is the order in which entries are appended to both lists.
  c.numbers("commercial.quantity", Field::Quantity, ra.quantity, rb.quantity);
  c.numbers("commercial.thickness", Field::Thickness, ra.thickness, rb.thickness);
  c.texts("commercial.material", Field::Material, ra.material, rb.material);
  c.texts("commercial.unit", Field::Unit, ra.unit, rb.unit);
  c.texts("commercial.revision", Field::Revision, ra.revision, rb.revision);
  // A side that uses its part number as the key has no separate part number field, so nothing is
  // reported here for such a pair.
  c.texts("commercial.part_number", Field::PartNumber, ra.part_number, rb.part_number);
}

std::optional<Diagnostic> missing_drawing(const Held& a, const Held& b) {
  using State = Held::State;
  if (a.state == State::Absent || b.state == State::Absent) return std::nullopt;
  // Equal answers mean that both sides have only a row or neither does, and so no drawing is
  // missing on just one side.
  if ((a.state == State::RowOnly) == (b.state == State::RowOnly)) return std::nullopt;
  // Exactly one side is RowOnly here. The finding refers to A's drawing if A holds a file,
  // otherwise to B's.
  const auto [side, drawing] =
      a.state == State::File ? std::pair{Side::A, &a} : std::pair{Side::B, &b};
  return diagnostic("bom.no_drawing", {}, {file_ref(side, drawing->file)});
}

}  // namespace kavrin_engine::commercial
