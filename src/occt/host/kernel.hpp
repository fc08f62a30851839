#pragma once
// The host's side of the kernel: OCCT documents and shapes under the numbers the client gave.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "kavrin_occt/frame.hpp"

namespace kavrin_occt::host {

// One framed kernel answer: {"ok": …} or {"error": …}.
struct Reply {
  std::string bytes;
};

class Kernel {
 public:
  Kernel();
  ~Kernel();
  // Performs one request within its time limit and answers it; never throws.
  Reply perform(const frame::Call& call, std::string_view payload, const frame::Head& head);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kavrin_occt::host
