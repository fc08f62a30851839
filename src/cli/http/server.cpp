// The I/O thread accepts connections, reads each until its head is complete, and queues the
// complete requests for Server::next. A connection being handled is out of its epoll set; after
// its answer it comes back (kept alive) or is closed lingering, so the client reads the answer
// before the close.
//
// The fast lane: a kept-alive connection with nothing left to read after its answer is parked
// by the request thread itself in the lane, a second epoll set that the request threads wait on.
// The thread woken by its next bytes reads the head and handles it directly when it is complete
// at once; anything else (a head in pieces, a bad head, the end of the stream) goes to the I/O
// thread, which keeps every time and size limit. The ready queue is announced in the lane too.

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "connection.hpp"
#include "kavrin_cli/complaint.hpp"

namespace kavrin::http {
namespace {

constexpr std::uint64_t kListenerTag = ~std::uint64_t{0};
constexpr std::uint64_t kWakeTag = ~std::uint64_t{0} - 1;
// Tags of the lane besides the serials of parked connections.
constexpr std::uint64_t kReadyTag = ~std::uint64_t{0} - 2;
constexpr std::uint64_t kEndTag = ~std::uint64_t{0} - 3;
constexpr Clock::duration kPause = std::chrono::milliseconds(10);
constexpr Clock::duration kLinger = std::chrono::seconds(2);
constexpr int kTickMs = 50;

std::string framing_answer() {
  std::string text = "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\n"
                     "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
                     "Content-Length: ";
  text += std::to_string(kFramingBody.size());
  text += "\r\nConnection: close\r\n\r\n";
  text += kFramingBody;
  return text;
}

void post(int eventfd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(eventfd, &one, sizeof one);
}

enum class Taken : std::uint8_t { None, Head, Refused };

// Takes a complete head from the front of what the connection holds; Refused when it breaks the
// framing or a size limit, None while more bytes are needed.
Taken take_head(Connection& c, Clock::time_point now) {
  if (!c.started) {
    c.buffer.erase(0, empty_lines(c.buffer));
    if (c.buffer.empty()) return Taken::None;
    c.started = true;
    c.idle = false;
    c.since = now;
    c.scanned = 0;
  }
  if (const auto end = head_end(c.buffer, c.scanned)) {
    c.head.bytes.assign(c.buffer, 0, *end);
    c.buffer.erase(0, *end);
    if (!parse_head(c.head)) return Taken::Refused;
    c.started = false;
    c.scanned = 0;
    c.body_done = false;
    c.continued = false;
    return Taken::Head;
  }
  const bool line_open = c.buffer.find('\n') == std::string::npos;
  if (c.buffer.size() > kHeaderLimit || (line_open && c.buffer.size() > kRequestLineLimit + 2)) {
    return Taken::Refused;
  }
  return Taken::None;
}

// Reads what the socket holds without waiting; false when the connection failed. With `once`
// a read that does not fill the piece ends it: the socket is then most likely empty, and what
// is left makes it readable again.
bool read_waiting(Connection& c, bool once) {
  char piece[16'384];
  for (;;) {
    const ssize_t n = ::recv(c.fd.get(), piece, sizeof piece, 0);
    if (n > 0) {
      if (!c.draining) c.buffer.append(piece, static_cast<std::size_t>(n));
      if (c.buffer.size() > kHeaderLimit + 2) return true;
      if (once && static_cast<std::size_t>(n) < sizeof piece) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0 || c.draining) return false;
    c.peer_closed = true;  // a complete request before the end is still answered
    return true;
  }
}

}  // namespace

enum class Server::Back : std::uint8_t { Close, Keep, Refuse };

struct Server::State {
  Fd listener;
  Fd epoll;
  Fd wake;
  Fd lane;          // the request threads' epoll set
  Fd ready_count;   // a semaphore eventfd: one count per connection in `ready`
  Fd end;           // readable once the server ends or the listener broke
  std::thread io;

  // Shared with the request threads.
  std::mutex lock;
  std::deque<std::unique_ptr<Connection>> ready;
  std::deque<std::pair<std::unique_ptr<Connection>, Back>> returned;
  std::map<std::uint64_t, std::unique_ptr<Connection>> parked;  // in the lane, by serial
  std::size_t handed = 0;  // connections held by requests, waiting in `ready` or in `returned`
  bool broken = false;     // the listening socket failed for good
  bool ending = false;

  // The I/O thread's own.
  std::map<int, std::unique_ptr<Connection>> watched;
  std::uint64_t serial = 0;
  bool paused = false;
  Clock::time_point resume;

  bool watch(int fd, std::uint64_t tag) { return add(epoll.get(), fd, tag); }

  static bool add(int set, int fd, std::uint64_t tag) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    return ::epoll_ctl(set, EPOLL_CTL_ADD, fd, &event) == 0;
  }

  void unwatch(int fd) { ::epoll_ctl(epoll.get(), EPOLL_CTL_DEL, fd, nullptr); }

  std::size_t open_count() {
    std::lock_guard held(lock);
    return watched.size() + handed + parked.size();
  }

  void close_watched(int fd) {
    unwatch(fd);
    watched.erase(fd);
  }

  // Answers nothing more: the write side is shut and what the client still sends is read and
  // dropped for a short while, so the client sees the answer rather than a reset.
  void linger(std::unique_ptr<Connection> connection, Clock::time_point now) {
    ::shutdown(connection->fd.get(), SHUT_WR);
    connection->draining = true;
    connection->drain_until = now + kLinger;
    connection->buffer = std::string();
    const int fd = connection->fd.get();
    if (!watch(fd, static_cast<std::uint64_t>(fd))) return;
    watched.emplace(fd, std::move(connection));
  }

  void refuse_framing(std::unique_ptr<Connection> connection, Clock::time_point now) {
    static const std::string answer = framing_answer();
    ::send(connection->fd.get(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    linger(std::move(connection), now);
  }

  // Looks for a complete head in what the connection holds (it is not watched now).
  void examine(std::unique_ptr<Connection> connection, Clock::time_point now) {
    Connection& c = *connection;
    switch (take_head(c, now)) {
      case Taken::Refused: return refuse_framing(std::move(connection), now);
      case Taken::Head: {
        {
          std::lock_guard held(lock);
          ++handed;
          ready.push_back(std::move(connection));
        }
        post(ready_count.get());
        return;
      }
      case Taken::None: break;
    }
    if (!c.started) release_buffers(c);
    if (c.peer_closed) return;  // nothing more can come
    const int fd = c.fd.get();
    if (!watch(fd, static_cast<std::uint64_t>(fd))) return;
    watched.emplace(fd, std::move(connection));
  }

  // Idle: the buffers go back.
  static void release_buffers(Connection& c) {
    if (c.buffer.capacity() > 0 || c.head.bytes.capacity() > 0) {
      c.buffer = std::string();
      c.head = Head();
    }
  }

  void receive(int fd, Clock::time_point now) {
    auto found = watched.find(fd);
    if (found == watched.end()) return;
    Connection& c = *found->second;
    if (!read_waiting(c, false)) return close_watched(fd);
    if (c.draining) return;
    auto connection = std::move(found->second);
    close_watched(fd);  // out of the set; examine puts it back
    examine(std::move(connection), now);
  }

  void accept_all(Clock::time_point now) {
    for (;;) {
      const int fd = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) return;
        if (error == EBADF || error == EINVAL || error == ENOTSOCK) {
          unwatch(listener.get());
          {
            std::lock_guard held(lock);
            broken = true;
          }
          post(end.get());
          return;
        }
        if (error == EMFILE) close_newest_idle();
        pause(now);
        return;
      }
      Fd accepted(fd);
      if (open_count() >= kConnectionLimit) continue;  // closed at once
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      auto connection = std::make_unique<Connection>();
      connection->fd = std::move(accepted);
      connection->serial = ++serial;
      connection->since = now;
      if (!watch(fd, static_cast<std::uint64_t>(fd))) continue;
      watched.emplace(fd, std::move(connection));
    }
  }

  void close_newest_idle() {
    int newest = -1;
    std::uint64_t serial_of_newest = 0;
    for (const auto& [fd, connection] : watched) {
      if (connection->idle && connection->serial >= serial_of_newest) {
        newest = fd;
        serial_of_newest = connection->serial;
      }
    }
    std::lock_guard held(lock);
    if (!parked.empty() && parked.rbegin()->first > serial_of_newest) {
      parked.erase(std::prev(parked.end()));
    } else if (newest >= 0) {
      close_watched(newest);
    }
  }

  void pause(Clock::time_point now) {
    unwatch(listener.get());
    paused = true;
    resume = now + kPause;
  }

  // Heads not complete in time, idle connections past their time, lingering ones done.
  void sweep(Clock::time_point now) {
    for (auto it = watched.begin(); it != watched.end();) {
      const Connection& c = *it->second;
      const bool late = c.draining ? now >= c.drain_until
                        : c.idle   ? now - c.since >= kIdleTime
                                   : now - c.since >= kHeaderTime;
      if (late) {
        unwatch(it->first);
        it = watched.erase(it);
      } else {
        ++it;
      }
    }
    if (paused && now >= resume && watch(listener.get(), kListenerTag)) paused = false;
    std::lock_guard held(lock);
    std::erase_if(parked, [now](const auto& entry) { return now - entry.second->since >= kIdleTime; });
  }

  void take_returned(Clock::time_point now) {
    std::deque<std::pair<std::unique_ptr<Connection>, Back>> back;
    {
      std::lock_guard held(lock);
      back.swap(returned);
      handed -= back.size();
    }
    for (auto& [connection, how] : back) {
      if (how == Back::Close) {
        linger(std::move(connection), now);
      } else if (how == Back::Refuse) {
        refuse_framing(std::move(connection), now);
      } else {
        // Bytes already here belong to the next request, whose time runs from this answer
        // (or, from the lane, from their arrival).
        if (!connection->started) {
          connection->since = now;
          connection->idle = true;
        }
        examine(std::move(connection), now);
      }
    }
  }

  void hand_to_io(std::unique_ptr<Connection> connection, Back how) {
    {
      std::lock_guard held(lock);
      returned.emplace_back(std::move(connection), how);
    }
    post(wake.get());
  }

  // Parks a kept-alive connection with nothing left to read in the lane; false when the lane
  // cannot take it. The lock is held across the arming so that no sweep closes the descriptor
  // in between.
  bool park(std::unique_ptr<Connection>& connection) {
    Connection& c = *connection;
    c.since = Clock::now();
    c.idle = true;
    release_buffers(c);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u64 = c.serial;
    std::lock_guard held(lock);
    if (ending) return false;
    if (::epoll_ctl(lane.get(), c.in_lane ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd.get(), &event) != 0) {
      return false;
    }
    c.in_lane = true;
    --handed;
    parked.emplace(c.serial, std::move(connection));
    return true;
  }

  // The parked connection `serial` has bytes: its request when the head is complete.
  std::optional<std::unique_ptr<Connection>> unpark(std::uint64_t serial) {
    std::unique_ptr<Connection> connection;
    {
      std::lock_guard held(lock);
      const auto found = parked.find(serial);
      if (found == parked.end()) return std::nullopt;  // closed by a sweep meanwhile
      connection = std::move(found->second);
      parked.erase(found);
      ++handed;
    }
    if (!read_waiting(*connection, true)) {
      std::lock_guard held(lock);
      --handed;
      return std::nullopt;
    }
    switch (take_head(*connection, Clock::now())) {
      case Taken::Head: return connection;
      case Taken::Refused: hand_to_io(std::move(connection), Back::Refuse); break;
      case Taken::None: hand_to_io(std::move(connection), Back::Keep); break;
    }
    return std::nullopt;
  }

  void run() {
    epoll_event events[64];
    for (;;) {
      const int n = ::epoll_wait(epoll.get(), events, 64, kTickMs);
      const Clock::time_point now = Clock::now();
      for (int i = 0; i < n; ++i) {
        const std::uint64_t tag = events[i].data.u64;
        if (tag == kListenerTag) {
          accept_all(now);
        } else if (tag == kWakeTag) {
          std::uint64_t count = 0;
          [[maybe_unused]] const ssize_t got = ::read(wake.get(), &count, sizeof count);
        } else {
          receive(static_cast<int>(tag), now);
        }
      }
      take_returned(now);
      {
        std::lock_guard held(lock);
        if (ending) return;
      }
      sweep(now);
    }
  }
};

Server::Server(std::unique_ptr<State> state) : state_(std::move(state)) {}

kavrin_model::Result<std::unique_ptr<Server>, std::string> Server::make(int listener) {
  auto state = std::make_unique<State>();
  state->listener = Fd(listener);
  state->epoll = Fd(::epoll_create1(EPOLL_CLOEXEC));
  if (!state->epoll.open()) return kavrin_model::fail(os_error(errno));
  state->wake = Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  state->lane = Fd(::epoll_create1(EPOLL_CLOEXEC));
  state->ready_count = Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE));
  state->end = Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!state->wake.open() || !state->lane.open() || !state->ready_count.open() || !state->end.open()) {
    return kavrin_model::fail(os_error(errno));
  }
  if (::fcntl(listener, F_SETFL, ::fcntl(listener, F_GETFL) | O_NONBLOCK) != 0 ||
      !state->watch(listener, kListenerTag) || !state->watch(state->wake.get(), kWakeTag) ||
      !State::add(state->lane.get(), state->ready_count.get(), kReadyTag) ||
      !State::add(state->lane.get(), state->end.get(), kEndTag)) {
    return kavrin_model::fail(os_error(errno));
  }
  std::unique_ptr<Server> server(new Server(std::move(state)));
  State* running = server->state_.get();
  try {
    server->state_->io = std::thread([running] { running->run(); });
  } catch (...) {
    kavrin_model::fatal("the HTTP I/O thread cannot be started");
  }
  return server;
}

void Server::close() {
  {
    std::lock_guard held(state_->lock);
    state_->ending = true;
  }
  post(state_->end.get());
  post(state_->wake.get());
}

Server::~Server() {
  close();
  if (state_->io.joinable()) state_->io.join();
}

std::optional<Request> Server::next() {
  State& s = *state_;
  for (;;) {
    epoll_event event{};
    const int n = ::epoll_wait(s.lane.get(), &event, 1, -1);
    if (n < 0 && errno != EINTR) return std::nullopt;
    if (n <= 0) continue;
    const std::uint64_t tag = event.data.u64;
    if (tag == kReadyTag || tag == kEndTag) {
      std::uint64_t count = 0;
      const bool counted = tag == kReadyTag &&
                           ::read(s.ready_count.get(), &count, sizeof count) == sizeof count;
      std::unique_lock held(s.lock);
      if (s.ready.empty()) {
        if (tag == kEndTag) return std::nullopt;
        continue;  // its count was taken by a thread that saw the end
      }
      if (tag == kReadyTag && !counted) continue;  // another thread took this count
      auto connection = std::move(s.ready.front());
      s.ready.pop_front();
      held.unlock();
      return Request(this, std::move(connection));
    }
    if (auto connection = s.unpark(tag)) return Request(this, std::move(*connection));
  }
}

void Server::give_back(std::unique_ptr<Connection> connection, bool keep) {
  if (keep && connection->buffer.empty() && state_->park(connection)) return;
  state_->hand_to_io(std::move(connection), keep ? Back::Keep : Back::Close);
}

}  // namespace kavrin::http
