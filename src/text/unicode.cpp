/*
 * Classifies code points and maps the case of UTF-8 text by binary search in sorted tables of
 * ranges. The tables come from an included file, and the order the search relies on is checked at
 * compile time. The text functions walk their input with read_utf8, handle ASCII bytes on a
 * shorter path, and append to the caller's string without clearing it. Lower-casing also carries
 * state along the text, because the form of a sigma depends on its neighbours.
 */
#include "kavrin_text/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kavrin_text {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Code points first, first + stride, ... up to last map to code point + delta.
struct CaseRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint8_t stride;
};

struct FullLower {
  char32_t code_point;
  const char* utf8;
};

#include "unicode_tables.inc"

// Neighbouring ranges may touch but not share a point: 1-3 and 4-6 pass, 1-3 and 3-5 fail.
template <std::size_t N>
constexpr bool sorted_disjoint(const CodeRange (&ranges)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (ranges[i].first > ranges[i].last || (i > 0 && ranges[i - 1].last >= ranges[i].first)) {
      return false;
    }
  }
  return true;
}
static_assert(sorted_disjoint(kAlphabetic) && sorted_disjoint(kNumeric) &&
              sorted_disjoint(kWhiteSpace) && sorted_disjoint(kCased) &&
              sorted_disjoint(kCaseIgnorable));

template <std::size_t N>
constexpr bool runs_sorted_disjoint(const CaseRun (&runs)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    const CaseRun& run = runs[i];
    // The last point must be reachable from the first in whole strides. The zero test comes before
    // the remainder, which would otherwise divide by zero; simple_case relies on it too.
    if (run.first > run.last || run.stride == 0 || (run.last - run.first) % run.stride != 0) {
      return false;
    }
    if (i > 0 && runs[i - 1].last >= run.first) return false;
  }
  return true;
}
static_assert(runs_sorted_disjoint(kLowerRuns) && runs_sorted_disjoint(kUpperRuns));

// The element of the sorted `table` with the largest first member not above `code_point`.
template <typename T, std::size_t N>
const T* last_starting_at_or_before(const T (&table)[N], char32_t code_point) {
  // upper_bound gives the first entry that starts after the code point, so the one before it is
  // the only candidate. With starts 10, 20 and 30, the value 25 yields the entry at 20 and the
  // value 5 yields null.
  const T* it = std::upper_bound(std::begin(table), std::end(table), code_point,
                                 [](char32_t cp, const T& entry) { return cp < entry.first; });
  return it == std::begin(table) ? nullptr : it - 1;
}

template <std::size_t N>
bool in(const CodeRange (&ranges)[N], char32_t code_point) {
  const CodeRange* range = last_starting_at_or_before(ranges, code_point);
  return range != nullptr && code_point <= range->last;
}

template <std::size_t N>
char32_t simple_case(const CaseRun (&runs)[N], char32_t code_point) {
  const CaseRun* run = last_starting_at_or_before(runs, code_point);
  // For a run from 0x100 with stride 2 and delta 1, 0x102 becomes 0x103, while 0x103 leaves a
  // remainder of 1 and comes back unchanged.
  if (run == nullptr || code_point > run->last || (code_point - run->first) % run->stride != 0) {
    return code_point;
  }
  // The sum is signed because delta may be negative.
  return static_cast<char32_t>(static_cast<std::int32_t>(code_point) + run->delta);
}

char32_t simple_lower(char32_t code_point) { return simple_case(kLowerRuns, code_point); }

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kFinalSigma = 0x03C2;

// Whether the first character of `rest` that is not case-ignorable is cased.
bool cased_follows(std::string_view rest) {
  while (!rest.empty()) {
    const Utf8Char c = read_utf8(rest);
    if (!in(kCaseIgnorable, c.code_point)) return in(kCased, c.code_point);
    rest.remove_prefix(c.length);
  }
  return false;
}

bool ascii(unsigned char byte) { return byte < 0x80; }

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (ascii(static_cast<unsigned char>(bytes[i]))) {
      ++i;
      continue;
    }
    const Utf8Char c = read_utf8(bytes.substr(i));
    // The flag decides, not the code point: a U+FFFD that is properly encoded in the text is
    // valid.
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

void append_lower_full(std::string& out, std::string_view utf8) {
  // Whether the last character that is not case-ignorable was cased: a sigma then ends a word
  // unless a cased character follows it in the same way.
  bool after_cased = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (ascii(byte)) {
      const bool upper = byte >= 'A' && byte <= 'Z';
      out += static_cast<char>(upper ? byte + ('a' - 'A') : byte);
      // An ignorable byte such as the apostrophe reaches neither assignment, so the state from
      // before it survives.
      if (upper || (byte >= 'a' && byte <= 'z')) {
        after_cased = true;
      } else if (!in(kCaseIgnorable, byte)) {
        after_cased = false;
      }
      ++i;
      continue;
    }
    const Utf8Char c = read_utf8(utf8.substr(i));
    // Moving on before the mapping makes substr(i) below the text after this character.
    i += c.length;
    const FullLower* full =
        std::find_if(std::begin(kFullLower), std::end(kFullLower),
                     [&](const FullLower& f) { return f.code_point == c.code_point; });
    if (full != std::end(kFullLower)) {
      out += full->utf8;
    } else if (c.code_point == kCapitalSigma && after_cased && !cased_follows(utf8.substr(i))) {
      // In "ΣΑΣ" the first sigma has nothing cased before it and becomes σ; the last follows a
      // cased letter with none after it and becomes ς.
      append_utf8(out, kFinalSigma);
    } else {
      append_utf8(out, simple_lower(c.code_point));
    }
    // Updated only after the mapping, so a sigma is judged by what precedes it and not by itself.
    if (!in(kCaseIgnorable, c.code_point)) after_cased = in(kCased, c.code_point);
  }
}

void append_upper_simple(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (ascii(byte)) {
      out += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte);
      ++i;
      continue;
    }
    const Utf8Char c = read_utf8(utf8.substr(i));
    i += c.length;
    append_utf8(out, simple_case(kUpperRuns, c.code_point));
  }
}

bool is_alphabetic(char32_t code_point) { return in(kAlphabetic, code_point); }

bool is_numeric(char32_t code_point) { return in(kNumeric, code_point); }

bool is_white_space(char32_t code_point) { return in(kWhiteSpace, code_point); }

// The result is a view into the caller's bytes. Text of white space alone is used up by the first
// loop, and the second then does not run.
std::string_view trim_white_space(std::string_view utf8) {
  while (!utf8.empty()) {
    const Utf8Char c = read_utf8(utf8);
    if (!is_white_space(c.code_point)) break;
    utf8.remove_prefix(c.length);
  }
  while (!utf8.empty()) {
    // The last character starts at the last byte that is not a continuation byte (of at most
    // four); it counts only when it reads as one well-formed character up to the end.
    std::size_t start = utf8.size() - 1;
    // Continuation bytes have 10 as their top bits: 0xA0 & 0xC0 is 0x80, but 0xC2 & 0xC0 is 0xC0.
    // For U+00A0, stored as C2 A0, the search therefore steps back once and stops at C2.
    const auto continuation = [&](std::size_t i) {
      return (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
    };
    while (start > 0 && utf8.size() - start < 4 && continuation(start)) --start;
    const Utf8Char c = read_utf8(utf8.substr(start));
    if (start + c.length != utf8.size() || !is_white_space(c.code_point)) break;
    utf8.remove_suffix(c.length);
  }
  return utf8;
}

}  // namespace kavrin_text
