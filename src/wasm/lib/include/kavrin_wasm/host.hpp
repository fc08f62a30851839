#pragma once
// What the module asks of the page that hosts it: a clock, progress and finished matches of a
// running comparison, answers to reader questions and the geometry kernel's answers. The module build calls its imports; tests
// pass their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrin_wasm {

class Host {
 public:
  virtual ~Host() = default;
  // Milliseconds of a monotonic clock, with fraction.
  virtual double now_ms() = 0;
  // stage 0 reading files, 1 forming positions, 2 comparing pairs, 3 finished; total −1 when
  // unknown.
  virtual void progress(std::int32_t stage, std::uint32_t done, std::int32_t total) = 0;
  // One finished match as its JSON text.
  virtual void partial(std::string_view match) = 0;
  // The answer to a reader question ("pdf " or "ocr " and a content id), or none.
  virtual std::optional<std::string> tool(std::string_view name, std::string_view input) = 0;
  // The framed answer of the geometry kernel to one request (JSON text and the payload that
  // only "open" uses), or none when the page has no kernel.
  virtual std::optional<std::string> kernel(std::string_view /*request*/, std::string_view /*payload*/) {
    return std::nullopt;
  }
};

}  // namespace kavrin_wasm
