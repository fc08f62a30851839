// kavrin-occt: the geometry kernel host. It answers the requests of one `kavrin` on two private
// descriptors (standard input and output are pointed at the null device: OCCT prints there),
// dies with its parent, and leaves with _exit at the end of its input.

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Standard_Version.hxx>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "allocator.hpp"
#include "faults.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_occt/frame.hpp"
#include "kavrin_solid/kernel/wire.hpp"
#include "kernel.hpp"

namespace {

namespace frame = kavrin_occt::frame;
namespace host = kavrin_occt::host;
namespace wire = kavrin_solid::kernel::wire;

// Reads exactly `size` bytes: 1 when done, 0 at the end of input before the first byte, -1 on
// an end or error within.
int read_exact(int fd, char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done == 0 && n == 0 ? 0 : -1;
    done += static_cast<std::size_t>(n);
  }
  return 1;
}

void write_exact(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(3);  // nobody listens any more
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The descriptor moved above the standard ones, close-on-exec.
int keep_private(int fd) {
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  if (moved < 0) _exit(4);
  return moved;
}

void start_up(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) _exit(5);  // the parent is gone already
  ::signal(SIGPIPE, SIG_IGN);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0) _exit(4);
  ::close(null);
  // Under memory pressure the host goes first, not kavrin.
  const int score = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
  if (score >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(score, "1000", 4);
    ::close(score);
  }
  Message::DefaultMessenger()->ChangePrinters().Clear();
}

// The answer to "init": the memory limit takes effect, with an address-space backstop 1 GiB
// above it for mappings the count does not see.
std::string init(const frame::Call& call) {
  const kavrin_model::json::Object* options =
      call.arguments.empty() ? nullptr : call.arguments[0].as_object();
  const auto* protocol = options ? options->find("protocol") : nullptr;
  const auto* limit = options ? options->find("memory_limit") : nullptr;
  if (!protocol || !protocol->as_number() || protocol->as_number()->u != frame::PROTOCOL ||
      !limit || !limit->as_number() ||
      limit->as_number()->kind != kavrin_model::json::Number::Kind::Unsigned) {
    return wire::error_answer("init: protocol 1 with a memory limit is spoken here");
  }
  const std::uint64_t bytes = limit->as_number()->u;
  host::set_memory_limit(bytes);
  constexpr std::uint64_t GIB = 1ull << 30;
  const rlimit space{bytes > RLIM_INFINITY - GIB ? RLIM_INFINITY : bytes + GIB, RLIM_INFINITY};
  ::setrlimit(RLIMIT_AS, &space);
  std::string value = "{\"occt\":\"" OCC_VERSION_COMPLETE "\",\"operations\":[";
  for (std::size_t i = 0; i < wire::OPERATIONS.size(); ++i) {
    if (i > 0) value.push_back(',');
    kavrin_model::json::write_string(value, wire::OPERATIONS[i]);
  }
  value += "],\"protocol\":1}";
  return wire::ok_answer(value);
}

}  // namespace

int main() {
  const pid_t parent = ::getppid();
  const int in = keep_private(0);
  const int out = keep_private(1);
  start_up(parent);
  host::Kernel kernel;
  bool initialised = false;
  std::string head_bytes(frame::REQUEST_HEAD, '\0');
  for (;;) {
    const int got = read_exact(in, head_bytes.data(), head_bytes.size());
    if (got == 0) _exit(0);
    if (got < 0) _exit(2);
    const auto head = frame::read_head(head_bytes);
    if (!head) _exit(2);  // an announced size above the caps is refused unread
    std::string json_text(head->json_size, '\0');
    std::string payload(static_cast<std::size_t>(head->payload_size), '\0');
    if (read_exact(in, json_text.data(), json_text.size()) != 1) _exit(2);
    if (!payload.empty() && read_exact(in, payload.data(), payload.size()) != 1) _exit(2);
    const auto call = frame::read_call(json_text);
    if (!call) _exit(2);
    std::string answer;
    if (!initialised) {
      if (call->operation != "init") _exit(2);
      answer = init(*call);
      initialised = true;
    } else {
      host::clear_refusal();
      if (host::inject_fault(*call, payload, out)) continue;
      answer = kernel.perform(*call, payload, *head).bytes;
    }
    write_exact(out, frame::write_answer_head(answer.size()) + answer);
  }
}
