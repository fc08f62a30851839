/*
 * Writes a double as text with a maximum number of decimals and the separators of one language.
 * The value is first expanded to plain decimal digits; rounding, carrying and the trimming of
 * zeros work on those digits, and sign, grouping and decimal mark are added last. The locale thus
 * affects only the final step, and is not consulted for NaN and infinities.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "kavrin_report/text/catalogs.hpp"
#include "kavrin_report/text/message.hpp"

namespace kavrin_report::text {

namespace {

struct NumberForm {
  std::string_view decimal;
  std::string_view group;
  std::size_t grouping_from;  // the fewest integer digits that are grouped
};

// By catalogue index.
constexpr std::array<NumberForm, locale_codes.size()> number_forms{{
    {".", ",", 4},
    {",", ".", 4},
    {",", "\u202F", 4},
    {",", ".", 5},
    {",", ".", 5},
    {",", "\u00A0", 5},
}};

constexpr int exact_digits = 40;

}  // namespace

std::string number(std::string_view locale, int decimals, double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const std::size_t d = static_cast<std::size_t>(std::clamp(decimals, 0, exact_digits));

  // The exact decimal expansion, correctly rounded at the 40th fraction digit; 1e308 takes 350
  // characters. A whole number below 2^53 is its integer digits, written directly.
  std::array<char, 400> buffer;
  const double magnitude = std::fabs(value);
  const bool whole = magnitude < 9007199254740992.0 && std::floor(magnitude) == magnitude;
  const auto written =
      whole ? std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                            static_cast<std::uint64_t>(magnitude))
            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                            std::chars_format::fixed, exact_digits);
  if (written.ec != std::errc()) kavrin_model::fatal("a double's expansion fits 400 characters");
  const std::string_view expansion(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
  const std::size_t point = whole ? expansion.size() : expansion.find('.');

  // Integer digits and the kept fraction digits, then half up on the one next digit.
  std::string digits(expansion.substr(0, point));
  if (!whole) digits.append(expansion.substr(point + 1, d));
  std::size_t integer_digits = point;
  // At 40 decimals to_chars has already rounded and there is no further digit to read. Below that
  // one digit decides, since the expansion shows on which side of a tie the double lies.
  if (!whole && d < exact_digits && expansion[point + 1 + d] >= '5') {
    std::size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    // Every kept digit was 9. For 9999.995 at 2 decimals, 999999 becomes 000000 and then 1000000
    // with 5 integer digits; trimming leaves 10000.
    if (at == 0) {
      digits.insert(digits.begin(), '1');
      ++integer_digits;
    } else {
      ++digits[at - 1];
    }
  }
  while (digits.size() > integer_digits && digits.back() == '0') digits.pop_back();

  const NumberForm& form = number_forms[locale_index(locale)];
  std::string out;
  // Tested after rounding, so -0.0004 at 3 decimals is written 0, without a sign.
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  if (value < 0 && !zero) out += '-';
  for (std::size_t i = 0; i < integer_digits; ++i) {
    // A separator goes wherever a multiple of three digits remains: 1234567 gets one at i = 1 and
    // at i = 4.
    if (i > 0 && integer_digits >= form.grouping_from && (integer_digits - i) % 3 == 0) {
      out += form.group;
    }
    out += digits[i];
  }
  if (digits.size() > integer_digits) {
    out += form.decimal;
    out.append(digits, integer_digits);
  }
  return out;
}

}  // namespace kavrin_report::text
