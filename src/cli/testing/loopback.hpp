/*
 * Lets tests talk to an HTTP server at the byte level, so that they can send partial or malformed
 * requests and watch when the connection closes. A client connects on construction, and its
 * reading methods share one buffer of bytes received but not yet consumed. An answer is cut from
 * the front of that buffer and the rest is kept, so several answers on one connection can be read
 * in turn. Waits go through poll with a time limit, so a silent peer gives a failed result instead
 * of a hang.
 */
#pragma once
// Test support: a raw HTTP client over loopback, and a listening socket on a free port.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavrin::testing {

// A socket listening on 127.0.0.1 at a port the system chose; the port is in `port`.
inline int listen_loopback(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, which asks the system for a free one; getsockname then tells which it
  // chose.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 128) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  // Written only on success, in host byte order. The caller owns the returned descriptor and must
  // close it.
  port = ntohs(address.sin_port);
  return fd;
}

// Fields keep their order of arrival and their duplicates.
struct Answer {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> fields;
  std::string body;

  // The value of the first field of this name (exact case), or nothing.
  std::optional<std::string> field(std::string_view name) const {
    for (const auto& [n, v] : fields) {
      if (n == name) return v;
    }
    return std::nullopt;
  }
};

class Client {
 public:
  // A refused connection does not throw, so callers check connected(). TCP_NODELAY makes small
  // pieces go out without waiting to be merged with later ones.
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  // The source is left with -1, so its destructor does not close the descriptor that now belongs
  // here.
  Client(Client&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), connected_(other.connected_), pending_(std::move(other.pending_)) {}
  Client& operator=(Client&&) = delete;
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool connected() const { return connected_; }
  int fd() const { return fd_; }

  // Loops because one call may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into
  // a false result rather than a SIGPIPE that would end the test process.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Bytes until `ms` milliseconds pass without any; `closed` tells whether the peer closed.
  std::string read_for(int ms, bool* closed = nullptr) {
    // Bytes left over from an earlier answer come first. The wait restarts after each piece, so a
    // peer that keeps sending can hold this call well beyond `ms`.
    std::string got = std::move(pending_);
    pending_.clear();
    for (;;) {
      pollfd one{fd_, POLLIN, 0};
      if (::poll(&one, 1, ms) <= 0) break;
      char piece[65536];
      const ssize_t n = ::recv(fd_, piece, sizeof piece, 0);
      if (n <= 0) {
        if (closed) *closed = true;
        return got;
      }
      got.append(piece, static_cast<std::size_t>(n));
    }
    if (closed) *closed = false;
    return got;
  }

  // Whether the peer closes the connection within `ms` milliseconds (bytes are dropped).
  bool closes_within(int ms) {
    // The end is fixed once, so a peer that keeps sending cannot extend the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd one{fd_, POLLIN, 0};
      if (::poll(&one, 1, static_cast<int>(left)) <= 0) return false;
      char piece[4096];
      if (::recv(fd_, piece, sizeof piece, 0) <= 0) return true;
    }
  }

  // One answer (framed by Content-Length; a HEAD answer or 204 has no body), within `ms`.
  std::optional<Answer> answer(int ms = 5000, bool bodiless = false) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string& b = pending_;
    for (;;) {
      const std::size_t end = b.find("\r\n\r\n");
      if (end != std::string::npos) {
        Answer a;
        // A view into the buffer, valid only until fill() appends to it; the status and fields are
        // therefore copied out before the body is awaited.
        std::string_view head(b.data(), end);
        const std::size_t line_end = head.find("\r\n");
        const std::string_view status_line = head.substr(0, line_end);
        // Twelve characters reach just past the code: in "HTTP/1.1 200" it starts at offset 9.
        if (status_line.size() < 12) return std::nullopt;
        a.status = std::stoi(std::string(status_line.substr(9, 3)));
        std::size_t at = line_end == std::string_view::npos ? head.size() : line_end + 2;
        while (at < head.size()) {
          std::size_t next = head.find("\r\n", at);
          if (next == std::string_view::npos) next = head.size();
          const std::string_view line = head.substr(at, next - at);
          const std::size_t colon = line.find(": ");
          a.fields.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 2)));
          at = next + 2;
        }
        std::size_t length = 0;
        // A HEAD answer may announce a length without sending a body, so waiting for those bytes
        // would run into the deadline.
        if (auto l = a.field("Content-Length"); l && !bodiless) length = std::stoul(*l);
        while (b.size() < end + 4 + length) {
          if (!fill(until)) return std::nullopt;
        }
        a.body = b.substr(end + 4, length);
        b.erase(0, end + 4 + length);
        // An interim 100 is dropped and the search goes on for the final answer, under the same
        // deadline.
        if (a.status == 100) continue;
        return a;
      }
      if (!fill(until)) return std::nullopt;
    }
  }

  // The body length of one answer whose body bytes are read and dropped as they come (for
  // large bodies, which answer() would gather), within `ms`.
  std::optional<std::uint64_t> drained_answer(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (!fill(until)) return std::nullopt;
    }
    const std::string_view head(pending_.data(), end);
    const std::size_t at = head.find("\r\nContent-Length: ");
    if (at == std::string_view::npos) return std::nullopt;
    // 18 is the length of the searched text, including its leading line break; the conversion
    // stops at the first non-digit.
    const std::uint64_t length = std::stoull(std::string(head.substr(at + 18)));
    std::uint64_t left = length;
    // Part of the body may have arrived with the head: with `end` at 100 and 604 bytes pending,
    // 604 - 100 - 4 = 500 are already here.
    const std::size_t here = static_cast<std::size_t>(std::min<std::uint64_t>(left, pending_.size() - end - 4));
    pending_.erase(0, end + 4 + here);
    left -= here;
    std::vector<char> piece(1 << 20);
    while (left > 0) {
      pollfd one{fd_, POLLIN, 0};
      if (::poll(&one, 1, ms) <= 0 || std::chrono::steady_clock::now() > until) return std::nullopt;
      // Asks for no more than is left, so bytes of a following answer stay in the socket.
      const ssize_t n = ::recv(fd_, piece.data(), std::min<std::uint64_t>(left, piece.size()), 0);
      if (n <= 0) return std::nullopt;
      left -= static_cast<std::uint64_t>(n);
    }
    return length;
  }

 private:
  // Appends whatever one receive delivers. False means that time ran out, the peer closed or the
  // receive failed; bytes already pending are kept.
  bool fill(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd one{fd_, POLLIN, 0};
    if (::poll(&one, 1, static_cast<int>(left)) <= 0) return false;
    char piece[65536];
    const ssize_t n = ::recv(fd_, piece, sizeof piece, 0);
    if (n <= 0) return false;
    pending_.append(piece, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  bool connected_ = false;
  std::string pending_;
};

}  // namespace kavrin::testing
