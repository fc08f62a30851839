/*
 * Table-driven checks of the exchange file framing and of the length unit names, on short texts
 * built in place without a kernel. The framing table fixes what may surround the head and the end
 * marker. The unit tables fix how a declaration becomes a name, and how a unit context selects,
 * orders and merges those names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavrin_solid/part21.hpp"

namespace kavrin_solid::part21 {
namespace {

// A byte order mark and blanks may precede the head, but a vertical tab may not, and the head is
// case-sensitive. Once the head is found, a missing end gives Truncated rather than NotStep.
TEST(Framing, HeadFirstEndLast) {
  // This marker is 17 bytes long. The bare head, with 13, is refused by the size check, while the
  // case padded to 17 bytes gets as far as comparing the end.
  const std::string end = "END-ISO-10303-21;";
  const struct {
    std::string bytes;
    Framing framing;
  } cases[] = {
      {"ISO-10303-21;" + end, Framing::Framed},
      {"ISO-10303-21;\nHEADER;\nanything at all\n" + end, Framing::Framed},
      {"\xEF\xBB\xBF \t\r\nISO-10303-21;\n" + end + "\n\n", Framing::Framed},
      {"iso-10303-21;\n" + end, Framing::NotStep},
      {"\vISO-10303-21;\n" + end, Framing::NotStep},
      {"x ISO-10303-21;\n" + end, Framing::NotStep},
      {"", Framing::NotStep},
      {" \t\r\n\f", Framing::NotStep},
      {"ISO-10303-21;", Framing::Truncated},
      {"ISO-10303-21;0123", Framing::Truncated},  // 17 bytes in all, no end
      {"ISO-10303-21;\nEND-ISO-10303-21", Framing::Truncated},
      {"ISO-10303-21;\n" + end + "\nmore", Framing::Truncated},
  };
  for (const auto& c : cases) EXPECT_EQ(framing(c.bytes), c.framing) << c.bytes;
}

using Names = std::vector<std::string>;

// Without a context the units come by entity number, so #1 to #4 give cm, dm, km and µm. An empty
// list means that no length unit statement was completed, whereas "other" means one was declared
// but its name is not known.
TEST(LengthUnits, NamesOfTheDeclaredUnits) {
  const struct {
    std::string text;
    Names units;
  } cases[] = {
      {"#12=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));", {"mm"}},
      {"#12 = ( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT( .MILLI. ,\n .METRE. ) );", {"mm"}},
      {"#12=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));", {"m"}},
      {"#12=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.NANO.,.METRE.));", {"other"}},
      {"#1=(LENGTH_UNIT()SI_UNIT(.CENTI.,.METRE.));#2=(LENGTH_UNIT()SI_UNIT(.DECI.,.METRE.));"
       "#3=(LENGTH_UNIT()SI_UNIT(.KILO.,.METRE.));#4=(LENGTH_UNIT()SI_UNIT(.MICRO.,.METRE.));",
       {"cm", "dm", "km", "\xC2\xB5m"}},
      {"#13=(CONVERSION_BASED_UNIT('INCH',#14)LENGTH_UNIT()NAMED_UNIT(#15));", {"inch"}},
      {"#13=(CONVERSION_BASED_UNIT(' Foot ',#14)LENGTH_UNIT()NAMED_UNIT(#15));", {"foot"}},
      {"#13=LENGTH_UNIT();", {"other"}},
      // A ";" in a string ends nothing; a doubled apostrophe leaves the string state as it was.
      {"#5=PRODUCT('a;b','it''s');#12=(LENGTH_UNIT()SI_UNIT(.MILLI.,.METRE.));", {"mm"}},
      // The last statement without ";" is not one.
      {"#12=(LENGTH_UNIT()SI_UNIT(.MILLI.,.METRE.))", {}},
      // A reference beyond 2^64 - 1 is skipped.
      {"#12=(LENGTH_UNIT()SI_UNIT(.MILLI.,.METRE.));"
       "#20=(GLOBAL_UNIT_ASSIGNED_CONTEXT((#18446744073709551616,#12)));",
       {"mm"}},
  };
  for (const auto& c : cases) EXPECT_EQ(length_units(c.text), c.units) << c.text;
}

// Here #11 and #13 are both millimetres, so each expected list also checks that a repeated name is
// kept once, at its first place.
TEST(LengthUnits, TheContextChoosesAndOrders) {
  const std::string units =
      "#11=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
      "#12=(CONVERSION_BASED_UNIT('INCH',#14)LENGTH_UNIT()NAMED_UNIT(#15));\n"
      "#13=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n";
  // The "(3)" before the keyword must not be taken for the reference list. The inch is declared
  // but not referenced, so it stays out.
  EXPECT_EQ(length_units(units + "#20=(GEOMETRIC_REPRESENTATION_CONTEXT(3)"
                                 "GLOBAL_UNIT_ASSIGNED_CONTEXT((#11,#13))REPRESENTATION_CONTEXT('',''));"),
            Names{"mm"});
  EXPECT_EQ(length_units(units), (Names{"mm", "inch"}));
  // A writer that breaks the list after a comma keeps every reference.
  EXPECT_EQ(length_units(units + "#20=(GLOBAL_UNIT_ASSIGNED_CONTEXT((#12,\n#11,#13)));"),
            (Names{"inch", "mm"}));
  // A reference that names no length unit gives an empty list; it does not fall back to the
  // declared units.
  EXPECT_EQ(length_units(units + "#20=(GLOBAL_UNIT_ASSIGNED_CONTEXT((#99)));"), Names{});
}

}  // namespace
}  // namespace kavrin_solid::part21
