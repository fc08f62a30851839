#pragma once
// One comparison run: two deliveries, the run specification and the outside handles in, one run
// result out. Runs on the caller's thread and never fails; problems of the input become findings
// or unreadable names.

#include <cstdint>
#include <optional>
#include <string>

#include "kavrin_engine/jobs.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_io_dwg/read.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/contract/run_spec.hpp"

namespace kavrin_solid::kernel {
class Kernel;
}
namespace kavrin_sheets {
class Reader;
namespace ocr {
class Recogniser;
}
}  // namespace kavrin_sheets

namespace kavrin_engine {

// Told how far the run is and of each finished match; it can neither change nor stop the run.
class Observer {
 public:
  virtual ~Observer() = default;
  // stage 0 loading drawings, 1 forming positions, 2 assembling matches, 3 finished.
  virtual void progress(std::uint8_t stage, std::uint64_t done,
                        std::optional<std::uint64_t> total) = 0;
  virtual void partial(const kavrin_model::contract::Match& match) = 0;
};

// The outside handles of a run; each may be absent.
struct RunHandles {
  kavrin_solid::kernel::Kernel* kernel = nullptr;  // used by nobody else during the call
  kavrin_io_dwg::Reader* dwg = nullptr;
  kavrin_sheets::Reader* pdf = nullptr;
  kavrin_sheets::ocr::Recogniser* ocr = nullptr;
  Runner runner = run_in_turn;  // runs the run's independent jobs (reading drawings)
  // The most entities of DXF drawings the run holds whole (see SideData::load_all).
  std::size_t held_entities = kHeldEntities;
  // The most entities of DXF drawings the run measures at once (see SideData::load_all).
  std::size_t measured_entities = kMeasuredEntities;
};

struct RunStart {
  std::string started_utc;  // YYYY-MM-DDTHH:MM:SSZ; anything else stops the program
  double elapsed_ms = 0;    // copied into the result unchanged
};

// Fills every field of `result`. Side A is absent in a single-sided run.
void run_with(kavrin_model::contract::RunResult& result,
              const kavrin_model::contract::RunSpec& spec, const package::Package* a,
              const package::Package& b, const RunStart& start, Observer& observer,
              const RunHandles& handles);

}  // namespace kavrin_engine
