#pragma once
// Test support of the service: a Service on a free loopback port with its four HTTP threads and
// its worker inside the test process, a fake job program, and requests in raw HTTP.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "kavrin_cli/serve.hpp"
#include "loopback.hpp"
#include "scratch.hpp"

namespace kavrin::serve::testing {

using kavrin::testing::Answer;
using kavrin::testing::Client;
using kavrin::testing::Scratch;

inline constexpr std::string_view kToken = "tttttttttttttttttttttttttttttttttttttttttt1";

// The fake compare: records its arguments, environment, working folder, signal state and open
// descriptors in $KAVRIN_TEST_LOG, then runs $KAVRIN_TEST_LOG/behave.sh (the test's part).
inline constexpr std::string_view kFakeCompare =
    "log=\"$KAVRIN_TEST_LOG\"\n"
    "printf '%s\\n' \"$@\" > \"$log/argv\"\n"
    "/usr/bin/env > \"$log/env\"\n"
    "pwd > \"$log/cwd\"\n"
    "/bin/grep -E '^Sig(Blk|Ign)' /proc/self/status > \"$log/signals\"\n"
    "/bin/ls -l /proc/$$/fd > \"$log/fds\"\n"
    ". \"$log/behave.sh\"\n";

class Running {
 public:
  explicit Running(std::uint32_t queue_limit = 16, std::chrono::seconds job_limit = std::chrono::seconds(3600),
                   bool with_worker = true) {
    log_ = scratch_.folder("log");
    ::setenv("KAVRIN_TEST_LOG", log_.c_str(), 1);
    behave("exit 0");
    service_.token = std::string(kToken);
    service_.root = *canonical_path(scratch_.folder("root"));
    service_.work_folder = *canonical_path(scratch_.folder("work"));
    service_.queue_limit = queue_limit;
    service_.job_limit = job_limit;
    service_.program = scratch_.script("fake-compare", kFakeCompare);
    const int listener = kavrin::testing::listen_loopback(service_.port);
    auto server = http::Server::make(listener);
    if (!server) ADD_FAILURE() << server.error();
    server_ = std::move(*server);
    for (int i = 0; i < 4; ++i) {
      threads_.emplace_back([this] { answer_requests(service_, *server_); });
    }
    if (with_worker) worker_ = std::thread([this] { service_.work(); });
  }
  ~Running() {
    end_worker();
    server_->close();
    for (auto& t : threads_) t.join();
  }

  // Stops the worker the way the stop does, without ending the process.
  void end_worker() {
    if (!worker_.joinable()) return;
    service_.halt().unlock();
    worker_.join();
  }

  Service& service() { return service_; }
  Scratch& scratch() { return scratch_; }
  const std::string& log() const { return log_; }
  std::string root() const { return service_.root; }
  std::string work() const { return service_.work_folder; }

  // The fake compare's part for the next jobs, a /bin/sh text.
  void behave(std::string_view body) { kavrin::testing::put(log_ + "/behave.sh", body); }

  std::string host() const { return "127.0.0.1:" + std::to_string(service_.port); }

  // A raw request with the right Host and token unless `fields` brings its own head lines.
  std::optional<Answer> ask(std::string_view method, std::string_view target,
                            std::string_view body = "", std::string extra = "",
                            bool bodiless = false) {
    std::string raw = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: " +
                      host() + "\r\nAuthorization: Bearer " + std::string(kToken) + "\r\n" + extra;
    if (!body.empty() || method == "POST") {
      if (extra.find("Content-Type") == std::string::npos) raw += "Content-Type: application/json\r\n";
      raw += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    raw += "\r\n";
    raw += body;
    return raw_request(raw, bodiless || method == "HEAD");
  }

  std::optional<Answer> raw_request(const std::string& raw, bool bodiless = false) {
    Client client(service_.port);
    if (!client.send(raw)) return std::nullopt;
    return client.answer(10'000, bodiless);
  }

  // POSTs an order; the id of the job it made, or "".
  std::string order(std::string_view body) {
    const auto answer = ask("POST", "/v1/jobs", body);
    if (!answer || answer->status != 202) {
      ADD_FAILURE() << "order refused: " << (answer ? answer->body : "no answer");
      return "";
    }
    const std::size_t at = answer->body.find("\"id\":\"") + 6;
    return answer->body.substr(at, answer->body.find('"', at) - at);
  }

  // The job document once the job is no longer queued or running (within `seconds`).
  std::string ended_document(const std::string& id, int seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string body;
    while (std::chrono::steady_clock::now() < until) {
      const auto answer = ask("GET", "/v1/jobs/" + id);
      body = answer ? answer->body : "";
      if (body.find("\"state\":\"queued\"") == std::string::npos &&
          body.find("\"state\":\"running\"") == std::string::npos) {
        return body;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "job " << id << " did not end: " << body;
    return body;
  }

  // Waits until the job runs.
  void wait_running(const std::string& id) {
    for (int i = 0; i < 500; ++i) {
      const auto answer = ask("GET", "/v1/jobs/" + id);
      if (answer && answer->body.find("\"state\":\"running\"") != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "job " << id << " never ran";
  }

 private:
  Scratch scratch_;
  std::string log_;
  Service service_;
  std::unique_ptr<http::Server> server_;
  std::vector<std::thread> threads_;
  std::thread worker_;
};

}  // namespace kavrin::serve::testing
