// The I/O thread: accepts connections, reads each until its head is complete, and queues the
// complete requests for Server::next. A connection being handled is out of the epoll set; after
// its answer it comes back (kept alive) or is closed lingering, so the client reads the answer
// before the close.

#include <cerrno>
#include <condition_variable>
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

}  // namespace

struct Server::State {
  Fd listener;
  Fd epoll;
  Fd wake;
  std::thread io;

  // Shared with the request threads.
  std::mutex lock;
  std::condition_variable ready_or_end;
  std::deque<std::unique_ptr<Connection>> ready;
  std::deque<std::pair<std::unique_ptr<Connection>, bool>> returned;
  std::size_t handed = 0;  // connections held by requests or waiting in `ready`
  bool broken = false;     // the listening socket failed for good
  bool ending = false;

  // The I/O thread's own.
  std::map<int, std::unique_ptr<Connection>> watched;
  std::uint64_t serial = 0;
  bool paused = false;
  Clock::time_point resume;

  void signal_wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake.get(), &one, sizeof one);
  }

  bool watch(int fd, std::uint64_t tag) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    return ::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, fd, &event) == 0;
  }

  void unwatch(int fd) { ::epoll_ctl(epoll.get(), EPOLL_CTL_DEL, fd, nullptr); }

  std::size_t open_count() {
    std::lock_guard held(lock);
    return watched.size() + handed;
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
    if (!c.started) {
      const std::size_t skip = empty_lines(c.buffer);
      c.buffer.erase(0, skip);
      if (!c.buffer.empty()) {
        c.started = true;
        c.idle = false;
        c.since = now;
        c.scanned = 0;
      }
    }
    if (c.started) {
      if (const auto end = head_end(c.buffer, c.scanned)) {
        c.head.bytes.assign(c.buffer, 0, *end);
        c.buffer.erase(0, *end);
        if (!parse_head(c.head)) return refuse_framing(std::move(connection), now);
        c.started = false;
        c.scanned = 0;
        c.body_done = false;
        c.continued = false;
        std::lock_guard held(lock);
        ++handed;
        ready.push_back(std::move(connection));
        ready_or_end.notify_one();
        return;
      }
      const bool line_open = c.buffer.find('\n') == std::string::npos;
      if (c.buffer.size() > kHeaderLimit || (line_open && c.buffer.size() > kRequestLineLimit + 2)) {
        return refuse_framing(std::move(connection), now);
      }
    } else if (c.buffer.capacity() > 0 || c.head.bytes.capacity() > 0) {
      // Idle: the buffers go back.
      c.buffer = std::string();
      c.head = Head();
    }
    if (c.peer_closed) return;  // nothing more can come
    const int fd = c.fd.get();
    if (!watch(fd, static_cast<std::uint64_t>(fd))) return;
    watched.emplace(fd, std::move(connection));
  }

  void receive(int fd, Clock::time_point now) {
    auto found = watched.find(fd);
    if (found == watched.end()) return;
    Connection& c = *found->second;
    char piece[16'384];
    for (;;) {
      const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
      if (n > 0) {
        if (!c.draining) c.buffer.append(piece, static_cast<std::size_t>(n));
        if (c.buffer.size() > kHeaderLimit + 2) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 || c.draining) return close_watched(fd);
      c.peer_closed = true;  // a complete request before the end is still answered
      break;
    }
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
          std::lock_guard held(lock);
          broken = true;
          ready_or_end.notify_all();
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
    if (newest >= 0) close_watched(newest);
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
  }

  void take_returned(Clock::time_point now) {
    std::deque<std::pair<std::unique_ptr<Connection>, bool>> back;
    {
      std::lock_guard held(lock);
      back.swap(returned);
      handed -= back.size();
    }
    for (auto& [connection, keep] : back) {
      if (!keep) {
        linger(std::move(connection), now);
        continue;
      }
      // Bytes already here belong to the next request, whose time runs from this answer.
      connection->since = now;
      connection->idle = true;
      examine(std::move(connection), now);
    }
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
  if (!state->wake.open()) return kavrin_model::fail(os_error(errno));
  if (::fcntl(listener, F_SETFL, ::fcntl(listener, F_GETFL) | O_NONBLOCK) != 0 ||
      !state->watch(listener, kListenerTag) || !state->watch(state->wake.get(), kWakeTag)) {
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
    state_->ready_or_end.notify_all();
  }
  state_->signal_wake();
}

Server::~Server() {
  close();
  if (state_->io.joinable()) state_->io.join();
}

std::optional<Request> Server::next() {
  std::unique_lock held(state_->lock);
  state_->ready_or_end.wait(held, [this] {
    return !state_->ready.empty() || state_->broken || state_->ending;
  });
  if (state_->ready.empty()) return std::nullopt;
  auto connection = std::move(state_->ready.front());
  state_->ready.pop_front();
  held.unlock();
  return Request(this, std::move(connection));
}

void Server::give_back(std::unique_ptr<Connection> connection, bool keep) {
  {
    std::lock_guard held(state_->lock);
    state_->returned.emplace_back(std::move(connection), keep);
  }
  state_->signal_wake();
}

}  // namespace kavrin::http
