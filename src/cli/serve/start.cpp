// Start-up of the service: options, the listening socket, token and work folder, the threads and
// the ready line. Once started the service never returns; it ends the process in Service::stop.

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "kavrin_cli/args.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_cli/posix.hpp"
#include "kavrin_cli/serve.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_model/run_id.hpp"

namespace kavrin::serve {
namespace {

// Checks the options and the root, then takes hold of the socket, the token and the work folder,
// and only then starts threads that share one Service. The socket comes before the folder, so a
// port in use leaves nothing on disk. The signal thread, the worker and the HTTP threads each hold
// a shared pointer to the Service. Helpers hand complaints back as values, and serve passes the
// first one on to its caller.
constexpr int kHttpThreads = 4;
constexpr int kBacklog = 128;

// Both bounds are allowed values. The option text serves as the key of the lookup and as the name
// in the complaint.
struct Range {
  const char* option;
  std::uint32_t lowest;
  std::uint32_t highest;
  std::uint32_t fallback;
};

// An absent option gives the fallback without a range check. Text that is no number and a number
// out of range get the same complaint: for --port, "8a" fails in whole_number and "65536" fails
// against highest.
Outcome<std::uint32_t> number_option(const Args& args, const Range& range) {
  const std::string* text = args.value(range.option);
  if (text == nullptr) return range.fallback;
  const auto value = whole_number(*text);
  if (!value || *value < range.lowest || *value > range.highest) {
    return kavrin_model::fail(usage(std::string(range.option) + " is a number from " +
                                    std::to_string(range.lowest) + " to " +
                                    std::to_string(range.highest)));
  }
  return *value;
}

// The path must exist, since realpath resolves links on disk. When realpath fails, errno still
// holds its reason for the caller; a path with a NUL byte gives nullopt without setting errno.
std::optional<std::string> canonical(const std::string& path) {
  if (has_nul(path)) return std::nullopt;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

// The listening socket on 127.0.0.1 and the port it got.
Outcome<std::pair<Fd, std::uint16_t>> listen_on(std::uint16_t port) {
  // Reads errno when called, so it has to follow the failed call directly, before anything else
  // can change errno.
  const auto failure = [] { return kavrin_model::fail(failed("127.0.0.1: " + os_error(errno))); };
  Fd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.open()) return failure();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.get(), kBacklog) != 0) {
    return failure();
  }
  // With port 0 the system picks a free port at bind, so the real number has to be read back from
  // the socket.
  socklen_t size = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return failure();
  }
  return std::pair<Fd, std::uint16_t>(std::move(socket), ntohs(address.sin_port));
}

// The work folder: made new with mode 0700 under TMPDIR (an empty TMPDIR counts as unset), then
// named by its canonical path.
Outcome<std::string> make_work_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  auto name = random(9);
  if (!name) return kavrin_model::fail(failed(name.error().message));
  path += "/kavrin-serve-" + std::to_string(::getpid()) + "-" + *name;
  if (has_nul(path)) return kavrin_model::fail(failed(path + ": " + os_error(EINVAL)));
  // mkdir fails when the name already exists, so a folder made by someone else is not taken over.
  if (::mkdir(path.c_str(), 0700) != 0) return kavrin_model::fail(failed(path + ": " + os_error(errno)));
  auto absolute = canonical(path);
  if (!absolute) {
    // rmdir may change errno, so the reason realpath gave is kept first.
    const int error = errno;
    ::rmdir(path.c_str());
    return kavrin_model::fail(failed(path + ": " + os_error(error)));
  }
  return *absolute;
}

// std::thread throws when the system cannot start one. The error is handled here because no caller
// of this function catches it.
std::thread start_thread(std::function<void()> body) {
  try {
    return std::thread(std::move(body));
  } catch (...) {
    kavrin_model::fatal("a thread of the service cannot be started");
  }
}

// One set for both uses: serve blocks these signals in every thread and the signal thread waits
// for the same ones.
sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

std::string ready_line(const Service& service) {
  std::string line = R"({"engine_version":)";
  kavrin_model::json::write_string(line, kavrin_model::kEngineVersion);
  line += R"(,"token":)";
  kavrin_model::json::write_string(line, service.token);
  line += R"(,"url":)";
  kavrin_model::json::write_string(line, "http://127.0.0.1:" + std::to_string(service.port));
  line += "}\n";
  return line;
}

}  // namespace

// Drops one leading plus and allows leading zeros, so "+80" and "0080" are both 80, while "++1"
// fails at the second plus. The limit is tested after each digit, so the 64-bit value cannot
// overflow: "4294967296" is refused at its last digit.
std::optional<std::uint32_t> whole_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Body of each HTTP thread; it ends when next() yields no request, as after the server is closed.
// Several threads may run it on the same service and server.
void answer_requests(Service& service, http::Server& server) {
  while (auto request = server.next()) {
    try {
      service.handle(*request);
    } catch (...) {
      // The request loses its connection with it; the thread goes on.
    }
  }
}

Complaint serve(const std::vector<std::string>& arguments) {
  // Before any thread exists: the stop signals wait for the signal thread, even during start-up.
  const sigset_t stops = stop_signals();
  // Threads inherit the mask, so it has to be set before the first one starts. pthread_sigmask
  // returns its error number instead of setting errno, hence the variable.
  const int masked = pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  auto parsed = parse(arguments, {"--root", "--port", "--queue", "--job-seconds"}, {});
  if (!parsed) return std::move(parsed).error();
  const Args& args = *parsed;
  if (!args.files.empty()) return usage("serve takes no file; its folder is --root");
  // The numbers are checked before --root, so a bad port is reported even when the root is missing
  // too.
  auto port = number_option(args, {"--port", 0, 65535, 0});
  if (!port) return port.error();
  auto queue = number_option(args, {"--queue", 1, 1000, 16});
  if (!queue) return queue.error();
  auto seconds = number_option(args, {"--job-seconds", 1, 86400, 3600});
  if (!seconds) return seconds.error();
  const std::string* root_text = args.value("--root");
  if (root_text == nullptr) return usage("serve needs --root FOLDER");
  const auto root = canonical(*root_text);
  struct stat st {};
  if (!root || ::stat(root->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return failed(*root_text + ": not a folder");
  }
  auto listening = listen_on(static_cast<std::uint16_t>(*port));
  if (!listening) return listening.error();
  auto token = random(32);
  if (!token) return failed(token.error().message);
  auto work = make_work_folder();
  if (!work) return work.error();

  auto service = std::make_shared<Service>();
  service->token = *token;
  service->root = *root;
  service->work_folder = *work;
  service->job_limit = std::chrono::seconds(*seconds);
  service->queue_limit = *queue;
  service->port = listening->second;
  // From here on a failed start takes the work folder with it.
  const auto give_up = [&](Complaint complaint) {
    remove_tree(service->work_folder);
    return complaint;
  };
  if (masked != 0) return give_up(failed("signals: " + os_error(masked)));
  // Reader programs of a killed job become our children, so the service can end them.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  // A blocked signal is taken by sigwait in an ordinary thread, so stop() may lock, sleep and
  // remove files, which a signal handler must not do.
  start_thread([service, stops] {
    int signal = 0;
    if (sigwait(&stops, &signal) == 0) service->stop();
  }).detach();
  // release() hands the descriptor over, so the Fd in listening no longer owns it.
  auto server = http::Server::make(listening->first.release());
  if (!server) return give_up(failed("127.0.0.1: " + server.error()));
  start_thread([service] { service->work(); }).detach();
  // The socket already listens, so a client that connects right after reading this line waits in
  // the backlog until the HTTP threads below start.
  if (auto said = out::say(ready_line(*service)); !said) return give_up(std::move(said).error());

  std::shared_ptr<http::Server> shared(std::move(*server));
  std::vector<std::thread> threads;
  for (int i = 0; i < kHttpThreads; ++i) {
    threads.push_back(start_thread([service, shared] { answer_requests(*service, *shared); }));
  }
  for (std::thread& thread : threads) thread.join();
  service->stop();
}

}  // namespace kavrin::serve
