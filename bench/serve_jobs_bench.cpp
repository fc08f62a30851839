// The service's job routes over loopback: GET of a job with 1,000 jobs in the table, orders
// refused at the side check, jobs run back to back by the worker, and a 50 MiB report.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "kavrin_cli/serve.hpp"
#include "loopback.hpp"

namespace {

using namespace kavrin;

constexpr std::string_view kToken = "tttttttttttttttttttttttttttttttttttttttttt1";

// A fresh folder, removed with everything in it.
struct Folder {
  std::string path;
  Folder() {
    std::string name = "/tmp/kavrin-bench-XXXXXX";
    path = ::mkdtemp(name.data()) != nullptr ? name : "/tmp";
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string folder(const std::string& relative) const {
    std::filesystem::create_directories(path + "/" + relative);
    return path + "/" + relative;
  }
  std::string script(const std::string& relative, std::string_view body) const {
    std::ofstream(path + "/" + relative) << "#!/bin/sh\n" << body << "\n";
    ::chmod((path + "/" + relative).c_str(), 0755);
    return path + "/" + relative;
  }
};

struct Served {
  Folder scratch;
  serve::Service service;
  std::unique_ptr<http::Server> server;
  std::vector<std::thread> threads;
  std::thread worker;

  explicit Served(std::string_view fake_body) {
    service.token = std::string(kToken);
    service.root = *serve::canonical_path(scratch.folder("root"));
    service.work_folder = *serve::canonical_path(scratch.folder("work"));
    service.queue_limit = 1000;
    service.program = scratch.script("fake", fake_body);
    scratch.folder("root/q");
    auto made = http::Server::make(kavrin::testing::listen_loopback(service.port));
    server = std::move(*made);
    for (int i = 0; i < 4; ++i) threads.emplace_back([this] { serve::answer_requests(service, *server); });
    worker = std::thread([this] { service.work(); });
  }
  ~Served() {
    service.halt().unlock();
    worker.join();
    server->close();
    for (auto& t : threads) t.join();
  }

  std::string request(std::string_view method, std::string_view target, std::string_view body = "") const {
    std::string raw = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                      std::to_string(service.port) + "\r\nAuthorization: Bearer " + std::string(kToken) + "\r\n";
    if (method == "POST") {
      raw += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return raw + "\r\n" + std::string(body);
  }

  // Requests/s of `raw` sent `each` times by each of four kept-alive clients.
  double rate(const std::string& raw, int each) const {
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c) {
      clients.emplace_back([&] {
        kavrin::testing::Client client(service.port);
        for (int i = 0; i < each; ++i) {
          client.send(raw);
          if (!client.answer()) return;
        }
      });
    }
    for (auto& t : clients) t.join();
    return 4.0 * each / std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  }

  std::string order() const {
    kavrin::testing::Client client(service.port);
    client.send(request("POST", "/v1/jobs", R"({"a":"q","b":"q"})"));
    const auto answer = client.answer();
    const std::size_t at = answer->body.find("\"id\":\"") + 6;
    return answer->body.substr(at, answer->body.find('"', at) - at);
  }

  bool ended(const std::string& id) const {
    kavrin::testing::Client client(service.port);
    client.send(request("GET", "/v1/jobs/" + id));
    const auto answer = client.answer();
    return answer && answer->body.find("\"state\":\"queued\"") == std::string::npos &&
           answer->body.find("\"state\":\"running\"") == std::string::npos;
  }
};

constexpr std::string_view kDone =
    "mkdir -p \"$5\"; printf '{\"state\":\"done\"}' > \"$5/run.json\"; printf '{}' > \"$5/result.json\"; exit 0";

void JobRoutes(benchmark::State& state) {
  Served served(kDone);
  std::string last;
  for (int i = 0; i < 1000; ++i) {
    auto held = served.service.lock();
    serve::Job job;
    job.number = static_cast<std::uint64_t>(i + 1);
    job.formats = {"json"};
    job.locale = "en";
    last = "j_" + std::to_string(i + 1) + "_AAAAAAAAAAAA";
    served.service.board.jobs.emplace(last, std::move(job));
  }
  const std::string get = served.request("GET", "/v1/jobs/" + last);
  const std::string refused = served.request("POST", "/v1/jobs", R"({"a":"q","b":"missing"})");
  for (auto _ : state) {
    state.counters["get_per_s"] = served.rate(get, 5'000);
    state.counters["refused_at_side_per_s"] = served.rate(refused, 5'000);
  }
}
BENCHMARK(JobRoutes)->Iterations(1)->UseRealTime();

void JobsBackToBack(benchmark::State& state) {
  Served served(kDone);
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::string> ids;
    for (int i = 0; i < 50; ++i) ids.push_back(served.order());
    while (!served.ended(ids.back())) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state.counters["ms_per_job"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() / 50;
  }
}
BENCHMARK(JobsBackToBack)->Iterations(1)->UseRealTime();

void LargeReport(benchmark::State& state) {
  Served served(
      "mkdir -p \"$5\"; printf '{\"state\":\"done\"}' > \"$5/run.json\"; "
      "/usr/bin/head -c 52428800 /dev/zero > \"$5/result.json\"; exit 0");
  const std::string id = served.order();
  while (!served.ended(id)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string get = served.request("GET", "/v1/jobs/" + id + "/report");
  kavrin::testing::Client client(served.service.port);
  for (auto _ : state) {
    client.send(get);
    if (client.drained_answer(60'000) != 52'428'800) state.SkipWithError("no report");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 52'428'800);
}
BENCHMARK(LargeReport)->Iterations(5)->UseRealTime();

}  // namespace
