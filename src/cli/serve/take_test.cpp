// Job orders: admission step by step, the job document, reports and the removal of jobs.
#include <gtest/gtest.h>

#include <regex>

#include "service_testing.hpp"

namespace kavrin::serve {
namespace {

using testing::Running;

// The fake compare's part for a run that ends done with these files in its run folder.
constexpr std::string_view kDone =
    "mkdir -p \"$5\"\n"
    "printf '{\"completeness\":\"complete\",\"issue_counts\":{\"a\":1},\"outcome\":\"changed\","
    "\"run_id\":\"r_1\",\"state\":\"done\"}' > \"$5/run.json\"\n"
    "printf '{\"result\":1}' > \"$5/result.json\"\n"
    "printf 'a,b' > \"$5/changes.csv\"\n"
    "exit 1\n";

// Room for one waiting job and no worker, so an admitted job stays queued and the queue can be
// filled on purpose.
TEST(ServiceTake, RefusalsInStepOrder) {
  Running running(1, std::chrono::seconds(3600), false);
  running.scratch().folder("root/quote");
  running.scratch().folder("root/order");
  // A link inside the root that leads to a folder outside it, for the case in which b is "out".
  running.scratch().link("root/out", running.scratch().folder("outside"));
  const std::string fine = R"({"a":"quote","b":"order"})";
  std::string exact = R"({"a":"quote","b":"order","reference":")";
  // Pads the order to exactly the size limit. The text so far has 38 characters and the closing
  // quote and brace take 2, so 65,496 letters are added.
  exact += std::string(65'536 - exact.size() - 2, 'r') + "\"}";
  ASSERT_EQ(exact.size(), 65'536u);
  // The rows follow the order of the checks. The order of exactly 65,536 bytes passes the size
  // check and is refused only for its long reference, which shows that the limit itself is
  // allowed.
  struct Case {
    std::string extra;  // head lines
    std::string body;
    int status;
    std::string body_start;
  } cases[] = {
      {"Content-Type: APPLICATION/JSON\r\n", fine, 415, R"({"error":{"code":"type","message":"an order is application/json"}})"},
      {"Content-Type: text/plain\r\n", fine, 415, R"({"error":{"code":"type")"},
      {"Content-Type: application/json\r\n", exact, 400, R"({"error":{"code":"body","message":"a reference is at most 200 characters"}})"},
      {"", R"({"a":"quote","b":"order","c":1})", 400, R"({"error":{"code":"body","message":"not an order: )"},
      {"", R"({"a":null,"b":"order"})", 400, R"({"error":{"code":"body","message":"not an order: )"},
      {"", R"({"a":"quote","b":"order"} x)", 400, R"({"error":{"code":"body","message":"not an order: )"},
      {"", R"({"a":"quote","b":"order","formats":null})", 400, R"({"error":{"code":"body")"},
      {"", R"({"a":"quote","b":"order","formats":["PDF"]})", 400, R"({"error":{"code":"format","message":"json, pdf, pdf-letter, xlsx or csv"}})"},
      {"", R"({"a":"quote","b":"order","locale":"EN"})", 400, R"({"error":{"code":"locale","message":"en, de, fr, it, es or pl"}})"},
      {"", R"({"a":"quote","b":"order","locale":"pt"})", 400, R"({"error":{"code":"locale")"},
      {"", R"({"a":"quote","b":"order","reference":")" + std::string(201, 'r') + "\"}", 400, R"({"error":{"code":"body","message":"a reference)"},
      {"", R"({"a":"quote","b":"order","reference":"a\u0000b"})", 400, R"({"error":{"code":"body","message":"a reference)"},
      {"", R"({"a":"quote/../order","b":"order"})", 400, R"({"error":{"code":"path","message":"no folder or archive of this name below the root"}})"},
      {"", R"({"a":"/tmp","b":"order"})", 400, R"({"error":{"code":"path")"},
      {"", R"({"a":"","b":"order"})", 400, R"({"error":{"code":"path")"},
      {"", R"({"a":"quote","b":"out"})", 400, R"({"error":{"code":"path")"},
      {"", R"({"a":"quote","b":"missing"})", 400, R"({"error":{"code":"path")"},
  };
  for (const Case& c : cases) {
    // Cut short because one of the bodies is 64 KiB long.
    SCOPED_TRACE(c.body.substr(0, 80));
    const auto answer = running.ask("POST", "/v1/jobs", c.body, c.extra);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    // Compares only as much as the case gives, so a row may leave out the parser's own wording
    // after "not an order: ".
    EXPECT_EQ(answer->body.substr(0, c.body_start.size()), c.body_start);
  }
  // No Content-Type at all.
  const auto untyped = running.raw_request("POST /v1/jobs HTTP/1.1\r\nHost: " + running.host() +
                                           "\r\nAuthorization: Bearer " + std::string(testing::kToken) +
                                           "\r\nContent-Length: 2\r\n\r\n{}");
  ASSERT_TRUE(untyped);
  EXPECT_EQ(untyped->status, 415);
  // Announced too large: refused before the body, without 100 Continue.
  testing::Client client(running.service().port);
  // One byte above the limit is announced and no body follows, so an answer can come only from the
  // length in the head.
  ASSERT_TRUE(client.send("POST /v1/jobs HTTP/1.1\r\nHost: " + running.host() + "\r\nAuthorization: Bearer " +
                          std::string(testing::kToken) +
                          "\r\nContent-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: 65537\r\n\r\n"));
  const std::string got = client.read_for(500);
  // The refusal must be the very first thing received; a 100 Continue before it would stand at
  // this place.
  EXPECT_EQ(got.rfind("HTTP/1.1 413 ", 0), 0u) << got;
  EXPECT_NE(got.find("{\"error\":{\"code\":\"size\",\"message\":\"an order is at most 64 KiB\"}}"), std::string::npos);
  EXPECT_NE(got.find("Connection: close"), std::string::npos);
  // Chunked beyond the limit, and a body cut off.
  const std::string chunked_head = "POST /v1/jobs HTTP/1.1\r\nHost: " + running.host() + "\r\nAuthorization: Bearer " +
                                   std::string(testing::kToken) +
                                   "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The chunk size is hexadecimal: 10001 is 65,537, one byte too many. No length is announced, so
  // the limit is met while the body is read.
  const auto chunked = running.raw_request(chunked_head + "10001\r\n" + std::string(65'537, ' ') + "\r\n0\r\n\r\n");
  ASSERT_TRUE(chunked);
  EXPECT_EQ(chunked->status, 413);
  testing::Client cut(running.service().port);
  // The chunk promises 5 bytes and 4 arrive. Closing only the sending side ends the body early and
  // still lets the client read the answer.
  ASSERT_TRUE(cut.send(chunked_head + "5\r\n{\"a\""));
  ::shutdown(cut.fd(), SHUT_WR);
  const auto cut_answer = cut.answer();
  ASSERT_TRUE(cut_answer);
  EXPECT_EQ(cut_answer->body, R"({"error":{"code":"body","message":"the order did not arrive whole"}})");

  // The queue: one waits (no worker here), the next is refused.
  const std::string id = running.order(R"({"a":".","b":"order"})");
  // Number 1, although many orders came before: a refusal by the earlier checks uses up no number.
  EXPECT_EQ(id.rfind("j_1_", 0), 0u);
  const auto full = running.ask("POST", "/v1/jobs", fine);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status, 429);
  EXPECT_EQ(full->body, R"({"error":{"code":"queue","message":"enough jobs wait already; come back later"}})");
  // Once the queued job is gone, no random numbers: 503, and the number is used up.
  ASSERT_EQ(running.ask("DELETE", "/v1/jobs/" + id)->status, 204);
  // Replaces the source of the random tail of the id. The order passes every check and takes
  // number 2 before this fails.
  running.service().draw = [](std::size_t) -> kavrin_model::Result<std::string, Refusal> {
    return kavrin_model::fail(refuse(503, Code::Failed, "no random numbers on this machine"));
  };
  const auto no_random = running.ask("POST", "/v1/jobs", fine);
  ASSERT_TRUE(no_random);
  EXPECT_EQ(no_random->status, 503);
  EXPECT_EQ(no_random->body, R"({"error":{"code":"failed","message":"no random numbers on this machine"}})");
  running.service().draw = random;
  // The failed order left no entry in the queue, or this one would be refused at a limit of 1. Its
  // number 2 is skipped.
  EXPECT_EQ(running.order(fine).rfind("j_3_", 0), 0u);
}

// Without a worker the jobs stay queued, so the board still shows what the admission stored.
TEST(ServiceTake, WhatAnAdmittedOrderHolds) {
  Running running(16, std::chrono::seconds(3600), false);
  running.scratch().folder("root/quote");
  running.scratch().folder("root/order");
  const auto answer = running.ask("POST", "/v1/jobs", R"({"a":"quote","b":"order"})",
                                  "Content-Type: application/json; charset=utf-8\r\n");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 202);
  // The answer describes the job before any work: each result field is null, and json is listed
  // though the order named no format.
  EXPECT_TRUE(std::regex_match(answer->body, std::regex(
      R"re(\{"completeness":null,"error":null,"formats":\["json"\],"id":"j_1_[A-Za-z0-9_-]{12}","issue_counts":null,"outcome":null,"run_id":null,"state":"queued"\})re")))
      << answer->body;
  // The rows cover repeated and empty formats, null for optional fields, needless slashes in the
  // names, and an order written as an array with its values by position.
  struct Case {
    std::string body;
    std::vector<std::string> formats;
    std::string locale;
    // nullopt means that the reference is not compared. The last row uses this, as it does send
    // one.
    std::optional<std::string> reference;
  } cases[] = {
      {R"({"a":"quote","b":"order","formats":["pdf","json","pdf"]})", {"json", "pdf"}, "en", std::nullopt},
      {R"({"a":"quote","b":"order","formats":[]})", {"json"}, "en", std::nullopt},
      {R"({"a":"quote/","b":"./order//","locale":null,"reference":null})", {"json"}, "en", std::nullopt},
      {R"(["quote","order",["csv","xlsx"],"de",""])", {"json", "csv", "xlsx"}, "de", ""},
      {"{\"a\":\"quote\",\"b\":\"order\",\"reference\":\"" + [] {
         std::string two_bytes;
         // Adds a letter of two bytes. The result is 400 bytes but 200 characters, just at the
         // limit, so it is refused if bytes are counted.
         for (int i = 0; i < 200; ++i) two_bytes += "\xC3\xA9";
         return two_bytes;
       }() + "\"}", {"json"}, "en", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 60));
    const std::string id = running.order(c.body);
    // The HTTP threads share the board, so the lock is held for as long as job refers into it.
    auto held = running.service().lock();
    const auto found = running.service().board.jobs.find(id);
    ASSERT_NE(found, running.service().board.jobs.end());
    const Job& job = found->second;
    EXPECT_EQ(job.formats, c.formats);
    EXPECT_EQ(job.locale, c.locale);
    if (c.reference) {
      EXPECT_EQ(job.reference, c.reference);
    }
    // Spellings such as "quote/" and "./order//" must end as the same canonical path as the plain
    // names.
    EXPECT_EQ(job.a, running.root() + "/quote");
    EXPECT_EQ(job.b, running.root() + "/order");
  }
}

TEST(ServiceReports, QueriesStatesAndFiles) {
  Running running;
  running.scratch().folder("root/q");
  // The fake program reads this text when a job runs, not when it is ordered. A job has to end
  // before the text is changed for the next one.
  running.behave(kDone);
  const std::string done = running.order(R"({"a":"q","b":"q","formats":["csv"]})");
  // kDone exits with 1 and the job still counts as done, with the values from its run.json.
  ASSERT_NE(running.ended_document(done).find("\"state\":\"done\""), std::string::npos);
  EXPECT_EQ(running.ask("GET", "/v1/jobs/" + done)->body,
            "{\"completeness\":\"complete\",\"error\":null,\"formats\":[\"json\",\"csv\"],\"id\":\"" + done +
                "\",\"issue_counts\":{\"a\":1},\"outcome\":\"changed\",\"run_id\":\"r_1\",\"state\":\"done\"}");
  running.behave("exit 3");
  const std::string failed = running.order(R"({"a":"q","b":"q"})");
  // Waits for the end, so that the report below is refused for a failed job and not for one still
  // on its way.
  running.ended_document(failed);
  // The question is checked before the job: an unknown job with a bad format gives 400, not 404.
  // Of two formats the last one counts, and a known format that was not ordered is a 404.
  struct Case {
    std::string target;
    int status;
    std::string body;
    std::string type;
  } cases[] = {
      {"/v1/jobs/" + done + "/report", 200, "{\"result\":1}", "application/json"},
      {"/v1/jobs/" + done + "/report?format=json&", 200, "{\"result\":1}", "application/json"},
      {"/v1/jobs/" + done + "/report?format=pdf&format=csv", 200, "a,b", "text/csv; charset=utf-8"},
      {"/v1/jobs/" + done + "/report?format=xlsx", 404, R"({"error":{"code":"report","message":"this format was not ordered"}})", "application/json"},
      {"/v1/jobs/" + done + "/report?format=", 400, R"({"error":{"code":"format","message":"json, pdf, pdf-letter, xlsx or csv"}})", "application/json"},
      {"/v1/jobs/" + done + "/report?format=PDF", 400, R"({"error":{"code":"format","message":"json, pdf, pdf-letter, xlsx or csv"}})", "application/json"},
      {"/v1/jobs/" + done + "/report?x=1", 400, R"({"error":{"code":"format","message":"the only question is format"}})", "application/json"},
      {"/v1/jobs/" + done + "/report?FORMAT=pdf", 400, R"({"error":{"code":"format","message":"the only question is format"}})", "application/json"},
      {"/v1/jobs/nope/report?format=bad", 400, R"({"error":{"code":"format","message":"json, pdf, pdf-letter, xlsx or csv"}})", "application/json"},
      {"/v1/jobs/nope/report", 404, R"({"error":{"code":"job","message":"no such job"}})", "application/json"},
      {"/v1/jobs/" + failed + "/report", 409, R"({"error":{"code":"report","message":"the job has no result: see its state"}})", "application/json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto answer = running.ask("GET", c.target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->body, c.body);
    EXPECT_EQ(answer->field("Content-Type"), c.type);
  }
  // A FIFO, a link and a missing file in place of the result: 404, the job stays done.
  const std::string result = running.work() + "/" + done + "/run/result.json";
  ::unlink(result.c_str());
  // Opening a FIFO to read can block until a writer comes, and none ever does here; the answer has
  // to come all the same.
  ASSERT_EQ(::mkfifo(result.c_str(), 0600), 0);
  EXPECT_EQ(running.ask("GET", "/v1/jobs/" + done + "/report")->body,
            R"({"error":{"code":"report","message":"the file is no longer there"}})");
  ::unlink(result.c_str());
  // The link leads to a file that exists in the same run folder, so the 404 is due to the link
  // itself.
  ASSERT_EQ(::symlink((running.work() + "/" + done + "/run/changes.csv").c_str(), result.c_str()), 0);
  EXPECT_EQ(running.ask("GET", "/v1/jobs/" + done + "/report")->status, 404);
  ::unlink(result.c_str());
  EXPECT_EQ(running.ask("GET", "/v1/jobs/" + done + "/report")->status, 404);
  EXPECT_NE(running.ask("GET", "/v1/jobs/" + done)->body.find("\"state\":\"done\""), std::string::npos);
  // DELETE of an ended job removes it with its folder.
  const auto removed = running.ask("DELETE", "/v1/jobs/" + done);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->status, 204);
  // A 204 has no body, so it must carry neither a type nor a length.
  EXPECT_FALSE(removed->field("Content-Type"));
  EXPECT_FALSE(removed->field("Content-Length"));
  EXPECT_EQ(removed->field("Cache-Control"), "no-store");
  // mode_of gives 0 for a path that no longer exists.
  EXPECT_EQ(kavrin::testing::mode_of(running.work() + "/" + done), 0u);
  EXPECT_EQ(running.ask("GET", "/v1/jobs/" + done)->status, 404);
}

TEST(ServiceJobs, DeleteStopsRunningAndQueuedJobs) {
  Running running;
  running.scratch().folder("root/q");
  // exec lets sleep take the place of the shell, so the job lasts until it is killed.
  running.behave("exec /bin/sleep 100");
  const std::string first = running.order(R"({"a":"q","b":"q"})");
  const std::string second = running.order(R"({"a":"q","b":"q"})");
  // Once the first job runs, the only worker is busy, so the second is surely still queued when it
  // is deleted.
  running.wait_running(first);
  EXPECT_EQ(running.ask("DELETE", "/v1/jobs/" + second)->status, 204);
  EXPECT_EQ(running.ask("DELETE", "/v1/jobs/" + first)->status, 204);
  // DELETE on a running job may answer before the job has ended, so the final state is waited for.
  const std::string aborted = running.ended_document(first);
  EXPECT_NE(aborted.find("\"error\":null"), std::string::npos) << aborted;
  EXPECT_NE(aborted.find("\"state\":\"aborted\""), std::string::npos) << aborted;
  EXPECT_EQ(running.ask("GET", "/v1/jobs/" + first + "/report")->status, 409);
  // The worker never starts the deleted queued job.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Deleting a job that has not ended only aborts it: its document can still be read, and it takes
  // another DELETE to remove it.
  EXPECT_NE(running.ask("GET", "/v1/jobs/" + second)->body.find("\"state\":\"aborted\""), std::string::npos);
  {
    // The block frees the lock before the next request; a handler needs the same lock and would
    // wait forever.
    auto held = running.service().lock();
    EXPECT_FALSE(running.service().board.running);
  }
  // The second job never started, so it has no work folder.
  EXPECT_EQ(kavrin::testing::mode_of(running.work() + "/" + second), 0u);
  // The job has ended by now, so this second DELETE removes it and the next GET finds nothing.
  EXPECT_EQ(running.ask("DELETE", "/v1/jobs/" + first)->status, 204);
  EXPECT_EQ(running.ask("GET", "/v1/jobs/" + first)->body, R"({"error":{"code":"job","message":"no such job"}})");
}

// Pruning happens when an order is admitted, not when a job ends, so the count may stand at 101
// until the next order.
TEST(ServiceJobs, PruningKeepsAHundredEndedJobs) {
  Running running;
  running.scratch().folder("root/q");
  running.behave(kDone);
  std::vector<std::string> ids;
  for (int i = 0; i < 101; ++i) {
    ids.push_back(running.order(R"({"a":"q","b":"q"})"));
    // Waiting for each job fixes the count: when the 101st is admitted, 100 have ended, which is
    // not above the limit.
    running.ended_document(ids.back());
  }
  // The 101st ended after its own admission: still all there.
  {
    auto held = running.service().lock();
    EXPECT_EQ(running.service().board.jobs.size(), 101u);
  }
  EXPECT_NE(kavrin::testing::mode_of(running.work() + "/" + ids[0]), 0u);
  // This admission finds 101 ended jobs and removes one, the job with the lowest number, together
  // with its folder.
  ids.push_back(running.order(R"({"a":"q","b":"q"})"));
  EXPECT_EQ(running.ask("GET", "/v1/jobs/" + ids[0])->status, 404);
  EXPECT_EQ(kavrin::testing::mode_of(running.work() + "/" + ids[0]), 0u);
  // The second oldest stays, so exactly one place was cleared.
  EXPECT_EQ(running.ask("GET", "/v1/jobs/" + ids[1])->status, 200);
}

}  // namespace
}  // namespace kavrin::serve
