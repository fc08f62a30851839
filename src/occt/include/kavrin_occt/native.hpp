#pragma once
// The geometry kernel of the command line: OCCT in a child program, `kavrin-occt`, one per
// kernel. A crash, a hang or exhausted memory in the host costs the operation under way and the
// handles held at that moment, never the caller; the next operation starts a fresh host.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "kavrin_solid/kernel/wire.hpp"

namespace kavrin_occt {

namespace detail {
struct Host;
}

using kavrin_solid::kernel::KernelError;

// The kernel's text for an error of the hosting layer.
KernelError err(std::string_view display_text);

// The process-wide kernel module: the host program to start. Looked for once per process; a
// failure is kept and answered to every later start.
struct Module {
  std::string host;
};
kavrin_model::Result<const Module*, KernelError> module();

class Native final : public kavrin_solid::kernel::wire::Client {
 public:
  // Starts one host whose counted memory may grow to `limit` bytes.
  static kavrin_model::Result<std::unique_ptr<Native>, KernelError> start(std::uint64_t limit);
  // The same with the host program named by the caller instead of the module's, for comparing
  // builds of the host; nothing is remembered of its failures.
  static kavrin_model::Result<std::unique_ptr<Native>, KernelError> start_program(
      const std::string& program, std::uint64_t limit);
  ~Native() override;
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  // The running host's process id, if one runs.
  std::optional<pid_t> host_pid() const;

  // The host's counted heap in bytes: in use now, and the most in use since the host started.
  struct HostMemory {
    std::uint64_t in_use = 0;
    std::uint64_t peak = 0;
  };
  kavrin_solid::kernel::Result<HostMemory> host_memory();

  // The operations asked of the kernel so far (each one exchange with a host).
  std::uint64_t calls() const { return calls_; }

 protected:
  kavrin_solid::kernel::Result<std::string> exchange(std::string_view request,
                                                      std::string_view payload) override;
  KernelError unreadable(const kavrin_solid::kernel::wire::Unreadable& why) override;

 private:
  Native(std::string program, std::uint64_t limit);
  // The failure of the host under way: it is ended and every handle forgotten.
  KernelError host_failed(std::string what);

  std::string program_;
  std::uint64_t limit_;
  std::optional<std::uint64_t> seconds_;  // KAVRIN_OCCT_SECONDS
  std::unique_ptr<detail::Host> host_;
  std::optional<KernelError> gave_up_;  // a restart that failed: the kernel is given up
  std::uint64_t calls_ = 0;
};

}  // namespace kavrin_occt
