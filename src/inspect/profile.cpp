/*
 * Builds a profile that cuts layer CUT and etches layer ETCH.
 */
#include "kavrin_inspect/profile.hpp"

namespace kavrin_inspect {

Profile Profile::cut_etch() {
  return {{{"CUT", Process::Cut}, {"ETCH", Process::Etch}}, 0.001, std::nullopt};
}

}  // namespace kavrin_inspect
