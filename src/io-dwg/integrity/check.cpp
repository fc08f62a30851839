/*
 * Picks the checker by the file's release code and turns its yes or no into the outcome.
 */
#include "kavrin_io_dwg/integrity.hpp"

#include "releases.hpp"

namespace kavrin_io_dwg::integrity {

Integrity check(std::string_view bytes) {
  // substr clips, so a file shorter than six bytes matches no code and is NotVerifiable.
  const std::string_view code = bytes.substr(0, 6);
  bool intact = false;
  if (code == "AC1012" || code == "AC1014" || code == "AC1015")
    intact = release_2000(bytes);
  else if (code == "AC1018" || code == "AC1024" || code == "AC1027" || code == "AC1032")
    intact = release_2004(bytes);
  else
    return Integrity::NotVerifiable;
  return intact ? Integrity::Verified : Integrity::Damaged;
}

}  // namespace kavrin_io_dwg::integrity
