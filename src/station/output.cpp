// The reader of a job's standard error.

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "kavrin_model/utf8.hpp"
#include "kavrin_station/runner.hpp"

namespace kavrin_station {

namespace {

constexpr std::size_t CAP = 65'536;

// Whether `tail` (1 to 3 bytes) can begin a UTF-8 sequence that more bytes would complete.
bool incomplete_sequence(std::string_view tail) {
  for (const char filler : {'\x80', '\xbf'}) {
    std::string completed(tail);
    const auto lead = static_cast<unsigned char>(tail[0]);
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    if (length <= tail.size()) return false;
    completed.append(length - tail.size(), filler);
    if (kavrin_model::valid_utf8(completed)) return true;
  }
  return false;
}

// The text of the bytes taken: a sequence that the cap cut short is left out.
std::string as_text(std::string bytes, bool capped) {
  if (capped) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
      const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
      if ((byte & 0xc0) == 0x80) continue;  // a continuation byte: look further back
      if (byte >= 0xc0 && incomplete_sequence(std::string_view(bytes).substr(bytes.size() - back))) {
        bytes.resize(bytes.size() - back);
      }
      break;
    }
  }
  if (!kavrin_model::valid_utf8(bytes)) return {};
  return bytes;
}

}  // namespace

std::string read_capped_output(kavrin::Fd pipe, const std::atomic<bool>* abandoned) {
  std::string bytes(CAP, '\0');
  std::size_t have = 0;
  while (have < CAP) {
    if (abandoned != nullptr) {
      if (abandoned->load()) break;
      pollfd ready{pipe.get(), POLLIN, 0};
      const int n = ::poll(&ready, 1, 50);
      if (n == 0 || (n < 0 && errno == EINTR)) continue;
      if (n < 0) break;
    }
    const ssize_t n = ::read(pipe.get(), bytes.data() + have, CAP - have);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  pipe.reset();
  bytes.resize(have);
  return as_text(std::move(bytes), have == CAP);
}

}  // namespace kavrin_station
