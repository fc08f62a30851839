#include "kavrin_model/run_id.hpp"

#include "kavrin_model/ids.hpp"

namespace kavrin_model {

std::string run_id(const contract::RunSpec& spec) {
  // Writing the compact text cannot fail: a lack of memory ends the program, so there is no
  // fallback text that distinct specifications could share.
  return ids::stable_id("r", {json::to_text(spec), kEngineVersion});
}

}  // namespace kavrin_model
