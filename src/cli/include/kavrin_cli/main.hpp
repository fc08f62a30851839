#pragma once
// The entry of the kavrin program and its commands.

#include <cstdint>
#include <string>
#include <vector>

#include "kavrin_cli/complaint.hpp"
#include "kavrin_cli/load.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin {

// Start-up and dispatch; gives the exit status of the process.
int main(int argc, char** argv);

// Turns SIGINT, SIGTERM and SIGHUP into out::abort on a thread of its own; silent when the
// signals cannot be taken.
void watch_for_abort();

// Whole UTC seconds since 1970 as YYYY-MM-DDTHH:MM:SSZ; a time before 1970 reads as 1970.
std::string utc_text(std::int64_t seconds);

// The one engine call: start time, readers found, elapsed time stamped.
kavrin_model::contract::RunResult run_now(const kavrin_model::contract::RunSpec& spec,
                                          const Delivery* a, const Delivery& b);

// The capabilities document, looked up afresh.
kavrin_model::json::Value abilities();

// How a run ended for a script: "same" 0, "changed" 1, "review" 2.
struct RunOutcome {
  const char* text;
  int status;
};
RunOutcome outcome_of(const kavrin_model::contract::RunResult& result);

Ending compare(const std::vector<std::string>& arguments);
Ending report(const std::vector<std::string>& arguments);

}  // namespace kavrin
