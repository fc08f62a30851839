/*
 * Turns one JSON text into an Answer, accepting either an object with named fields or an array of
 * 11 values in fixed order. Both forms are driven by the table kFields, which ties each field name
 * to the function that reads it: the array form walks it by position, the object form looks names
 * up in it. The first error ends the parse and is returned in place of the Answer, so a
 * half-filled one is never handed out. Separately, a Note is judged by its type and wording to
 * tell whether it leaves the content alone.
 */
#include "kavrin_io_dwg/answer.hpp"

#include <array>
#include <bitset>
#include <climits>
#include <functional>
#include <set>
#include <type_traits>

#include "kavrin_model/json/text_reader.hpp"

namespace kavrin_io_dwg {
namespace {

namespace json = kavrin_model::json;
using json::Error;
using json::Shape;
using json::TextReader;
using kavrin_model::fail;
using kavrin_model::Ok;
using kavrin_model::Status;

// One instance per member of Answer, with the JSON type to read taken from the member's own type.
// The unused string_view keeps the signature equal to that of read_groups, so both fit
// FieldSpec::read.
template <auto member>
Status<Error> read_member(TextReader& reader, std::string_view, Answer& out) {
  auto& field = out.*member;
  KAVRIN_TRY_ASSIGN(value, json::read_text_value<std::remove_reference_t<decltype(field)>>(reader));
  field = std::move(value);
  return Ok{};
}

// A JSON integer, written without fraction or exponent, within 32 bits. The JSON core reads an
// integer beyond 64 bits and "-0" as floats; of these only "-0" is in range.
std::optional<std::int32_t> group_code(const json::Number& number, std::string_view written) {
  switch (number.kind) {
    case json::Number::Kind::Unsigned:
      if (number.u <= INT32_MAX) return static_cast<std::int32_t>(number.u);
      break;
    // Only the lower end is tested, which relies on Signed being used for negative numbers.
    case json::Number::Kind::Signed:
      if (number.i >= INT32_MIN) return static_cast<std::int32_t>(number.i);
      break;
    case json::Number::Kind::Float:
      // The text is compared because the value alone cannot tell "-0" from "-0.0", and the latter
      // is written with a fraction.
      if (written == "-0") return 0;
      break;
  }
  return std::nullopt;
}

// Reads "groups" element by element, keeping them as pairs while they are pairs; after the first
// element that breaks the pattern the rest are only read over. `text` is the reader's text.
Status<Error> read_groups(TextReader& reader, std::string_view text, Answer& out) {
  if (reader.shape() != Shape::Array) return fail(reader.invalid_type("a sequence"));
  KAVRIN_TRY(reader.enter_array());
  Groups pairs;
  bool paired = true;
  std::int32_t code = 0;
  // Index of the current element and, after the loop, the number of elements. Even positions hold
  // codes, odd ones values.
  std::size_t count = 0;
  for (;; ++count) {
    KAVRIN_TRY_ASSIGN(more, reader.next_element(count == 0));
    if (!more) break;
    // shape() skips the white space, so the element begins at index().
    const bool scalar = reader.shape() == Shape::Other && reader.index() < text.size();
    // Arrays and objects get '\0', which matches neither a number nor a string and so sends them
    // to the general branch.
    const char first = scalar ? text[reader.index()] : '\0';
    const bool wants_code = count % 2 == 0;
    if (paired && wants_code && (first == '-' || (first >= '0' && first <= '9'))) {
      // Taken before the read moves the index, so that the number's exact spelling can be cut out
      // afterwards.
      const std::size_t start = reader.index();
      KAVRIN_TRY_ASSIGN(number, reader.read_number("a group code"));
      const std::optional<std::int32_t> read =
          group_code(number, text.substr(start, reader.index() - start));
      // A number such as 1E1 or 2147483648 is valid JSON but no group code, so it breaks the
      // pattern here. The 0 then stored in `code` is never used, as no pair is added once `paired`
      // is false.
      paired = read.has_value();
      code = read.value_or(0);
    } else if (paired && !wants_code && first == '"') {
      KAVRIN_TRY_ASSIGN(value, reader.read_string("a group value"));
      pairs.emplace_back(code, std::move(value));
    } else {
      paired = false;
      KAVRIN_TRY(reader.parse_value());
    }
    // Swapping with an empty Groups gives the memory back at once, which clear() need not do,
    // before the rest of a possibly long array is read over.
    if (!paired && pairs.capacity() > 0) Groups().swap(pairs);
  }
  // An odd count means a code without its value: [0, "SECTION", 2] ends with count 3 and gives no
  // groups. An empty array has count 0 and gives an empty list, which is a different result from
  // none.
  if (paired && count % 2 == 0)
    out.groups = std::move(pairs);
  else
    out.groups.reset();
  return Ok{};
}

// One row of the field table. A row's position is also its place in the array form, so moving or
// inserting rows changes the accepted input.
struct FieldSpec {
  std::string_view name;
  Status<Error> (*read)(TextReader&, std::string_view, Answer&);
  // Consulted by the object form alone; the array form needs a value at every position.
  bool may_be_left_out;  // from the object form
};

// In the order of the array form.
constexpr std::array<FieldSpec, 11> kFields = {{
    {"format", read_member<&Answer::format>, false},
    {"reader", read_member<&Answer::reader>, false},
    {"magic", read_member<&Answer::magic>, false},
    {"status", read_member<&Answer::status>, false},
    {"error", read_member<&Answer::error>, true},
    {"version", read_member<&Answer::version>, true},
    {"entities", read_member<&Answer::entities>, true},
    {"kinds", read_member<&Answer::kinds>, true},
    {"groups", read_groups, true},
    {"notes", read_member<&Answer::notes>, true},
    {"remarks", read_member<&Answer::remarks>, false},
}};

// Returns kFields.size() for an unknown name, so the result must be checked before it is used as
// an index.
std::size_t field_index(std::string_view key) {
  std::size_t i = 0;
  while (i < kFields.size() && kFields[i].name != key) ++i;
  return i;
}

Status<Error> read_array_form(TextReader& reader, std::string_view text, Answer& out) {
  KAVRIN_TRY(reader.enter_array());
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    KAVRIN_TRY_ASSIGN(more, reader.next_element(i == 0));
    if (!more) return fail(reader.locate(Error{"an array of 11 values expected"}));
    KAVRIN_TRY(kFields[i].read(reader, text, out));
  }
  // Expects the array to close here, which makes a twelfth value an error just as a missing
  // eleventh is.
  return reader.end_array();
}

Status<Error> read_object_form(TextReader& reader, std::string_view text, Answer& out) {
  KAVRIN_TRY(reader.enter_object());
  std::bitset<kFields.size()> seen;
  // Unknown names are remembered too, so that a repeated field is refused even when its value is
  // ignored.
  std::set<std::string, std::less<>> skipped;
  for (bool first = true;; first = false) {
    KAVRIN_TRY_ASSIGN(key, reader.next_key(first));
    if (!key) break;
    const std::size_t index = field_index(*key);
    const bool known = index < kFields.size();
    // The emplace runs only for unknown names and both tests and records: its `second` is false
    // when the name was there already.
    if (known ? seen[index] : !skipped.emplace(*key).second)
      return fail(reader.locate(Error{"duplicate field `" + std::string(*key) + "`"}));
    KAVRIN_TRY(reader.colon());
    if (!known) {
      KAVRIN_TRY(reader.parse_value());
      continue;
    }
    seen.set(index);
    KAVRIN_TRY(kFields[index].read(reader, text, out));
  }
  // Runs after the whole object is read, as fields may come in any order. With several missing,
  // the error names the first in table order.
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (!seen[i] && !kFields[i].may_be_left_out)
      return fail(reader.locate(Error{"missing field `" + std::string(kFields[i].name) + "`"}));
  }
  return Ok{};
}

}  // namespace

kavrin_model::Result<Answer, Error> Answer::from_json(std::string_view text) {
  TextReader reader(text);
  Answer out;
  switch (reader.shape()) {
    case Shape::Object:
      KAVRIN_TRY(read_object_form(reader, text, out));
      break;
    case Shape::Array:
      KAVRIN_TRY(read_array_form(reader, text, out));
      break;
    case Shape::Other:
      return fail(reader.invalid_type("struct Answer"));
  }
  KAVRIN_TRY(reader.finish());
  return out;
}

// Matches whole message forms with exact case; anything not listed counts as possibly affecting
// the content. A form with a fixed ending is tested at both ends, while one that may continue
// after its key phrase is tested with `holds`. Final dots matter: the Reactor form has none and
// the XRecord form needs one.
bool Note::leaves_content_alone() const {
  if (type != "Warning") return false;
  const std::string_view m = message;
  const auto holds = [m](std::string_view part) { return m.find(part) != std::string_view::npos; };
  return (m.starts_with("Unlisted object with DXF name ") &&
          (m.ends_with(" has been read as an UnknownNonGraphicalObject") ||
           m.ends_with(" has been read as an UnknownEntity"))) ||
         (m.starts_with("Entry not found ") && holds(" for dictionary ")) ||
         m.ends_with(" does not implement IDxfClassDefined") ||
         (m.starts_with("Reactor with handle ") && m.ends_with(" not found")) ||
         (m.starts_with("XRecord with handle ") && m.ends_with(" not found.")) ||
         (m.starts_with("Entity in SortEntitiesTable ") && holds(" not found"));
}

}  // namespace kavrin_io_dwg
