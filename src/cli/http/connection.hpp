#pragma once
// A connection of the HTTP layer, shared by the I/O thread and the request that holds it.

#include <cstdint>
#include <string>

#include "kavrin_cli/http.hpp"
#include "kavrin_cli/posix.hpp"

namespace kavrin::http {

struct Connection {
  Fd fd;
  std::uint64_t serial = 0;  // accept order
  std::string buffer;        // bytes received and not yet used
  std::size_t scanned = 0;   // how far head_end looked into `buffer`
  Head head;
  Clock::time_point since;   // the head must be complete kHeaderTime after this
  bool started = false;      // a request has begun (bytes after the last answer)
  bool idle = false;         // kept alive after an answer, nothing received since
  Clock::time_point drain_until;  // closing: unread bytes are taken until then
  bool draining = false;
  bool peer_closed = false;   // the client's end of the stream has arrived
  bool body_done = false;    // the request's body has been read to its end
  bool continued = false;    // "100 Continue" has been sent
  bool in_lane = false;      // registered in the request threads' epoll set
};

// Writes all bytes; false when the peer is gone or a write makes no progress for kWriteStall.
bool send_all(int fd, std::string_view first, std::string_view second);

}  // namespace kavrin::http
