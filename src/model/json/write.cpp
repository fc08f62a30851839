#include "kavrin_model/json/write.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "fast_float/fast_float.h"
#include "kavrin_model/json/digits.hpp"
#include "kavrin_model/result.hpp"
#include "kavrin_model/json/shortest.hpp"

namespace kavrin_model::json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Shortest round-trip digits of a finite non-zero |value| and its decimal exponent E, such that
// value = d1.d2...dn * 10^E: the n digits as a whole number without trailing zeros.
struct Digits {
  std::uint64_t value = 0;
  int count = 0;
  int exponent = 0;
};

Digits of_decimal(std::uint64_t value, int exponent) {
  const int count = digits::count(value);
  return {value, count, exponent + count - 1};
}

Digits shortest_digits(double value) {
  const detail::Decimal decimal = detail::shortest_decimal(std::fabs(value));
  return of_decimal(decimal.digits, decimal.exponent);
}

[[gnu::always_inline]] inline void store(char* out, std::uint64_t word) { std::memcpy(out, &word, 8); }

// Writes the digits of d, with a point after the first `point` of them when 0 < point < count,
// and answers the end. The digits are made in words of eight (a double has at most 17) and each
// word is stored whole straight to its place: the bytes a word holds beyond its digits land
// where the next word or the rest of the text goes, or in the room past the end.
char* put_digits(char* p, const Digits& d, int point) {
  constexpr std::uint64_t kEight = 100000000;
  const int n = d.count;
  const bool pointed = point > 0 && point < n;
  if (n <= 8) {
    const std::uint64_t word = digits::eight(d.value) >> (8 * (8 - n));
    store(p, word);
    if (pointed) {
      p[point] = '.';
      store(p + point + 1, word >> (8 * point));
    }
  } else if (n <= 16) {
    const int second = n - 8;  // where the second word's digits begin
    const std::uint64_t word0 = digits::eight(d.value / kEight) >> (8 * (16 - n));
    const std::uint64_t word1 = digits::eight(d.value % kEight);
    store(p, word0);
    store(p + second, word1);
    if (pointed) {
      p[point] = '.';
      if (point < second) {
        store(p + point + 1, word0 >> (8 * point));
        store(p + second + 1, word1);
      } else {
        store(p + point + 1, word1 >> (8 * (point - second)));
      }
    }
  } else {  // 17 digits: one, then two words of eight
    const std::uint64_t top = d.value / kEight;
    const std::uint64_t word1 = digits::eight(top % kEight);
    const std::uint64_t word2 = digits::eight(d.value % kEight);
    p[0] = static_cast<char>('0' + top / kEight);
    store(p + 1, word1);
    store(p + 9, word2);
    if (pointed) {
      p[point] = '.';
      if (point < 9) {
        store(p + point + 1, word1 >> (8 * (point - 1)));
        store(p + 10, word2);
      } else {
        store(p + point + 1, word2 >> (8 * (point - 9)));
      }
    }
  }
  return p + n + pointed;
}

// A float that is whole, or holds one or two decimals, below the size from which its spacing
// lets a shorter text name it: its shortest digits are those of the decimal it equals, n / 10^k.
// This spares the general search for the coordinates drawings are mostly made of. With k > 0
// the last of the k places is not 0 (a float with fewer places is found at a smaller k).
bool short_decimal(float value, std::uint32_t& n, int& k) {
  const double v = std::fabs(static_cast<double>(value));  // a product below is exact
  if (v < 262144.0) {  // below 2^18 one test covers all three: v × 100 is below 2^25
    const double scaled = v * 100;
    n = static_cast<std::uint32_t>(scaled);  // whole exactly when it survives the cast
    if (n != scaled) return false;
    k = n % 100 == 0 ? 0 : n % 10 == 0 ? 1 : 2;
    n /= k == 0 ? 100 : k == 1 ? 10 : 1;
    return true;
  }
  constexpr double kBelow[] = {16777216.0, 2097152.0};  // 2^24, 2^21
  constexpr double kScale[] = {1, 10};
  for (k = 0; k < 2; ++k) {
    if (!(v < kBelow[k])) return false;
    const double scaled = v * kScale[k];
    n = static_cast<std::uint32_t>(scaled);
    if (n == scaled) return true;
  }
  return false;
}

// The digits n * 10^exponent, trailing zeros dropped; n > 0.
Digits of_whole(std::uint64_t n, int exponent) {
  while (n % 10 == 0) {
    n /= 10;
    ++exponent;
  }
  return of_decimal(n, exponent);
}

// Other floats are rare here: std::to_chars gives their digits.
Digits shortest_digits(float value) {
  std::uint32_t n = 0;
  int k = 0;
  if (short_decimal(value, n, k)) return of_whole(n, -k);
  if (detail::Decimal fixed; detail::shortest_fixed(std::fabs(value), fixed))
    return of_whole(fixed.digits, fixed.exponent);
  char buffer[40];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                 std::chars_format::scientific);
  if (ec != std::errc()) fatal("float formatting failed");
  std::uint64_t whole = 0;
  int places = 0;  // digits after the point
  const char* p = buffer;
  for (bool after = false; p != end && *p != 'e'; ++p) {
    if (*p == '.') {
      after = true;
      continue;
    }
    whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
    places += after;
  }
  // p points at 'e', followed by a sign and the exponent digits.
  int exponent = 0;
  for (const char* q = p + 2; q != end; ++q) exponent = exponent * 10 + (*q - '0');
  return of_whole(whole, (p[1] == '-' ? -exponent : exponent) - places);
}

// Plain notation: all digits placed around the decimal point, whole values ending in ".0"
// unless `bare_whole`; answers the end of what it wrote. The longest form, a tiny subnormal,
// takes 2 + 323 zeros + 17 digits; short runs of zeros are set in blocks of 24 that may reach
// past the end, into the room kPlainLength leaves.
char* put_plain(char* p, const Digits& d, bool bare_whole) {
  constexpr int kRun = 24;
  auto zeros = [&p](int count) {
    if (count <= kRun) std::memset(p, '0', kRun);
    else std::memset(p, '0', static_cast<std::size_t>(count));
    p += count;
  };
  const int n = d.count, e = d.exponent;
  if (e < 0) {
    *p++ = '0';
    *p++ = '.';
    zeros(-e - 1);
    return put_digits(p, d, 0);
  }
  if (e + 1 < n) return put_digits(p, d, e + 1);
  p = put_digits(p, d, 0);
  zeros(e + 1 - n);
  if (!bare_whole) {
    *p++ = '.';
    *p++ = '0';
  }
  return p;
}

void append_plain(std::string& out, const Digits& d, bool bare_whole = false) {
  char buffer[kPlainLength];
  out.append(buffer, put_plain(buffer, d, bare_whole));
}

template <class F>
char* plain_shortest(char* out, F value) {
  if (!std::isfinite(value)) fatal("plain number form of a value that is not finite");
  if (std::signbit(value)) *out++ = '-';
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  return put_plain(out, shortest_digits(value), true);
}

// Digits `n` < 10^9 with `places` (at most 11) of them after the point, the point left out for
// none; zeros fill in between the point and the digits. The text is put together in registers
// (the digits with zeros ahead of them, 16 characters, first in the lowest byte) and stored 16
// bytes at a time, past its end into the room kPlainLength leaves.
char* put_fixed(char* p, std::uint64_t n, int places) {
  __extension__ typedef unsigned __int128 U128;
  const std::uint64_t high = 0x0030303030303030ull | ((0x30ull + n / 100000000) << 56);
  const std::uint64_t low = digits::eight(n % 100000000);
  const int shown = std::max(digits::count(n), places + 1);
  const U128 text = ((static_cast<U128>(low) << 64) | high) >> (8 * (16 - shown));
  const int whole = shown - places;
  std::memcpy(p, &text, 16);
  p += whole;
  if (places == 0) return p;
  *p++ = '.';
  const U128 fraction = text >> (8 * whole);
  std::memcpy(p, &fraction, 16);
  return p + places;
}

// Most floats written plain are page or drawing coordinates, which the exact bounds answer.
char* plain_shortest(char* out, float value) {
  if (!std::isfinite(value)) fatal("plain number form of a value that is not finite");
  if (std::signbit(value)) *out++ = '-';
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  if (detail::Decimal fixed; detail::shortest_fixed(std::fabs(value), fixed) && fixed.digits < 1000000000)
    return put_fixed(out, fixed.digits, -fixed.exponent);
  return put_plain(out, shortest_digits(value), true);
}

void plain_shortest(std::string& out, double value) {
  char buffer[kPlainLength];
  out.append(buffer, plain_shortest(buffer, value));
}

void plain_shortest(std::string& out, float value) {
  char buffer[kPlainLength];
  out.append(buffer, plain_shortest(buffer, value));
}

}  // namespace

namespace {

// True when one of the eight bytes of `word` is below 0x20, '"' or '\\'. Each test is true
// exactly when some byte answers it: a borrow only reaches the bytes above one that does.
bool holds_escaped(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const auto below = [](std::uint64_t w, std::uint64_t n) { return (w - kOnes * n) & ~w & kHigh; };
  return (below(word, 0x20) | below(word ^ (kOnes * '"'), 1) | below(word ^ (kOnes * '\\'), 1)) != 0;
}

bool escaped(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

void write_string(std::string& out, std::string_view text) {
  // Texts that hold nothing to escape, as nearly all do, are found eight bytes at a time and
  // copied whole.
  std::size_t plain = 0;
  for (std::uint64_t word = 0; plain + 8 <= text.size(); plain += 8) {
    std::memcpy(&word, text.data() + plain, 8);
    if (holds_escaped(word)) break;
  }
  while (plain < text.size() && !escaped(static_cast<unsigned char>(text[plain]))) ++plain;
  if (plain == text.size()) {
    const std::size_t at = out.size();
    out.resize(at + text.size() + 2);
    char* p = out.data() + at;
    p[0] = '"';
    if (!text.empty()) std::memcpy(p + 1, text.data(), text.size());
    p[text.size() + 1] = '"';
    return;
  }
  out += '"';
  std::size_t run = 0;  // start of the pending run of bytes written unchanged
  for (std::size_t i = plain; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

namespace {

// The number form of a whole number other than 0 below 2^53 in magnitude, its digits and ".0",
// as drawings are mostly made of them; false, and nothing written, for any other value. Such a
// number is the shortest text of itself: every other whole number of as many digits or fewer
// lies at least 1 away, outside the interval that reads back as it (at most 1/2 either side).
bool write_whole(std::string& out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 9007199254740992.0 && magnitude == std::floor(magnitude)) || magnitude == 0)
    return false;
  const auto whole = static_cast<std::uint64_t>(magnitude);
  const int count = digits::count(whole);
  char text[40];  // a sign, 16 digits and a word's room
  char* p = text;
  if (std::signbit(value)) *p++ = '-';
  p = put_digits(p, Digits{whole, count, count - 1}, 0);
  *p++ = '.';
  *p++ = '0';
  out.append(text, p);
  return true;
}

// The contract's number form of a value, from its own shortest digits.
template <class F>
void write_number(std::string& out, F value) {
  if constexpr (std::is_same_v<F, double>) {
    if (write_whole(out, value)) return;
  }
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (std::signbit(value)) out += '-';
  if (value == 0) {
    out += "0.0";
    return;
  }
  const Digits d = shortest_digits(value);
  if (d.exponent >= -5 && d.exponent <= 15) {
    append_plain(out, d);
    return;
  }
  char text[32];  // 17 digits, a point and a word's room
  out.append(text, put_digits(text, d, 1));
  out += d.exponent < 0 ? "e-" : "e+";
  write_u64(out, static_cast<std::uint64_t>(std::abs(d.exponent)));
}

}  // namespace

void write_f64(std::string& out, double value) { write_number(out, value); }

void RecentNumbers::write(std::string& out, double value) {
  if (write_whole(out, value)) return;  // as quick as a copy
  const auto bits = std::bit_cast<std::uint64_t>(value);
  Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15u) >> 58];
  if (entry.size != 0 && entry.bits == bits) {
    out.append(entry.text, entry.size);
    return;
  }
  const std::size_t start = out.size();
  write_number(out, value);
  const std::size_t size = out.size() - start;
  if (size > sizeof entry.text) return;
  entry.bits = bits;
  entry.size = static_cast<std::uint8_t>(size);
  std::memcpy(entry.text, out.data() + start, size);
}
void write_f32(std::string& out, float value) {
  // A short decimal written at once: its number form is the whole part, a point and its places
  // (".0" for none), as write_number would give it from the same digits.
  std::uint32_t n = 0;
  int k = 0;
  if (short_decimal(value, n, k)) {
    char text[24];
    char* p = text;
    if (std::signbit(value)) *p++ = '-';
    const std::uint32_t places = k == 0 ? 1 : k == 1 ? 10 : 100;
    p = std::to_chars(p, text + sizeof text, n / places).ptr;
    *p++ = '.';
    const std::uint32_t fraction = n % places;
    if (k == 2) {
      *p++ = static_cast<char>('0' + fraction / 10);
      if (fraction % 10 != 0) *p++ = static_cast<char>('0' + fraction % 10);
    } else {
      *p++ = static_cast<char>('0' + fraction);
    }
    out.append(text, static_cast<std::size_t>(p - text));
    return;
  }
  // From 2^24 on, std::to_chars may write a float's exact whole value where that is shorter
  // than its shortest digits with an exponent; answers keep the double that text reads back as.
  if (std::isfinite(value) && std::fabs(value) >= 16777216.0f) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double wide = 0;
    fast_float::from_chars(text, end, wide);
    write_f64(out, wide);
    return;
  }
  write_number(out, value);
}

void write_u64(std::string& out, std::uint64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

void write_i64(std::string& out, std::int64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

void write_plain(std::string& out, double value) { plain_shortest(out, value); }
// The mark-up writers call this for every coordinate: the search's caller and the layout are
// inlined into it, which spares their calls and the moves of the digits between them.
[[gnu::flatten]] char* write_plain(char* out, double value) { return plain_shortest(out, value); }
void write_plain(std::string& out, float value) { plain_shortest(out, value); }
char* write_plain(char* out, float value) { return plain_shortest(out, value); }

std::string display_f64(double value) {
  std::string out;
  if (std::isnan(value)) return "NaN";
  if (std::signbit(value)) out += '-';
  if (std::isinf(value)) return out + "inf";
  if (value == 0) return out + "0.0";
  append_plain(out, shortest_digits(value));
  return out;
}

}  // namespace kavrin_model::json
