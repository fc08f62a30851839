#pragma once
// The run folder of a compare with "--output": its files and run.json, the state document.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_cli/complaint.hpp"
#include "kavrin_model/json/value.hpp"
#include "kavrin_platform/whole.hpp"

namespace kavrin::out {

struct RunError {
  std::string code;
  std::string message;
};

struct Run {
  std::string folder;              // as the command received it
  std::vector<std::string> files;  // written into the folder so far, in order
  kavrin_model::json::Object base; // copied into every run.json

  // Makes or takes the folder (created 0700; an empty one is taken and set to 0700), writes
  // run.json "running" and records the run in WRITING.
  static Done begin(const std::string& folder, kavrin_model::json::Object base);

  // Writes run.json (pretty, final line feed, 0600) and gives the document as written, or the
  // error text.
  kavrin_model::Result<std::string, std::string> state(std::string_view state_text,
                                                       const std::optional<RunError>& error) const;

  // Removes the files written into the folder and writes run.json with the state; never fails.
  void ended(std::string_view state_text, const RunError& error);
};

// The run folder being written. Held by every write of a file named on the command line or into
// the run folder, and by the abort path until the process ends.
struct Writing {
  std::mutex lock;
  std::optional<Run> run;
};
extern Writing WRITING;

// Writes one file into the current run folder (never replacing; 0600) and records its name.
Done into_run(const std::string& name, std::string_view bytes);
Done into_run(const std::string& name, const platform::Pieces& bytes);

// Merges the members of `end` (when an object) into the base, writes run.json "done", ends the
// run and gives the document as written.
Outcome<std::string> finish_run(const kavrin_model::json::Value& end);

// A complaint ends the command: a recorded run is taken out of WRITING and ended "failed" with
// the complaint's code and message.
void fail_run(const Complaint& complaint);

// The abort path: waits for a write in progress, kills the running reader program, ends a
// recorded run "aborted", complains and ends the process with status 3.
[[noreturn]] void abort();

}  // namespace kavrin::out
