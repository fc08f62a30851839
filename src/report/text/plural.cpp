/*
 * Chooses the plural category of a number by the rules of the language at a catalogue index, and
 * names it. Parser::plural compares that name with the selectors of a message, so the strings must
 * stay those the texts use.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include "kavrin_report/text/message.hpp"

namespace kavrin_report::text {

std::string_view plural_name(Plural category) {
  switch (category) {
    case Plural::One: return "one";
    case Plural::Few: return "few";
    case Plural::Many: return "many";
    case Plural::Other: return "other";
  }
  kavrin_model::fatal("plural_name of an unknown category");
}

Plural plural_category(std::size_t locale_index, double value) {
  if (std::isnan(value)) return Plural::Other;
  // The whole part of |v|; values from 2^64 on (infinities too) count as the largest integer,
  // since converting them would be undefined.
  const double magnitude = std::fabs(value);
  const std::uint64_t i = magnitude >= 18446744073709551616.0
                              ? std::numeric_limits<std::uint64_t>::max()
                              : static_cast<std::uint64_t>(magnitude);
  // Negatives do not count as whole, so -1 is other in Polish; zero of either sign does.
  const bool whole = !(value < 0) && std::floor(magnitude) == magnitude;
  const bool millions = whole && i != 0 && i % 1000000 == 0;
  switch (locale_index) {
    case 2:  // fr
      // Decided on the whole part alone, so 0, 1.9 and -1.5 are all one.
      if (i <= 1) return Plural::One;
      return millions ? Plural::Many : Plural::Other;
    case 3:  // it
    case 4:  // es
      if (value == 1) return Plural::One;
      return millions ? Plural::Many : Plural::Other;
    case 5: {  // pl
      if (!whole) return Plural::Other;
      if (i == 1) return Plural::One;
      const std::uint64_t tens = i % 100;
      // Endings 12 to 14 are excepted: 22 is few, but 112 leaves 12 in tens and is many.
      if (i % 10 >= 2 && i % 10 <= 4 && !(tens >= 12 && tens <= 14)) return Plural::Few;
      return Plural::Many;
    }
    default:  // en, de
      return value == 1 ? Plural::One : Plural::Other;
  }
}

}  // namespace kavrin_report::text
