#pragma once
// A text that has passed a checked conversion: the base of the contract's text types (codes,
// versions, time stamps, identifiers). Each value holds the text it was made from, unchanged.
// Texts of up to 31 bytes, as the identifiers are, take no allocation; a form may name a storage of
// its own (the codes do).

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "kavrin_model/contract/compact_text.hpp"
#include "kavrin_model/json/quoted.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_model::contract {

// How a form's texts are held: in a CompactText unless the form names its own Storage.
template <class Form>
struct StorageOf {
  using type = CompactText;
};
template <class Form>
  requires requires { typename Form::Storage; }
struct StorageOf<Form> {
  using type = typename Form::Storage;
};

// A text that has the shape Form::accepts checks; Form::ordered says whether values sort.
template <class Form>
class FormText {
 public:
  // The text itself when Form accepts it, else Form's refusal followed by the text in quoted
  // form.
  static Result<FormText, std::string> from_text(std::string_view text);

  // An empty placeholder; records are default-constructed before their members are read.
  FormText() = default;

  // The text of a value that had the form, kept in another shape and made again exactly (such as
  // a packed list's ids): not checked again, but in debug builds.
  static FormText made_again(std::string_view text) {
#ifndef NDEBUG
    if (!Form::accepts(text)) fatal("a text made again has its form");
#endif
    return FormText(text);
  }

  std::string_view text() const { return text_.view(); }

  friend bool operator==(const FormText& a, const FormText& b) { return a.text() == b.text(); }

  // Byte by byte as unsigned bytes (memcmp compares unsigned char), a proper prefix first.
  friend std::strong_ordering operator<=>(const FormText& a, const FormText& b)
    requires Form::ordered
  {
    const std::string_view x = a.text(), y = b.text();
    const std::size_t common = std::min(x.size(), y.size());
    const int bytes = std::memcmp(x.data(), y.data(), common);
    if (bytes != 0) return bytes < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return x.size() <=> y.size();
  }

 private:
  explicit FormText(std::string_view text) : text_(text) {}

  typename StorageOf<Form>::type text_;
};

template <class Form>
Result<FormText<Form>, std::string> FormText<Form>::from_text(std::string_view text) {
  if (!Form::accepts(text)) return fail(std::string(Form::refusal) + json::quoted(text));
  return FormText(text);
}

}  // namespace kavrin_model::contract
