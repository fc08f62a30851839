/*
 * Reads JSON straight from a text through one position, index_, which the methods move on as they
 * accept tokens. Callers either build a whole Value or pull the parts themselves: enter a
 * container, ask for the next key or element until there is none, and read each value in between.
 * peek_byte skips white space and shows the next byte, and the other methods choose by it.
 * Containers share a depth budget, taken on entry and released at the closing bracket. Strings
 * with escapes share one buffer, scratch_, so a view of such a string lasts only until the next
 * one is read. Failures return an Error with line and column.
 */
#include "kavrin_model/json/text_reader.hpp"

#include <cmath>
#include <vector>

#include "fast_float/fast_float.h"
#include "kavrin_model/json/quick_number.hpp"
#include "kavrin_model/json/quoted.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_model/hex.hpp"

namespace kavrin_model::json {
namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Takes an int so that the -1 peek_byte gives at the end of the text can be tested too.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

// Counts lines from the start of the text, a cost paid only when an error is made. Lines start at
// 1 and the column is the number of bytes between the line start and index, which must not exceed
// the text size.
Error TextReader::error_at(std::string message, std::size_t index) const {
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return Error{std::move(message), line, index - line_start};
}

Error TextReader::syntax_past(std::string message) const {
  return error_at(std::move(message), index_ < text_.size() ? index_ + 1 : text_.size());
}

// Gives a position to an error that has none; one already placed deeper in the value is kept.
// White space is skipped first, which moves index_, so the error points at the next token.
Error TextReader::locate(Error error) {
  if (error.has_position()) return error;
  peek_byte();
  return error_at(std::move(error.message), index_);
}

// Like locate, but leaves index_ alone and uses it as it stands, white space included.
Error TextReader::place(Error error) const {
  if (error.has_position()) return error;
  return error_at(std::move(error.message), index_);
}

// Moves past white space but not past the byte it returns, so calling it again gives the same
// result. The cast to unsigned char keeps a byte 0xFF apart from the -1 for the end.
int TextReader::peek_byte() {
  while (index_ < text_.size() && is_space(static_cast<unsigned char>(text_[index_]))) ++index_;
  return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : -1;
}

// Steps over one byte without checking it, so index_ must already stand on the bracket. The budget
// bounds how deep the recursive readers can go: starting from 3, two nested containers open and
// the third is refused.
Status<Error> TextReader::enter(char bracket) {
  if (depth_budget_ == 1) return fail(syntax_past("recursion limit exceeded"));
  --depth_budget_;
  (void)bracket;
  ++index_;
  return Ok{};
}

Shape TextReader::shape() {
  const int c = peek_byte();
  return c == '{' ? Shape::Object : c == '[' ? Shape::Array : Shape::Other;
}

Status<Error> TextReader::enter_object() { return enter('{'); }
Status<Error> TextReader::enter_array() { return enter('['); }

// Gives the next key with index_ just after its closing quote, or an empty optional once the
// closing brace has been passed and the depth released. Pass first as true only for the first call
// after entering, since later calls demand a comma. The key may be a view of scratch_, so copy it
// before reading a value if it is needed afterwards.
Result<std::optional<std::string_view>, Error> TextReader::next_key(bool first) {
  int c = peek_byte();
  if (c == '}') {
    ++index_;
    leave();
    return std::optional<std::string_view>();
  }
  if (!first) {
    if (c == ',') {
      ++index_;
      c = peek_byte();
    } else if (c == -1) {
      return fail(syntax_past("EOF while parsing an object"));
    } else {
      return fail(syntax_past("expected `,` or `}`"));
    }
    if (c == -1) return fail(syntax_past("EOF while parsing a value"));
    // The comma has been passed here, so a brace now means text such as {"a":1,}.
    if (c == '}') return fail(syntax_past("trailing comma"));
  }
  if (c == -1) return fail(syntax_past("EOF while parsing an object"));
  if (c != '"') return fail(syntax_past("key must be a string"));
  KAVRIN_TRY_ASSIGN(key, parse_string());
  return std::optional<std::string_view>(key);
}

Status<Error> TextReader::colon() {
  const int c = peek_byte();
  if (c == ':') {
    ++index_;
    return Ok{};
  }
  return fail(syntax_past(c == -1 ? "EOF while parsing an object" : "expected `:`"));
}

// Returns true with index_ on the first byte of an element, or false once the closing bracket has
// been passed. The element itself is not checked: for [,1] the first call returns true and the
// value reader then fails on the comma.
Result<bool, Error> TextReader::next_element(bool first) {
  int c = peek_byte();
  if (c == ']') {
    ++index_;
    leave();
    return false;
  }
  if (!first) {
    if (c == ',') {
      ++index_;
      c = peek_byte();
    } else if (c == -1) {
      return fail(syntax_past("EOF while parsing a list"));
    } else {
      return fail(syntax_past("expected `,` or `]`"));
    }
    if (c == ']') return fail(syntax_past("trailing comma"));
    if (c == -1) return fail(syntax_past("EOF while parsing a value"));
  }
  if (c == -1) return fail(syntax_past("EOF while parsing a list"));
  return true;
}

// Closes an array whose elements have all been read by a caller that wants no more. If [1,2,3] is
// closed after two elements, the comma is passed and the error points at the 3.
Status<Error> TextReader::end_array() {
  int c = peek_byte();
  if (c == ']') {
    ++index_;
    leave();
    return Ok{};
  }
  if (c == -1) return fail(syntax_past("EOF while parsing a list"));
  if (c == ',') {
    ++index_;
    if (peek_byte() == ']') return fail(syntax_past("trailing comma"));
  }
  return fail(syntax_past("trailing characters"));
}

// To be called after the outermost value: only white space may follow it.
Status<Error> TextReader::finish() {
  if (peek_byte() != -1) return fail(syntax_past("trailing characters"));
  return Ok{};
}

// Matches the rest of a literal whose first letter the caller has passed. What follows the literal
// is not looked at, so in nullx the x is left for the next call to refuse.
Status<Error> TextReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (index_ >= text_.size()) return fail(syntax_here("EOF while parsing a value"));
    if (text_[index_++] != expected) return fail(syntax_here("expected ident"));
  }
  return Ok{};
}

// Reads exactly four digits, so the value is at most 0xFFFF; a fifth digit belongs to the string.
Result<std::uint32_t, Error> TextReader::parse_hex4() {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    if (index_ >= text_.size()) return fail(syntax_here("EOF while parsing a string"));
    const int h = kavrin_model::hex_digit(text_[index_++]);
    if (h < 0) return fail(syntax_here("invalid escape"));
    v = v * 16 + static_cast<std::uint32_t>(h);
  }
  return v;
}

// index_ just past the backslash; appends the resolved character to scratch_.
Status<Error> TextReader::parse_escape() {
  if (index_ >= text_.size()) return fail(syntax_here("EOF while parsing a string"));
  const char c = text_[index_++];
  switch (c) {
    case '"': scratch_ += '"'; return Ok{};
    case '\\': scratch_ += '\\'; return Ok{};
    case '/': scratch_ += '/'; return Ok{};
    case 'b': scratch_ += '\b'; return Ok{};
    case 'f': scratch_ += '\f'; return Ok{};
    case 'n': scratch_ += '\n'; return Ok{};
    case 'r': scratch_ += '\r'; return Ok{};
    case 't': scratch_ += '\t'; return Ok{};
    case 'u': break;
    default: return fail(syntax_here("invalid escape"));
  }
  KAVRIN_TRY_ASSIGN(first, parse_hex4());
  if (first >= 0xDC00 && first <= 0xDFFF) {
    return fail(syntax_here("lone leading surrogate in hex escape"));
  }
  if (first < 0xD800 || first > 0xDBFF) {
    append_utf8(scratch_, first);
    return Ok{};
  }
  for (char expected : {'\\', 'u'}) {
    if (index_ >= text_.size()) return fail(syntax_here("EOF while parsing a string"));
    if (text_[index_++] != expected) return fail(syntax_here("unexpected end of hex escape"));
  }
  KAVRIN_TRY_ASSIGN(second, parse_hex4());
  if (second < 0xDC00 || second > 0xDFFF) {
    return fail(syntax_here("lone leading surrogate in hex escape"));
  }
  append_utf8(scratch_, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
  return Ok{};
}

// Expects index_ on the opening quote. Without escapes the result is a view into the text and
// nothing is copied; with escapes it is a view of scratch_, which the next string holding an
// escape overwrites.
Result<std::string_view, Error> TextReader::parse_string() {
  ++index_;  // opening quote
  const std::size_t start = index_;
  bool escaped = false;
  std::size_t run = start;  // start of the bytes not yet copied to scratch_
  while (true) {
    if (index_ >= text_.size()) return fail(syntax_here("EOF while parsing a string"));
    const auto c = static_cast<unsigned char>(text_[index_]);
    if (c == '"') {
      std::string_view result;
      if (escaped) {
        scratch_.append(text_.data() + run, index_ - run);
        result = scratch_;
      } else {
        result = text_.substr(start, index_ - start);
      }
      ++index_;
      return result;
    }
    if (c == '\\') {
      // Only the first escape clears what an earlier string left; later ones add to this string.
      // For ab\ncd, ab and the newline are appended here, and cd follows at the closing quote.
      if (!escaped) scratch_.clear();
      escaped = true;
      scratch_.append(text_.data() + run, index_ - run);
      ++index_;
      KAVRIN_TRY(parse_escape());
      run = index_;
    } else if (c < 0x20) {
      ++index_;
      return fail(syntax_here("control character (\\u0000-\\u001F) found while parsing a string"));
    } else if (c < 0x80) {
      ++index_;
    } else {
      // Checks a multi-byte character as a whole and leaves it in the current run, so its bytes
      // are copied with the run or not at all.
      const Utf8Char character = read_utf8(text_.substr(index_));
      if (!character.valid) return fail(syntax_past("invalid unicode code point"));
      index_ += character.length;
    }
  }
}

// Checks the JSON grammar first and converts afterwards. Expects index_ on a minus sign or a
// digit; index_ moves only once the number ends or a fault is found.
Result<Number, Error> TextReader::parse_number() {
  const std::size_t start = index_;
  const char* const text = text_.data();
  const std::size_t size = text_.size();
  std::size_t i = index_;
  const bool negative = text[i] == '-';
  if (negative) ++i;
  const auto digit_at = [&](std::size_t k) { return k < size && is_digit(static_cast<unsigned char>(text[k])); };
  // Passes one or more digits from i; false when none stands there.
  const auto digits = [&] {
    if (!digit_at(i)) return false;
    do ++i; while (digit_at(i));
    return true;
  };
  // The error for a digit missing at i.
  const auto no_digit = [&] {
    index_ = i;
    return i == size ? syntax_here("EOF while parsing a value") : syntax_past("invalid number");
  };
  // A leading zero must stand alone: 0 and 0.5 pass, 01 fails at the 1.
  if (i < size && text[i] == '0') {
    ++i;
    if (digit_at(i)) return fail(no_digit());
  } else if (!digits()) {
    return fail(no_digit());
  }
  bool is_float = false;
  if (i < size && text[i] == '.') {
    is_float = true;
    ++i;
    if (!digits()) return fail(no_digit());
  }
  if (i < size && (text[i] == 'e' || text[i] == 'E')) {
    is_float = true;
    ++i;
    if (i < size && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return fail(no_digit());
  }
  index_ = i;
  const char* first = text_.data() + start;
  const char* last = text_.data() + index_;
  // Without a fraction or exponent the value stays an exact integer if it fits in 64 bits;
  // otherwise it goes on to the conversion to double below.
  if (!is_float) {
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (const char* p = first + (negative ? 1 : 0); p != last; ++p) {
      const auto d = static_cast<std::uint64_t>(*p - '0');
      // Tested before multiplying, as the product itself would wrap. At the last digit of
      // 18446744073709551615 the limit is 1844674407370955161, equal to magnitude, so it passes;
      // with a final 6 the limit is one less and it overflows.
      if (magnitude > (UINT64_MAX - d) / 10) {
        overflow = true;
        break;
      }
      magnitude = magnitude * 10 + d;
    }
    if (!overflow && !negative) return Number::of_unsigned(magnitude);
    // -0 is left to the float path, since an integer can't keep its sign. A magnitude of 2^63 is
    // allowed because it is the lowest int64; negating it while unsigned avoids signed overflow.
    if (!overflow && magnitude != 0 && magnitude <= (std::uint64_t{1} << 63)) {
      return Number::of_signed(static_cast<std::int64_t>(0 - magnitude));
    }
  }
  double value = 0;
  fast_float::from_chars(first, last, value);
  // The text already has the right form, so the case left to refuse is a value too large for a
  // double, such as 1e400.
  if (std::isinf(value)) return fail(syntax_here("number out of range"));
  return Number::of_float(value);
}

Result<Value, Error> TextReader::parse_value() { return parse_any(false); }

Result<Value, Error> TextReader::parse_buffered() { return parse_any(true); }

// Checks a value as strictly as parse_any does, depth included, but builds nothing. Strings still
// go through parse_string, so skipping can overwrite a key view held in scratch_.
Status<Error> TextReader::skip_value() {
  const int c = peek_byte();
  switch (c) {
    case -1: return fail(syntax_here("EOF while parsing a value"));
    case 'n': ++index_; return parse_ident("ull");
    case 't': ++index_; return parse_ident("rue");
    case 'f': ++index_; return parse_ident("alse");
    case '"': {
      KAVRIN_TRY(parse_string());
      return Ok{};
    }
    case '[': {
      KAVRIN_TRY(enter_array());
      for (bool first = true;; first = false) {
        KAVRIN_TRY_ASSIGN(more, next_element(first));
        if (!more) return Ok{};
        KAVRIN_TRY(skip_value());
      }
    }
    case '{': {
      KAVRIN_TRY(enter_object());
      for (bool first = true;; first = false) {
        KAVRIN_TRY_ASSIGN(key, next_key(first));
        if (!key) return Ok{};
        KAVRIN_TRY(colon());
        KAVRIN_TRY(skip_value());
      }
    }
    default:
      if (c == '-' || is_digit(c)) {
        KAVRIN_TRY(parse_number());
        return Ok{};
      }
      return fail(syntax_past("expected value"));
  }
}

// Builds the value recursively. document_order is handed down unchanged, so objects at every depth
// are made the same way.
Result<Value, Error> TextReader::parse_any(bool document_order) {
  const int c = peek_byte();
  switch (c) {
    case -1: return fail(syntax_here("EOF while parsing a value"));
    case 'n': ++index_; KAVRIN_TRY(parse_ident("ull")); return Value();
    case 't': ++index_; KAVRIN_TRY(parse_ident("rue")); return Value(true);
    case 'f': ++index_; KAVRIN_TRY(parse_ident("alse")); return Value(false);
    case '"': {
      KAVRIN_TRY_ASSIGN(s, parse_string());
      return Value(std::string(s));
    }
    case '[': {
      KAVRIN_TRY(enter_array());
      Array items;
      for (bool first = true;; first = false) {
        KAVRIN_TRY_ASSIGN(more, next_element(first));
        if (!more) return Value(std::move(items));
        KAVRIN_TRY_ASSIGN(item, parse_any(document_order));
        items.push_back(std::move(item));
      }
    }
    case '{': {
      KAVRIN_TRY(enter_object());
      std::vector<Member> members;
      for (bool first = true;; first = false) {
        KAVRIN_TRY_ASSIGN(key, next_key(first));
        if (!key) {
          return Value(document_order ? Object::in_document_order(std::move(members))
                                      : Object::from_members(std::move(members)));
        }
        // Copied before the value is read, since the key may lie in scratch_ and a string inside
        // the value can overwrite it.
        std::string name(*key);
        KAVRIN_TRY(colon());
        KAVRIN_TRY_ASSIGN(item, parse_any(document_order));
        members.push_back(Member{std::move(name), std::move(item)});
      }
    }
    default:
      if (c == '-' || is_digit(c)) {
        KAVRIN_TRY_ASSIGN(n, parse_number());
        return Value(n);
      }
      return fail(syntax_past("expected value"));
  }
}

// Builds the error for a value of the wrong type. A scalar is parsed first, so a malformed one
// such as tru gives its syntax error instead, and the position falls after it; a container is only
// named and index_ stays on its bracket.
Error TextReader::invalid_type(std::string_view expected) {
  const int c = peek_byte();
  std::string found;
  switch (c) {
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    case -1: return syntax_here("EOF while parsing a value");
    default: {
      if (c != 'n' && c != 't' && c != 'f' && c != '"' && c != '-' && !is_digit(c)) {
        return syntax_past("expected value");
      }
      auto value = parse_value();
      if (!value.ok()) return std::move(value).error();
      found = describe(*value);
    }
  }
  std::string message = "invalid type: ";
  message += found;
  message += ", expected ";
  message += expected;
  return syntax_here(std::move(message));
}

// False means nothing but white space was passed and the value is still to be read. A token that
// starts with n but isn't null is an error, not false.
Result<bool, Error> TextReader::take_null() {
  if (peek_byte() != 'n') return false;
  ++index_;
  KAVRIN_TRY(parse_ident("ull"));
  return true;
}

Result<std::string, Error> TextReader::read_string(std::string_view expected) {
  if (peek_byte() != '"') return fail(invalid_type(expected));
  KAVRIN_TRY_ASSIGN(s, parse_string());
  return std::string(s);
}

// Saves the copy read_string makes; the view has the short life parse_string describes.
Result<std::string_view, Error> TextReader::read_string_view(std::string_view expected) {
  if (peek_byte() != '"') return fail(invalid_type(expected));
  return parse_string();
}

Result<bool, Error> TextReader::read_bool(std::string_view expected) {
  const int c = peek_byte();
  if (c == 't' || c == 'f') {
    ++index_;
    KAVRIN_TRY(parse_ident(c == 't' ? "rue" : "alse"));
    return c == 't';
  }
  return fail(invalid_type(expected));
}

Result<Number, Error> TextReader::read_number(std::string_view expected) {
  const int c = peek_byte();
  if (c == '-' || is_digit(c)) return parse_number();
  return fail(invalid_type(expected));
}

// Tries the quick reader at index_ first. If it declines, index_ has not moved, so the full path
// reads the same bytes again and produces any error.
Result<double, Error> TextReader::read_f64(std::string_view expected) {
  const char* const begin = text_.data();
  const char* p = begin + index_;
  double value = 0;
  if (quick::f64(p, begin + text_.size(), true, value)) {
    index_ = static_cast<std::size_t>(p - begin);
    return value;
  }
  KAVRIN_TRY_ASSIGN(n, read_number(expected));
  return n.as_f64();
}

// Appends to out without clearing it, and on failure leaves the numbers read so far in place.
Status<Error> TextReader::read_f64s(std::vector<double>& out, std::string_view expected) {
  if (peek_byte() != '[') return fail(invalid_type("a sequence"));
  KAVRIN_TRY(enter_array());
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  for (bool first = true;; first = false) {
    // The plain decimals in a run, the place kept at hand; then one element the full way.
    const char* p = begin + index_;
    double value = 0;
    while (quick::f64(p, end, first, value)) {
      out.push_back(value);
      first = false;
    }
    // Brings index_ up to the run before next_element uses it; first is by now false if the run
    // read anything, so a comma is then required.
    index_ = static_cast<std::size_t>(p - begin);
    KAVRIN_TRY_ASSIGN(more, next_element(first));
    if (!more) return Ok{};
    KAVRIN_TRY_ASSIGN(n, read_number(expected));
    out.push_back(n.as_f64());
  }
}

// Accepts "Name" or the start of {"Name":null}. object_form is only ever set to true, so the
// caller must pass it in as false, then hand it to enum_close, which reads the rest.
Result<std::string, Error> TextReader::enum_name(bool& object_form) {
  const int c = peek_byte();
  if (c == '"') {
    KAVRIN_TRY_ASSIGN(s, parse_string());
    return std::string(s);
  }
  if (c == '{') {
    object_form = true;
    KAVRIN_TRY(enter_object());
    KAVRIN_TRY_ASSIGN(key, next_key(true));
    if (!key) return fail(locate(Error{"invalid value: map, expected map with a single key"}));
    return std::string(*key);
  }
  if (c == -1) return fail(syntax_here("EOF while parsing a value"));
  return fail(syntax_past("expected value"));
}

// Does nothing for the plain string form. For the object form it takes the colon, a null and the
// closing brace, so a second member, as in {"A":null,"B":null}, fails at the comma.
Status<Error> TextReader::enum_close(bool object_form) {
  if (!object_form) return Ok{};
  KAVRIN_TRY(colon());
  KAVRIN_TRY_ASSIGN(is_null, take_null());
  if (!is_null) return fail(invalid_type("unit"));
  const int c = peek_byte();
  if (c == '}') {
    ++index_;
    leave();
    return Ok{};
  }
  if (c == -1) return fail(syntax_here("EOF while parsing an object"));
  return fail(syntax_past("expected value"));
}

}  // namespace kavrin_model::json
