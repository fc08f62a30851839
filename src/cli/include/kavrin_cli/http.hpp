#pragma once
// The service's HTTP/1.1 layer over plain POSIX sockets. One I/O thread accepts connections and
// reads each one until its header section is complete; complete requests wait on a bounded queue
// for the threads that call Server::next. The layer parses the request line and the fields and
// frames bodies and answers; what the fields mean (host, token, how Transfer-Encoding and
// Content-Length combine) is the caller's to judge.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kavrin_model/result.hpp"

namespace kavrin::http {

using Clock = std::chrono::steady_clock;

inline constexpr std::size_t kRequestLineLimit = 8'192;
inline constexpr std::size_t kHeaderLimit = 65'536;  // the whole head, request line included
inline constexpr std::size_t kFieldLimit = 100;
inline constexpr Clock::duration kHeaderTime = std::chrono::seconds(10);
inline constexpr Clock::duration kIdleTime = std::chrono::seconds(60);
inline constexpr std::size_t kConnectionLimit = 128;
inline constexpr Clock::duration kBodyStall = std::chrono::seconds(10);
inline constexpr Clock::duration kBodyTime = std::chrono::seconds(30);
inline constexpr Clock::duration kWriteStall = std::chrono::seconds(10);
inline constexpr std::size_t kChunkLineLimit = 32;
inline constexpr std::size_t kTrailerLimit = 8'192;

// The body of the answer the layer gives to a request it cannot hand on.
inline constexpr std::string_view kFramingBody =
    R"({"error":{"code":"framing","message":"the end of the request is not clear"}})";

struct Field {
  std::string_view name;   // as sent
  std::string_view value;  // blanks and tabs at both ends removed
};

// ASCII letter case ignored.
bool same_word(std::string_view a, std::string_view b);

// A request line and its fields; the views point into `bytes`.
struct Head {
  std::string bytes;
  std::string_view method;
  std::string_view target;  // raw, nothing decoded
  int minor = 1;            // HTTP/1.minor
  std::vector<Field> fields;

  // The first field of this name, any letter case.
  const Field* first(std::string_view name) const;
};

// Where the head that begins `buffer` ends (the bytes up to and including its empty line), or
// nothing while it is incomplete. `scanned` keeps how far an earlier call looked.
std::optional<std::size_t> head_end(std::string_view buffer, std::size_t& scanned);

// Parses head.bytes (one complete head) into the other members; false when it is malformed or
// over a limit.
bool parse_head(Head& head);

// Leading empty lines before a request, which a server ignores: their length.
std::size_t empty_lines(std::string_view buffer);

// The decoder of a chunked body, fed in pieces.
class Chunked {
 public:
  enum class State : std::uint8_t { More, Done, Bad, Full };
  // Takes bytes from the front of `in` (advancing it), appends the data to `out`; Full once
  // `out` would exceed `limit` (the decoder then stops).
  State feed(std::string_view& in, std::string& out, std::size_t limit);

 private:
  enum class Step : std::uint8_t { Size, Data, DataEnd, Trailer, Done };
  Step step_ = Step::Size;
  std::string line_;
  std::uint64_t left_ = 0;
  std::size_t trailer_ = 0;
};

struct Connection;
class Server;

class Request {
 public:
  enum class BodyError : std::uint8_t { Broken, TooLarge };

  Request(Server* server, std::unique_ptr<Connection> connection);
  Request(Request&& other) noexcept;
  Request& operator=(Request&&) = delete;
  // A request left unanswered loses its connection.
  ~Request();

  const Head& head() const;
  std::string_view method() const { return head().method; }
  std::string_view target() const { return head().target; }
  const std::vector<Field>& fields() const { return head().fields; }
  const Field* first(std::string_view name) const { return head().first(name); }

  // The body, read now: Content-Length or chunked. Never more than limit + 1 bytes; TooLarge
  // beyond `limit`. Sends "100 Continue" first when an HTTP/1.1 request expects it.
  kavrin_model::Result<std::string, BodyError> read_body(std::size_t limit,
                                                         Clock::time_point deadline);
  kavrin_model::Result<std::string, BodyError> read_body(std::size_t limit) {
    return read_body(limit, Clock::now() + kBodyTime);
  }

  // Writes the answer: the status line, `fields` in order, Content-Length (not for 204) and
  // "Connection: close" when the connection ends. A HEAD request gets no body bytes. Exactly
  // once per request; a write that stalls for kWriteStall drops the connection.
  using Fields = std::vector<std::pair<std::string_view, std::string_view>>;
  void answer(int status, const Fields& fields, std::string_view body);
  // The same with the first `size` bytes of the open regular file `file` as the body, copied
  // by the kernel; the caller keeps the descriptor.
  void answer_file(int status, const Fields& fields, int file, std::uint64_t size);

 private:
  bool answering();
  std::string head_text(int status, const Fields& fields, std::uint64_t length, bool keep) const;

  Server* server_;
  std::unique_ptr<Connection> connection_;
  bool answered_ = false;
};

class Server {
 public:
  // Serves the bound, listening socket `listener` (taken over). The error is the system's text.
  static kavrin_model::Result<std::unique_ptr<Server>, std::string> make(int listener);
  // Ends next() in every thread; the server is destroyed once none calls it any more.
  void close();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The next request with a complete head, waiting for one; nothing once the listening socket is
  // broken or the server ends.
  std::optional<Request> next();

  struct State;

 private:
  explicit Server(std::unique_ptr<State> state);
  friend class Request;
  enum class Back : std::uint8_t;
  void give_back(std::unique_ptr<Connection> connection, bool keep);
  std::unique_ptr<State> state_;
};

}  // namespace kavrin::http
