// The client of the kernel host: starting it, one request and answer at a time within the
// request's time limit, and the end of a host that failed.

#include "kavrin_occt/native.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "kavrin_model/json/write.hpp"
#include "kavrin_occt/frame.hpp"
#include "kavrin_process/child.hpp"

namespace kavrin_occt {

namespace process = kavrin::process;
namespace wire = kavrin_solid::kernel::wire;
using kavrin::Fd;
using kavrin_model::fail;
using kavrin_solid::kernel::Result;

namespace {

// Runs the geometry kernel in a child process and turns each operation into one framed request and
// one answer over pipes. A host is used only after launch has started it and checked its answer to
// "init". A host that ends, is late, announces too much or answers unreadably goes through
// host_failed, which drops the process and every handle, and the next exchange launches another.
// If that launch fails, the client keeps the error and answers it from then on.
constexpr std::uint64_t HANDSHAKE_SECONDS = 10;
constexpr std::uint64_t GRACE_SECONDS = 5;  // beyond the host's own time limit

// Holds at 4294967295 where a plain cast would wrap: 4294967296 would become 0.
std::uint32_t saturated(std::uint64_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(n); }

// Takes the text between the first two quotes: in ["memory"] they stand at 1 and 8, so the 6
// characters from 2 are the name. A request without two quotes is returned whole.
std::string_view operation_of(std::string_view request) {
  const auto start = request.find('"');
  const auto end = request.find('"', start + 1);
  if (start == std::string_view::npos || end == std::string_view::npos) return request;
  return request.substr(start + 1, end - start - 1);
}

// Blocks SIGPIPE for a write to a host that may have ended, and takes back one the write
// raised, so that a dead host is an error of the write and never ends the caller.
class QuietPipe {
 public:
  QuietPipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was pending beforehand belongs to the caller, and the destructor must leave
    // it in place.
    pending_before_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~QuietPipe() {
    if (!pending_before_) {
      const timespec zero{};
      // The zero timeout makes the call return at once when nothing is pending. This has to come
      // before the old mask is restored, since unblocking a pending SIGPIPE would deliver it.
      while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  QuietPipe(const QuietPipe&) = delete;
  QuietPipe& operator=(const QuietPipe&) = delete;

 private:
  sigset_t pipe_;
  sigset_t before_;
  bool pending_before_ = false;
};

// Adds the flag to those already set. Without it a read or write on a full or empty pipe could
// block past the deadline, which is kept only by wait_for.
void nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

namespace detail {

// Owns one child process and the client's ends of its three pipes: requests, answers and allocator
// notices. Destroying it is the one way the client ends a host, so every path that drops a host
// also reaps it.
struct Host {
  process::Child child;
  Fd to;
  Fd from;
  Fd notices;
  process::Enlisted token = 0;
  std::string notice_bytes;  // what the allocator has told, unparsed

  // How an exchange went wrong.
  enum class Trouble { None, Ended, Late, Oversized };

  ~Host() {
    to.reset();  // the end of input: the host leaves
    // A host that sees the end of its input has 1 s to leave by itself before its process group is
    // killed.
    if (!process::ended_by(child.pidfd.get(), process::deadline_after({1, 0}))) {
      process::kill_group(child.pidfd.get(), child.pid);
    } else {
      ::kill(-child.pid, SIGKILL);  // whatever the host left in its group
    }
    // The entry must go before the reaping: a reaped process id can be given to another process,
    // which the abort path must not hit.
    process::delist(token);
    process::reap(child.pidfd.get());
  }

  // Reads whatever is there and returns when the pipe is empty or closed; the descriptor does not
  // block, so this can be called at any time.
  void drain_notices() {
    char buffer[512];
    for (;;) {
      const ssize_t n = ::read(notices.get(), buffer, sizeof buffer);
      if (n > 0) {
        notice_bytes.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      return;
    }
  }

  // The first refusal the allocator told of, as the memory-limit text.
  std::optional<std::string> refusal() {
    drain_notices();
    const auto end = notice_bytes.find('\n');
    // A line without its newline is incomplete, and its numbers may be cut short.
    if (end == std::string::npos) return std::nullopt;
    const std::string line = notice_bytes.substr(0, end);
    // The line "1000 2000" becomes "from 1000 to 2000 bytes".
    const auto space = line.find(' ');
    return "memory limit: growing linear memory from " + line.substr(0, space) + " to " +
           line.substr(space + 1) + " bytes was refused";
  }

  // Writes in as many pieces as the pipe takes, all under the one deadline. Empty input returns
  // None without a write, as for a request with no payload.
  Trouble send(std::string_view bytes, process::Clock::time_point deadline) {
    const QuietPipe quiet;
    while (!bytes.empty()) {
      const ssize_t n = ::write(to.get(), bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // Any other error, such as EPIPE from a closed pipe, means that the host no longer reads.
      if (n < 0 && errno != EAGAIN) return Trouble::Ended;
      if (!wait_for(to.get(), POLLOUT, deadline)) return Trouble::Late;
    }
    return Trouble::None;
  }

  Trouble receive(std::string& out, std::size_t size, process::Clock::time_point deadline) {
    out.clear();
    constexpr std::size_t PIECE = 1 << 20;
    while (out.size() < size) {
      const std::size_t had = out.size();
      // The buffer grows by at most 1 MiB a turn, so memory follows the bytes that have arrived
      // and not the length the host announced.
      const std::size_t want = std::min(PIECE, size - had);
      out.resize(had + want);
      const ssize_t n = ::read(from.get(), out.data() + had, want);
      // Cuts the buffer back to what was read: 65536 bytes into a 1 MiB piece leave 65536, and an
      // error or the end of input leaves the old size.
      out.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
      if (n > 0) continue;
      if (n == 0) return Trouble::Ended;
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return Trouble::Ended;
      if (!wait_for(from.get(), POLLIN, deadline)) return Trouble::Late;
    }
    return Trouble::None;
  }

  // One request and its answer.
  Trouble exchange(std::string_view request, std::string_view payload, const frame::Head& head,
                   process::Clock::time_point deadline, std::string& answer,
                   std::uint64_t& announced) {
    // The sizes are filled in here, so a caller sets only the time limit and the next numbers. The
    // cast holds because Native::exchange has already kept the JSON within MAX_JSON.
    frame::Head framed = head;
    framed.json_size = static_cast<std::uint32_t>(request.size());
    framed.payload_size = payload.size();
    std::string bytes = frame::write_head(framed);
    bytes.append(request);
    if (auto t = send(bytes, deadline); t != Trouble::None) return t;
    // The payload is sent straight from the caller's memory; joining it to the head would copy up
    // to 256 MiB.
    if (auto t = send(payload, deadline); t != Trouble::None) return t;
    std::string length;
    if (auto t = receive(length, frame::ANSWER_HEAD, deadline); t != Trouble::None) return t;
    const auto size = frame::read_answer_head(length);
    if (!size) {
      // Rebuilds the little-endian length for the error text, from the highest byte down: a 1 in
      // byte 4 and zeros elsewhere give 4294967296. The cast to unsigned char keeps bytes above
      // 127 from being sign-extended.
      for (int i = 7; i >= 0; --i) announced = announced << 8 | static_cast<unsigned char>(length[static_cast<std::size_t>(i)]);
      return Trouble::Oversized;  // refused unread
    }
    return receive(answer, static_cast<std::size_t>(*size), deadline);
  }

 private:
  static bool wait_for(int fd, short events, process::Clock::time_point deadline) {
    for (;;) {
      const auto now = process::Clock::now();
      if (now >= deadline) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      // The added millisecond makes up for rounding down; with 0.4 ms left the wait would
      // otherwise be 0 and the loop would spin. Longer waits are cut to a minute, which fits an
      // int, and the loop goes round again.
      const int ms = left.count() > 60'000 ? 60'000 : static_cast<int>(left.count()) + 1;
      pollfd ready{fd, events, 0};
      const int n = ::poll(&ready, 1, ms);
      if (n > 0) return true;  // ready, or an end that the next read or write tells
      if (n < 0 && errno != EINTR) return false;
    }
  }
};

}  // namespace detail

namespace {

using detail::Host;

// The request that opens every host.
std::string init_request(std::uint64_t limit) {
  std::string out = "[\"init\",{\"memory_limit\":";
  kavrin_model::json::write_u64(out, limit);
  // The number is written out here and compared with frame::PROTOCOL in the answer, so both must
  // change together.
  out += ",\"protocol\":1}]";
  return out;
}

// Why an answer to "init" is not one of a kernel host of this program; nothing when it is.
std::optional<std::string> handshake_refused(std::string_view answer) {
  auto read = wire::read_answer(answer);
  if (auto* why = std::get_if<wire::Unreadable>(&read.outcome)) {
    return "the answer cannot be read: " + why->reason;
  }
  if (auto* error = std::get_if<KernelError>(&read.outcome)) return error->text;
  const auto* object = std::get<wire::Answer>(read.outcome).value.as_object();
  const auto* protocol = object ? object->find("protocol") : nullptr;
  if (!protocol || !protocol->as_number() || protocol->as_number()->u != frame::PROTOCOL) {
    return std::string("it speaks another protocol");
  }
  const auto* operations = object->find("operations");
  const auto* list = operations ? operations->as_array() : nullptr;
  // Every operation the client may ask for must be listed; additional ones are accepted. Without a
  // list, the first name is reported as missing.
  for (std::string_view name : wire::OPERATIONS) {
    bool present = false;
    for (std::size_t i = 0; list && i < list->size() && !present; ++i) {
      const auto* s = (*list)[i].as_string();
      present = s && *s == name;
    }
    if (!present) return "the operation " + std::string(name) + " is missing";
  }
  return std::nullopt;
}

// Starts a host and shakes hands with it; the reason when that fails.
kavrin_model::Result<std::unique_ptr<Host>, std::string> launch(const std::string& program,
                                                                std::uint64_t limit) {
  auto to = process::open_pipe();
  auto from = process::open_pipe();
  auto notices = process::open_pipe();
  if (!to || !from || !notices) return fail(std::string("no pipe can be made"));
  // The child reads requests on descriptor 0, writes answers on 1 and tells of refused allocations
  // on 3, apart from the answers, so a notice survives a crash in mid-answer.
  auto child = process::start({program,
                               {"MMGT_OPT=0"},
                               {{0, to->read.get()}, {1, from->write.get()}, {3, notices->write.get()}}});
  to->read.reset();  // the child's ends, so that its end is seen as one
  from->write.reset();
  notices->write.reset();
  if (!child) return fail(std::string("it cannot be started"));
  auto host = std::make_unique<Host>();
  // Enlisted as soon as it runs and before child is moved from. From here on each failing return
  // destroys the Host and so ends the process.
  host->token = process::enlist(child->pidfd.get(), child->pid);
  host->child = std::move(*child);
  host->to = std::move(to->write);
  host->from = std::move(from->read);
  host->notices = std::move(notices->read);
  nonblocking(host->to.get());
  nonblocking(host->from.get());
  nonblocking(host->notices.get());
  std::string answer;
  std::uint64_t announced = 0;
  // Numbering starts at 1, since 0 in the head means that no handle is left.
  const auto trouble = host->exchange(init_request(limit), {}, frame::Head{0, 0, HANDSHAKE_SECONDS, 1, 1},
                                      process::deadline_after({HANDSHAKE_SECONDS, 0}), answer, announced);
  // The text repeats the value of HANDSHAKE_SECONDS and must change with it.
  if (trouble == Host::Trouble::Late) return fail(std::string("no answer within 10 s"));
  if (trouble == Host::Trouble::Ended) return fail(std::string("it ended without an answer"));
  if (trouble == Host::Trouble::Oversized) return fail(std::string("its answer is too large"));
  if (auto refused = handshake_refused(answer)) return fail(std::move(*refused));
  return host;
}

// Whether the first host of the process answered the handshake; a failure is kept.
struct Verdict {
  std::mutex lock;
  bool proven = false;
  std::optional<KernelError> failure;
};
Verdict& verdict() {
  static Verdict one;
  return one;
}

std::string not_a_host(const std::string& program, const std::string& reason) {
  return program + ": not a kernel host of this program: " + reason;
}

}  // namespace

Native::Native(std::string program, std::uint64_t limit)
    : program_(std::move(program)), limit_(limit), seconds_(process::seconds_from("KAVRIN_OCCT_SECONDS")) {}

// Defined here because the header only declares detail::Host, and destroying the unique_ptr needs
// the complete type.
Native::~Native() = default;

kavrin_model::Result<std::unique_ptr<Native>, KernelError> Native::start(std::uint64_t limit) {
  KAVRIN_TRY_ASSIGN(found, module());
  auto& v = verdict();
  // Held during the launch too, so that starts on other threads wait for the first verdict and do
  // not each try a host that cannot work.
  std::lock_guard held(v.lock);
  if (v.failure) return fail(*v.failure);
  auto host = launch(found->host, limit);
  if (!host.ok()) {
    KernelError error = err(not_a_host(found->host, host.error()));
    // Only a failure before any success is kept. Once a host has answered, a later failure may be
    // a passing one, and the next start tries again.
    if (!v.proven) v.failure = error;
    return fail(std::move(error));
  }
  v.proven = true;
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<Native> native(new Native(found->host, limit));
  native->host_ = std::move(host).value();
  return native;
}

kavrin_model::Result<std::unique_ptr<Native>, KernelError> Native::start_program(
    const std::string& program, std::uint64_t limit) {
  auto host = launch(program, limit);
  if (!host.ok()) return fail(err(not_a_host(program, host.error())));
  std::unique_ptr<Native> native(new Native(program, limit));
  native->host_ = std::move(host).value();
  return native;
}

Result<Native::HostMemory> Native::host_memory() {
  // This is an ordinary exchange: it counts as a call and starts a host if none is running, whose
  // figures then begin afresh.
  KAVRIN_TRY_ASSIGN(answer, exchange("[\"memory\"]", {}));
  auto read = wire::read_answer(answer);
  if (auto* error = std::get_if<KernelError>(&read.outcome)) return fail(*error);
  const auto* answered = std::get_if<wire::Answer>(&read.outcome);
  const auto* object = answered ? answered->value.as_object() : nullptr;
  const auto count = [&](std::string_view key) -> std::optional<std::uint64_t> {
    const auto* value = object ? object->find(key) : nullptr;
    const auto* number = value ? value->as_number() : nullptr;
    // Negative and fractional numbers are refused here, so u is read only when it holds the value.
    if (!number || number->kind != kavrin_model::json::Number::Kind::Unsigned) return std::nullopt;
    return number->u;
  };
  const auto in_use = count("in_use");
  const auto peak = count("peak");
  if (!in_use || !peak) return fail(err("memory error: malformed memory result"));
  return HostMemory{*in_use, *peak};
}

std::optional<pid_t> Native::host_pid() const {
  if (!host_) return std::nullopt;
  return host_->child.pid;
}

KernelError Native::host_failed(std::string what) {
  std::optional<std::string> refused;
  // The notices must be read before the host is dropped, since that closes their pipe. A refusal
  // found there replaces the given text, as it names the cause and the end of the host only its
  // effect.
  if (host_) refused = host_->refusal();
  host_.reset();
  forget_all();
  return err(refused ? *refused : "WASM runtime error: " + what);
}

KernelError Native::unreadable(const wire::Unreadable& why) {
  return host_failed("the kernel's answer cannot be read: " + why.reason);
}

Result<std::string> Native::exchange(std::string_view request, std::string_view payload) {
  ++calls_;
  if (gave_up_) return fail(*gave_up_);
  if (!host_) {
    auto host = launch(program_, limit_);
    if (!host.ok()) {
      gave_up_ = err(not_a_host(program_, host.error()));
      return fail(*gave_up_);
    }
    host_ = std::move(host).value();
  }
  const std::string_view operation = operation_of(request);
  // An open gets 60 s and 2 s more for each full MiB: 100 MiB give 260 s. Other operations get 120
  // s, and KAVRIN_OCCT_SECONDS overrides both.
  std::uint64_t seconds = operation == "open" ? 60 + 2 * (payload.size() >> 20) : 120;
  if (seconds_) seconds = *seconds_;
  frame::Head head;
  head.seconds = saturated(seconds);
  // 4294967295 is the last number that fits the field; beyond it the head carries 0.
  head.next_shape = next_shape() > UINT32_MAX ? 0 : static_cast<std::uint32_t>(next_shape());
  head.next_document = next_document() > UINT32_MAX ? 0 : static_cast<std::uint32_t>(next_document());
  // Checked before a byte is sent, so the host and the handles stay as they are.
  if (request.size() > frame::MAX_JSON || payload.size() > frame::MAX_PAYLOAD) {
    return fail(err(std::string(frame::facade(operation)) + ": the request is too large"));
  }
  // Drops notices of earlier operations; a refusal that the host got over would otherwise be named
  // as the cause of a failure now.
  host_->drain_notices();
  host_->notice_bytes.clear();
  std::string answer;
  std::uint64_t announced = 0;
  // The host is given the limit without the grace, so it can report its own timeout before the
  // client ends it: 120 s there, 125 s here. The sum is held at the maximum, as a wrapped one
  // would give a deadline of a few seconds.
  const auto deadline = process::deadline_after({seconds > UINT64_MAX - GRACE_SECONDS ? UINT64_MAX : seconds + GRACE_SECONDS, 0});
  switch (host_->exchange(request, payload, head, deadline, answer, announced)) {
    case Host::Trouble::None:
      return answer;
    case Host::Trouble::Ended:
      return fail(host_failed("the kernel host ended during " + std::string(frame::facade(operation))));
    case Host::Trouble::Late:
      return fail(host_failed(std::string(frame::facade(operation)) + " ran past its time limit of " +
                              std::to_string(seconds) + " s"));
    case Host::Trouble::Oversized:
      return fail(host_failed("the kernel host announced an answer of " + std::to_string(announced) +
                              " bytes, more than 1 GiB"));
  }
  return fail(host_failed("the kernel host failed"));
}

}  // namespace kavrin_occt
