// One request on the thread that handles it: its body, read on demand, and its one answer.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include "connection.hpp"

namespace kavrin::http {
namespace {

std::string_view reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 421: return "Misdirected Request";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Whether a comma-separated field value lists `word`, any letter case.
bool lists(std::string_view value, std::string_view word) {
  // For "close, TE" the rounds compare "close" and then "TE". Without a comma, substr takes the
  // whole rest and the loop ends after it.
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    std::string_view item = value.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (same_word(item, word)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// The field may occur several times, so each occurrence is searched, not just the one Head::first
// would give.
bool connection_lists(const Head& head, std::string_view word) {
  for (const Field& field : head.fields) {
    if (same_word(field.name, "Connection") && lists(field.value, word)) return true;
  }
  return false;
}

// HTTP/1.1 connections persist unless "close" is listed; HTTP/1.0 ones end unless "keep-alive" is
// listed.
bool keeps_alive(const Head& head) {
  return head.minor == 1 ? !connection_lists(head, "close") : connection_lists(head, "keep-alive");
}

// A Content-Length of digits only.
std::optional<std::uint64_t> length_of(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first byte that is no digit, so "12a" leaves the end short and is
  // refused, as are a sign and a number too large for 64 bits.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Waits until the socket can be read or written; false at the stall limit or the deadline.
bool wait_for(int fd, short events, Clock::duration stall, Clock::time_point deadline) {
  const auto now = Clock::now();
  const auto until = std::min(now + stall, deadline);
  if (until <= now) return false;
  // The cast cuts off fractions, so 0.4 ms would become 0 and poll would return at once; adding
  // one rounds the wait up.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
  pollfd one{fd, events, 0};
  for (;;) {
    const int n = ::poll(&one, 1, static_cast<int>(ms));
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

// More bytes from the socket into `buffer`; false at the end of the stream, an error or a stall.
bool receive_more(Connection& c, Clock::time_point deadline) {
  char piece[16'384];
  for (;;) {
    const ssize_t n = ::recv(c.fd.get(), piece, sizeof piece, 0);
    if (n > 0) {
      c.buffer.append(piece, static_cast<std::size_t>(n));
      return true;
    }
    // The callers ask for more only while the body is incomplete, so an end of stream here means a
    // body cut short.
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!wait_for(c.fd.get(), POLLIN, kBodyStall, deadline)) return false;
  }
}

}  // namespace

// Head and body go out in one call where the socket takes them. The stall limit applies to each
// wait, so a slow client that keeps taking bytes is not cut off.
bool send_all(int fd, std::string_view first, std::string_view second) {
  while (!first.empty() || !second.empty()) {
    iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                      {const_cast<char*>(second.data()), second.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the process.
    const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (!wait_for(fd, POLLOUT, kWriteStall, Clock::time_point::max())) return false;
      continue;
    }
    auto sent = static_cast<std::size_t>(n);
    // With 100 and 500 bytes to send and 250 sent, the first part loses 100 and the second 150,
    // and the next round goes on from there.
    const std::size_t from_first = std::min(sent, first.size());
    first.remove_prefix(from_first);
    second.remove_prefix(std::min(sent - from_first, second.size()));
  }
  return true;
}

Request::Request(Server* server, std::unique_ptr<Connection> connection)
    : server_(server), connection_(std::move(connection)) {
  const Head& h = connection_->head;
  const Field* length = h.first("Content-Length");
  // A malformed Content-Length is not equal to zero, so the body counts as unread and read_body
  // reports it as Broken.
  connection_->body_done = !h.first("Transfer-Encoding") &&
                           (!length || length_of(length->value) == std::uint64_t{0});
}

// The source is marked as answered and loses its connection, so its destructor gives nothing back.
Request::Request(Request&& other) noexcept
    : server_(other.server_),
      connection_(std::move(other.connection_)),
      answered_(std::exchange(other.answered_, true)) {}

Request::~Request() {
  // A connection still held here was never answered, and it is closed rather than kept.
  if (connection_) server_->give_back(std::move(connection_), false);
}

// Valid only until the answer, which moves the connection out.
const Head& Request::head() const { return connection_->head; }

// On failure body_done stays false, so the answer that follows closes the connection. After a
// success a second call returns an empty string, since the body is handed out once.
kavrin_model::Result<std::string, Request::BodyError> Request::read_body(
    std::size_t limit, Clock::time_point deadline) {
  Connection& c = *connection_;
  const Head& h = c.head;
  if (c.body_done) return std::string();
  if (h.minor == 1 && !c.continued) {
    const Field* expect = h.first("Expect");
    if (expect && same_word(expect->value, "100-continue")) {
      c.continued = true;
      if (!send_all(c.fd.get(), "HTTP/1.1 100 Continue\r\n\r\n", {})) {
        return kavrin_model::fail(BodyError::Broken);
      }
    }
  }
  std::string body;
  if (const Field* coding = h.first("Transfer-Encoding")) {
    if (!same_word(coding->value, "chunked")) return kavrin_model::fail(BodyError::Broken);
    Chunked chunked;
    for (;;) {
      std::string_view in = c.buffer;
      const auto state = chunked.feed(in, body, limit);
      // `in` is a view into the buffer that feed has advanced: with 100 bytes held and 30 left
      // over, the first 70 go. Bytes after the body stay for the next request, and the view is
      // made anew each round because both erasing and receiving change the buffer.
      c.buffer.erase(0, c.buffer.size() - in.size());
      if (state == Chunked::State::Done) break;
      if (state == Chunked::State::Full) return kavrin_model::fail(BodyError::TooLarge);
      if (state == Chunked::State::Bad || !receive_more(c, deadline)) {
        return kavrin_model::fail(BodyError::Broken);
      }
    }
  } else {
    // The field exists here: with neither it nor Transfer-Encoding, body_done would have been set
    // by the constructor.
    const auto length = length_of(h.first("Content-Length")->value);
    if (!length) return kavrin_model::fail(BodyError::Broken);
    // One byte over the limit is enough to tell that the body is too large: with a limit of 1000
    // and a length of 5000, reading stops at 1001.
    const std::uint64_t wanted = std::min<std::uint64_t>(*length, std::uint64_t{limit} + 1);
    for (;;) {
      const std::size_t take = static_cast<std::size_t>(
          std::min<std::uint64_t>(wanted - body.size(), c.buffer.size()));
      body.append(c.buffer, 0, take);
      c.buffer.erase(0, take);
      if (body.size() == wanted) break;
      if (!receive_more(c, deadline)) return kavrin_model::fail(BodyError::Broken);
    }
    if (body.size() > limit) return kavrin_model::fail(BodyError::TooLarge);
  }
  c.body_done = true;
  return body;
}

std::string Request::head_text(int status, const Fields& fields, std::uint64_t length, bool keep) const {
  std::string text = "HTTP/1.1 ";
  text += std::to_string(status);
  text += ' ';
  text += reason(status);
  text += "\r\n";
  for (const auto& [name, value] : fields) {
    text.append(name).append(": ").append(value).append("\r\n");
  }
  // A 204 answer must not carry a Content-Length. For HEAD the length is still announced, though
  // no body follows.
  if (status != 204) text.append("Content-Length: ").append(std::to_string(length)).append("\r\n");
  if (!keep) {
    text += "Connection: close\r\n";
  } else if (connection_->head.minor == 0) {
    text += "Connection: keep-alive\r\n";
  }
  text += "\r\n";
  return text;
}

// Called first by both kinds of answer. An unread body rules out keeping the connection, because
// its bytes would be taken for the head of the next request.
bool Request::answering() {
  if (answered_) kavrin_model::fatal("a request answered twice");
  answered_ = true;
  return connection_->body_done && keeps_alive(connection_->head);
}

void Request::answer(int status, const Fields& fields, std::string_view body) {
  const bool keep = answering();
  const std::string text = head_text(status, fields, body.size(), keep);
  const bool bodiless = status == 204 || connection_->head.method == "HEAD";
  const bool sent = send_all(connection_->fd.get(), text, bodiless ? std::string_view() : body);
  // After a failed write the client may hold half an answer, so the connection is closed. Once
  // given back, it may already be in use by another thread.
  server_->give_back(std::move(connection_), keep && sent);
}

// Reads from the start of the file whatever its current position, and leaves the descriptor open.
void Request::answer_file(int status, const Fields& fields, int file, std::uint64_t size) {
  const bool keep = answering();
  const int socket = connection_->fd.get();
  bool sent = send_all(socket, head_text(status, fields, size, keep), {});
  if (connection_->head.method != "HEAD") {
    // The kernel copies the file to the socket; a file that shrank since its size was taken
    // leaves the announced length unmet, so the connection ends.
    off_t offset = 0;
    while (sent && static_cast<std::uint64_t>(offset) < size) {
      // Each call is capped at 1 GiB, so a 3 GiB file takes at least three; sendfile itself
      // advances the offset.
      const auto left = static_cast<std::size_t>(std::min<std::uint64_t>(size - offset, 1U << 30));
      const ssize_t n = ::sendfile(socket, file, &offset, left);
      if (n > 0) continue;
      if (n < 0 && errno == EINTR) continue;
      // A result of zero means the file ended early and makes `sent` false; a full socket is
      // waited for and tried again.
      sent = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
             wait_for(socket, POLLOUT, kWriteStall, Clock::time_point::max());
    }
  }
  server_->give_back(std::move(connection_), keep && sent);
}

}  // namespace kavrin::http
