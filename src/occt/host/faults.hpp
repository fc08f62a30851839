#pragma once
// Faults on request, for the tests of the client: only the kavrin-occt-faults build acts on
// them. A comment "/* kavrin-fault: <fault>-<operation> */" in a STEP text makes the host fail
// in `open` of that text ("-open") or in the next "cut" or "contains". Faults: crash, hang
// (ignoring the time limit), alloc (allocates until refused), alloc-crash (then crashes), exit
// (exit 0 in the middle of the answer), malformed (an answer that is no JSON), oversized (an
// answer announced above the cap).

#include <string_view>

#include "kavrin_occt/frame.hpp"

namespace kavrin_occt::host {

// True when the fault has answered the request itself (or left the host) in place of the kernel.
bool inject_fault(const frame::Call& call, std::string_view payload, int out);

}  // namespace kavrin_occt::host
