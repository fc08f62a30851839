#pragma once
// Two cheap questions of a STEP exchange file, asked before the kernel sees it: is it framed
// as one, and which length units does it declare. Neither parses the exchange structure.

#include <string>
#include <string_view>
#include <vector>

namespace kavrin_solid::part21 {

enum class Framing { Framed, NotStep, Truncated };

// The head "ISO-10303-21;" first (after a byte-order mark and ASCII white space) and the end
// "END-ISO-10303-21;" last (before trailing ASCII white space); byte-exact.
Framing framing(std::string_view bytes);

// The distinct length units the text declares, in the order of the unit context when there is
// one, else by entity number: "mm", "cm", "dm", "km", "µm", "m", a conversion-based unit's own
// name lower-cased ("inch"), or "other".
std::vector<std::string> length_units(std::string_view text);

}  // namespace kavrin_solid::part21
