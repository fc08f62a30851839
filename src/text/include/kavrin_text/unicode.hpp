#pragma once
// Unicode character properties, full lower-casing and small UTF-8 helpers. The tables follow the
// Unicode version named in unicode_tables.inc.

#include <cstddef>
#include <string>
#include <string_view>
#include "kavrin_model/utf8.hpp"

namespace kavrin_text {

using kavrin_model::append_utf8;
using kavrin_model::read_utf8;
using kavrin_model::Utf8Char;

bool is_valid_utf8(std::string_view bytes);

// Appends the full lower-case form of `utf8`: every character's lower-case mapping, including the
// mappings to several characters (U+0130 becomes "i" and U+0307), and capital sigma as final sigma
// (U+03C2) where it ends a word. Language-specific mappings do not apply. Ill-formed UTF-8 is
// read as by read_utf8.
void append_lower_full(std::string& out, std::string_view utf8);

// Appends `utf8` with every character replaced by its simple (one-to-one) upper-case mapping:
// "ß" stays "ß", "ǆ" becomes "Ǆ". Ill-formed UTF-8 is read as by read_utf8.
void append_upper_simple(std::string& out, std::string_view utf8);

// The property Alphabetic: letters of every script, letter-like numbers and marks.
bool is_alphabetic(char32_t code_point);

// General category Nd, Nl or No: digits and other numbers of every script.
bool is_numeric(char32_t code_point);

// The property White_Space (including U+00A0 and the carriage return).
bool is_white_space(char32_t code_point);

// `utf8` without the White_Space characters at its start and end.
std::string_view trim_white_space(std::string_view utf8);

}  // namespace kavrin_text
