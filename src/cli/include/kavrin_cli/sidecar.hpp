#pragma once
// The reader programs: outside programs started as child processes, bytes in, answer bytes out.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_io_dwg/read.hpp"
#include "kavrin_process/child.hpp"
#include "kavrin_sheets/model.hpp"
#include "kavrin_sheets/ocr.hpp"

namespace kavrin::sidecar {

// The reader program running at this moment, as a pidfd of the child (which leads its own
// process group). Emptied before the child is reaped, so the abort path never signals a
// recycled process.
struct Running {
  std::mutex lock;
  int pidfd = -1;
  int group = 0;  // the child's process id, its group's id
};
extern Running RUNNING;

// Under RUNNING's lock: kills the running reader program and its process group. Used by the
// abort path, which already holds out::WRITING.
void kill_running();

using process::Limit;

// The limits of one call: its time and the largest answer in bytes.
struct Bounds {
  Limit time;
  std::uint64_t size = 0;
};

// Runs `program` with no arguments and an empty environment, the input on its standard input,
// its standard error discarded; the answer is its standard output when it closed that after at
// most `size_limit` bytes and exited with 0 within the time limit, and wrote something. Every
// other outcome is nothing, and the child (with its group) is killed and reaped. Never fails.
std::optional<std::string> ask(const std::string& program, std::string_view input, Limit limit,
                               std::uint64_t size_limit);

using process::find_program;
using process::seconds_from;

}  // namespace kavrin::sidecar

namespace kavrin::dwg {

struct Sidecar final : kavrin_io_dwg::Reader {
  std::string program;
  std::optional<std::uint64_t> seconds;  // KAVRIN_DWG_SECONDS; else 30 s + 1 s per whole MiB

  static std::optional<Sidecar> find();
  // The limits for an input of n bytes; answers of at most 64 × n + 16 MiB (saturating).
  sidecar::Bounds bounds(std::uint64_t input_size) const;
  std::optional<std::string> read(std::string_view dwg) override;
};

}  // namespace kavrin::dwg

namespace kavrin::pdf {

struct Sidecar final : kavrin_sheets::Reader {
  Sidecar(std::string program_path, std::optional<std::uint64_t> limit_seconds)
      : program(std::move(program_path)), seconds(limit_seconds) {}

  std::string program;
  std::optional<std::uint64_t> seconds;  // KAVRIN_PDF_SECONDS; else 60 s + 2 s per whole MiB

  static std::optional<Sidecar> find();
  // The limits for an input of n bytes; answers of at most 64 × n + 256 MiB (saturating).
  sidecar::Bounds bounds(std::uint64_t input_size) const;
  std::optional<std::string> read(std::string_view pdf) override;
};

}  // namespace kavrin::pdf

namespace kavrin::ocr {

struct Sidecar final : kavrin_sheets::ocr::Recogniser {
  Sidecar(std::string program_path, std::uint64_t limit_seconds)
      : program(std::move(program_path)), seconds(limit_seconds) {}

  std::string program;
  std::uint64_t seconds = 30;  // KAVRIN_OCR_SECONDS or 30

  static std::optional<Sidecar> find();
  // The limits for a picture of any size: its seconds, answers of at most 1 MiB.
  sidecar::Bounds bounds(std::uint64_t input_size) const;
  std::optional<std::string> read(std::string_view pgm) override;
};

}  // namespace kavrin::ocr
