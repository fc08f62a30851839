// Fuzz target for the HTTP layer's parser: the bytes are one connection's stream; heads are
// taken one after the other, each followed by its body (Content-Length or chunked), as the
// service would read them.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_cli/http.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin::http;
  std::string_view stream(reinterpret_cast<const char*>(data), size);
  Head head;
  for (;;) {
    stream.remove_prefix(empty_lines(stream));
    std::size_t scanned = 0;
    const auto end = head_end(stream, scanned);
    if (!end || *end > kHeaderLimit) return 0;
    head.bytes.assign(stream.substr(0, *end));
    stream.remove_prefix(*end);
    if (!parse_head(head)) return 0;
    if (head.fields.size() > kFieldLimit) __builtin_trap();
    std::string body;
    if (const Field* coding = head.first("Transfer-Encoding")) {
      if (!same_word(coding->value, "chunked")) return 0;
      Chunked chunked;
      if (chunked.feed(stream, body, 4096) != Chunked::State::Done) return 0;
      if (body.size() > 4096) __builtin_trap();
    } else if (const Field* length = head.first("Content-Length")) {
      std::size_t n = 0;
      const auto [at, error] =
          std::from_chars(length->value.data(), length->value.data() + length->value.size(), n);
      if (error != std::errc() || n > stream.size()) return 0;
      stream.remove_prefix(n);
    }
  }
}
