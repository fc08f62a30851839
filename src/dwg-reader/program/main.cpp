// kavrin-dwg: one DWG drawing on standard input, its description "kavrin.dwg/1" on standard
// output. Status 0 for every answer, refusals included; 3 for a failure of the program itself,
// with one line on standard error.

#include <unistd.h>

#include <csignal>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "filter.hpp"
#include "kavrin_dwg/describe.hpp"

namespace {

using namespace kavrin_dwg;

// The write's own result is dropped: the status is 3 either way, and callers return it directly.
int complain(std::string_view line) {
  const std::string text = std::string(line) + "\n";
  const std::string_view parts[] = {text};
  program::write_all(STDERR_FILENO, parts);
  return 3;
}

int filter() {
  std::string input;
  const auto status = program::read_whole(
      [](char* buffer, std::size_t size) { return ::read(STDIN_FILENO, buffer, size); }, input);
  // Both refusals come before anything is written to standard output, so a caller sees it empty.
  if (status == program::InputStatus::TooLarge) return complain("kavrin-dwg: more than 256 MiB");
  if (status == program::InputStatus::Failed) return complain("kavrin-dwg: kavrin_dwg::InputFailed");
  OwnLibrary library;
  const Answer answer = describe(input, library);
  // The parts are views into `answer`, which must stay alive and unchanged until write_all
  // returns.
  std::vector<std::string_view> parts = {answer.head};
  for (const std::string& chunk : answer.groups) parts.push_back(chunk);
  parts.push_back(answer.tail);
  // Some of the answer may already have gone out when this fails; only the status tells that it is
  // incomplete.
  if (!program::write_all(STDOUT_FILENO, parts))
    return complain("kavrin-dwg: kavrin_dwg::OutputFailed");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // By default a write to a closed pipe would kill the process; ignored, the signal turns into an
  // EPIPE failure that ends in status 3.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    // Skips the program's name. An argc of 0 gives an empty span, which means the filter.
    switch (program::mode_of({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)})) {
      case program::Mode::Usage:
        return complain("usage: kavrin-dwg < file.dwg > groups.json");
      case program::Mode::Version: {
        const std::string line = "kavrin.dwg/1 " + std::string(kVersion) + "\n";
        const std::string_view parts[] = {line};
        return program::write_all(STDOUT_FILENO, parts)
                   ? 0
                   : complain("kavrin-dwg: kavrin_dwg::OutputFailed");
      }
      case program::Mode::Filter:
        return filter();
    }
  } catch (const std::bad_alloc&) {
    // This type and length_error derive from std::exception, so their handlers must stand before
    // the general one to keep their own lines.
    return complain("kavrin-dwg: std::bad_alloc");
  } catch (const std::length_error&) {
    return complain("kavrin-dwg: std::length_error");
  } catch (const std::exception&) {
    return complain("kavrin-dwg: std::exception");
  }
  return 3;
}
