// The service's HTTP layer: the head parser over a stream of typical requests, and answers over
// loopback with four kept-alive clients against a handler that only answers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "kavrin_cli/http.hpp"
#include "kavrin_cli/serve.hpp"
#include "loopback.hpp"

namespace {

using namespace kavrin;

std::string typical_request() {
  std::string text =
      "GET /v1/jobs/j_17_AbCdEfGhIjKl HTTP/1.1\r\nHost: 127.0.0.1:43125\r\n"
      "Authorization: Bearer 0123456789abcdefghijklmnopqrstuvwxyzABCDEFG\r\n"
      "User-Agent: client/1.0\r\nAccept: application/json\r\nAccept-Encoding: identity\r\n"
      "Connection: keep-alive\r\nX-Request: ";
  text += std::string(400 - text.size() - 4, 'x');
  text += "\r\n\r\n";
  return text;
}

void ParseHeads(benchmark::State& state) {
  const std::string one = typical_request();
  std::string stream;
  for (int i = 0; i < 10'000; ++i) stream += one;
  http::Head head;
  head.fields.reserve(http::kFieldLimit);
  for (auto _ : state) {
    std::string_view rest = stream;
    while (!rest.empty()) {
      std::size_t scanned = 0;
      const auto end = http::head_end(rest, scanned);
      head.bytes.assign(rest.substr(0, *end));
      if (!http::parse_head(head)) state.SkipWithError("bad head");
      rest.remove_prefix(*end);
    }
    benchmark::DoNotOptimize(head.fields.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(ParseHeads);

void AnswersOverLoopback(benchmark::State& state) {
  std::uint16_t port = 0;
  const int listener = testing::listen_loopback(port);
  auto server = http::Server::make(listener);
  serve::Service service;
  service.port = port;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { serve::answer_requests(service, **server); });
  const std::string request = "GET /v1/jobs/x HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  constexpr int kPerClient = 5'000;
  std::vector<double> latencies;
  for (auto _ : state) {
    std::vector<std::vector<double>> each(4);
    std::vector<std::thread> clients;
    const auto began = std::chrono::steady_clock::now();
    for (int c = 0; c < 4; ++c) {
      clients.emplace_back([&, c] {
        testing::Client client(port);
        for (int i = 0; i < kPerClient; ++i) {
          const auto asked = std::chrono::steady_clock::now();
          client.send(request);
          if (!client.answer()) return;
          each[c].push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - asked).count());
        }
      });
    }
    for (auto& t : clients) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    state.counters["answers_per_s"] = 4.0 * kPerClient / seconds;
    for (auto& e : each) latencies.insert(latencies.end(), e.begin(), e.end());
  }
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
  (*server)->close();
  for (auto& t : threads) t.join();
}
BENCHMARK(AnswersOverLoopback)->Iterations(3)->UseRealTime();

}  // namespace
