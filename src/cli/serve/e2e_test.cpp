// The service end to end: the real program, the sample deliveries, one job from order to removal.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <thread>

#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/json/codec.hpp"
#include "loopback.hpp"
#include "program_run.hpp"

namespace kavrin::serve {
namespace {

using kavrin::testing::Scratch;

// Each step needs the one before it: the ready line gives token and port, the order gives the job
// id, and the finished job gives the report to compare.
TEST(ServeEndToEnd, AJobFromOrderToRemoval) {
  Scratch scratch;
  const std::string fixtures = KAVRIN_FIXTURES;
  // Cuts the 19 characters of the suffix off the fixtures path, which leaves the folder holding
  // scripts. KAVRIN_FIXTURES must therefore end in that suffix.
  const std::string source = fixtures.substr(0, fixtures.size() - std::string("/../shared/fixtures").size());
  const std::string root = scratch.folder("root");
  ASSERT_EQ(std::system((source + "/scripts/make-examples " + root + " > /dev/null").c_str()), 0);
  const std::string tmp = scratch.folder("tmp");
  // TMPDIR points to a folder of the test's own, so whatever appears in it was put there by this
  // run.
  auto started = kavrin::testing::start(scratch, {"serve", "--root", root}, {"TMPDIR=" + tmp});
  std::smatch ready;
  std::string line;
  // 43 characters is what url_base64 makes of 32 bytes.
  const std::regex form(R"re(\{"engine_version":"0\.1\.0","token":"([A-Za-z0-9_-]{43})","url":"http://127\.0\.0\.1:([0-9]+)"\}\n)re");
  // Reads the output again up to 500 times, 10 ms apart, about 5 seconds. The match must cover the
  // whole text with its newline, so a half-written line does not count.
  for (int i = 0; i < 500 && !std::regex_match(line = kavrin::testing::contents(started.out_path), ready, form); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::regex_match(line, ready, form)) << line;
  const std::string token = ready[1];
  const auto port = static_cast<std::uint16_t>(std::stoi(ready[2]));
  const auto ask = [&](const std::string& method, const std::string& target, const std::string& body = "") {
    std::string raw = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                      "\r\nAuthorization: Bearer " + token + "\r\n";
    if (method == "POST") raw += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    // Each request gets a connection of its own.
    kavrin::testing::Client client(port);
    client.send(raw + "\r\n" + body);
    return client.answer(10'000).value_or(kavrin::testing::Answer{});
  };
  const auto taken = ask("POST", "/v1/jobs", R"({"a":"quote","b":"order"})");
  ASSERT_EQ(taken.status, 202) << taken.body;
  std::smatch id_match;
  ASSERT_TRUE(std::regex_search(taken.body, id_match, std::regex(R"re("id":"(j_1_[A-Za-z0-9_-]{12})")re")));
  const std::string id = id_match[1];
  EXPECT_NE(taken.body.find("\"state\":\"queued\""), std::string::npos);
  std::string document;
  // Sleeps at most 3000 times 20 ms, one minute. Any other state ends the loop, so a failed job
  // shows at once in the checks below.
  for (int i = 0; i < 3000; ++i) {
    document = ask("GET", "/v1/jobs/" + id).body;
    if (document.find("\"state\":\"queued\"") == std::string::npos &&
        document.find("\"state\":\"running\"") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(document.find("\"state\":\"done\""), std::string::npos) << document;
  EXPECT_NE(document.find("\"outcome\":\"changed\""), std::string::npos) << document;
  EXPECT_NE(document.find("\"completeness\":\"complete\""), std::string::npos) << document;
  EXPECT_TRUE(std::regex_search(document, std::regex(R"re("run_id":"r_[A-Za-z0-9]{26}")re"))) << document;
  const auto report = ask("GET", "/v1/jobs/" + id + "/report");
  EXPECT_EQ(report.status, 200);
  // The work folder is the only entry, and its name is read from the disk since the test cannot
  // know it beforehand.
  const auto folders = kavrin::testing::names_in(tmp);
  ASSERT_EQ(folders.size(), 1u);
  // Without a query the report is json, byte for byte the file the run wrote.
  EXPECT_EQ(report.body, kavrin::testing::contents(tmp + "/" + *folders.begin() + "/" + id + "/run/result.json"));
  EXPECT_TRUE(kavrin_model::contract::RunResult::from_json(report.body).ok());
  EXPECT_EQ(ask("DELETE", "/v1/jobs/" + id).status, 204);
  EXPECT_EQ(ask("GET", "/v1/jobs/" + id).status, 404);
  ::kill(started.pid, SIGTERM);
  // Waiting for the exit comes first, because the work folder has to be gone only once the program
  // has ended.
  EXPECT_EQ(started.wait().status, 0);
  EXPECT_TRUE(kavrin::testing::names_in(tmp).empty());
}

}  // namespace
}  // namespace kavrin::serve
