// The checks every request passes, the routes, the header fields of every answer, and the
// stored description.
#include <gtest/gtest.h>

#include "kavrin_model/json/text_reader.hpp"
#include "service_testing.hpp"

namespace kavrin::serve {
namespace {

using testing::Running;

// Several cases break two rules at once, and the expected code shows which check comes first: a
// wrong host with an Origin gives host, and a missing token with bad framing gives token.
TEST(ServiceChecks, InTheirOrder) {
  Running running(16, std::chrono::seconds(3600), false);
  const std::string port = std::to_string(running.service().port);
  const std::string token = std::string(testing::kToken);
  const std::string good = "Host: 127.0.0.1:" + port + "\r\nAuthorization: Bearer " + token + "\r\n";
  // head holds the field lines after the request line, each with its line end. An empty code marks
  // an accepted request, whose body is not compared.
  struct Case {
    std::string head;
    int status;
    std::string code;
  } cases[] = {
      {"Authorization: Bearer " + token + "\r\n", 421, "host"},
      {"Host: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n", 421, "host"},
      {"Host: LOCALHOST:" + port + "\r\nAuthorization: Bearer " + token + "\r\n", 421, "host"},
      {"Host: localhost:" + port + "\r\nAuthorization: Bearer " + token + "\r\n", 200, ""},
      {good + "Origin: http://x\r\n", 403, "origin"},
      {good + "Origin:\r\n", 403, "origin"},
      {"Host: 127.0.0.2:" + port + "\r\nOrigin: x\r\n", 421, "host"},
      {"Host: 127.0.0.1:" + port + "\r\nAuthorization: bearer " + token + "\r\n", 401, "token"},
      {"Host: 127.0.0.1:" + port + "\r\nAuthorization: Bearer  " + token + "\r\n", 401, "token"},
      {"Host: 127.0.0.1:" + port + "\r\nAuthorization: Bearer " + token.substr(1) + "\r\n", 401, "token"},
      {"Host: 127.0.0.1:" + port + "\r\n", 401, "token"},
      {good + "Transfer-Encoding: Chunked\r\n", 200, ""},
      {good + "Transfer-Encoding: gzip, chunked\r\n", 400, "framing"},
      {good + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", 400, "framing"},
      {good + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", 400, "framing"},
      {good + "Content-Length: 1\r\nContent-Length: 2\r\n", 400, "framing"},
      {good + "Content-Length: +1\r\n", 400, "framing"},
      {good + "Content-Length: 9223372036854775808\r\n", 400, "framing"},
      {"Host: 127.0.0.1:" + port + "\r\nContent-Length: 1\r\nContent-Length: 2\r\n", 401, "token"},
      {"Host: 127.0.0.1:" + port + "\r\nTransfer-Encoding: gzip\r\n", 401, "token"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    std::string raw = "GET /v1/capabilities HTTP/1.1\r\n" + c.head + "\r\n";
    // The search is case-sensitive and finds only the accepted case with a capital C. That request
    // needs the closing zero chunk to be complete, while the refused chunked ones are sent without
    // a body.
    if (c.head.find("Chunked") != std::string::npos) raw += "0\r\n\r\n";
    const auto answer = running.raw_request(raw);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    if (!c.code.empty()) {
      // 18 is the length of the text up to and including the quote before the code. Only this
      // start is compared, so the message is left open.
      EXPECT_EQ(answer->body.substr(0, 18 + c.code.size()), "{\"error\":{\"code\":\"" + c.code);
    }
    ASSERT_GE(answer->fields.size(), 3u);
    // The fields are checked by position, so handle must keep these three first and in this order,
    // for refusals as well as for answers.
    EXPECT_EQ(answer->fields[0], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
    EXPECT_EQ(answer->fields[1], (std::pair<std::string, std::string>{"Cache-Control", "no-store"}));
    EXPECT_EQ(answer->fields[2], (std::pair<std::string, std::string>{"X-Content-Type-Options", "nosniff"}));
  }
  // The path "/" is unknown too, yet the answer is about the token: the checks come before the
  // routes.
  const auto refused = running.raw_request("GET / HTTP/1.1\r\nHost: " + running.host() + "\r\n\r\n");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->body, R"({"error":{"code":"token","message":"the token printed at the start is missing or wrong"}})");
}

TEST(ServiceRoutes, ShapesAndMethods) {
  Running running(16, std::chrono::seconds(3600), false);
  // body_start is compared as a prefix, so an empty one accepts any body, as for HEAD.
  struct Case {
    std::string method;
    std::string target;
    int status;
    std::string body_start;
  } cases[] = {
      {"GET", "/v1/jobs", 405, R"({"error":{"code":"method","message":"not with this method"}})"},
      {"HEAD", "/v1/capabilities", 405, ""},
      {"GET", "/v1/", 404, R"({"error":{"code":"way","message":"see /v1/openapi.json"}})"},
      {"GET", "/v1", 404, R"({"error":{"code":"way")"},
      {"GET", "*", 404, R"({"error":{"code":"way")"},
      {"GET", "/V1/capabilities", 404, R"({"error":{"code":"way")"},
      {"GET", "/v1/jobs/", 404, R"({"error":{"code":"job","message":"no such job"}})"},
      {"POST", "/v1/jobs/x", 405, R"({"error":{"code":"method")"},
      {"PUT", "/v1/jobs/x/report", 405, R"({"error":{"code":"method")"},
      {"GET", "/v1/jobs/x/report/y", 404, R"({"error":{"code":"way")"},
      {"DELETE", "/v1/jobs/x", 404, R"({"error":{"code":"job")"},
      {"BREW", "/v1/openapi.json", 405, R"({"error":{"code":"method")"},
      {"GET", "/v1/capabilities?x=1", 200, "{"},
  };
  // Three cases turn on empty or extra pieces: "/v1/" has no known second piece and gives way,
  // "/v1/jobs/" is a job with an empty id and gives job, and a fifth piece after report gives way.
  // The query after capabilities is ignored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    const auto answer = running.ask(c.method, c.target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->body.substr(0, c.body_start.size()), c.body_start);
  }
  // HEAD gets its headers and no body bytes: the next answer on the connection reads clean.
  testing::Client client(running.service().port);
  const std::string head = "HEAD /v1/capabilities HTTP/1.1\r\nHost: " + running.host() +
                           "\r\nAuthorization: Bearer " + std::string(testing::kToken) + "\r\n\r\n";
  // Both requests go out together on one connection, so the two answers follow each other in the
  // same stream.
  ASSERT_TRUE(client.send(head + "GET /v1/jobs/x HTTP/1.1\r\nHost: " + running.host() +
                          "\r\nAuthorization: Bearer " + std::string(testing::kToken) + "\r\n\r\n"));
  const auto first = client.answer(5000, true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 405);
  // The length still tells the size of the body that a HEAD answer leaves out.
  EXPECT_NE(first->field("Content-Length"), "0");
  // Body bytes sent after the first answer would stand at the start of this one and spoil its
  // status line.
  const auto second = client.answer();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 404);
}

// Member names of an object in document order, read with the streaming reader.
std::vector<std::string> names_in_order(std::string_view text) {
  // Reads one object and stops at its end, so the text may go on after it. Values are skipped
  // whole, which keeps the names of nested objects out.
  kavrin_model::json::TextReader reader(text);
  std::vector<std::string> names;
  if (!reader.enter_object().ok()) return names;
  for (bool first = true;; first = false) {
    auto key = reader.next_key(first);
    // A reading error and the end of the object both end the loop. Broken text thus gives a
    // shorter list, which fails the caller's comparison.
    if (!key.ok() || !*key) break;
    names.emplace_back(**key);
    if (!reader.colon().ok() || !reader.skip_value().ok()) break;
  }
  return names;
}

// Compares the served description with the stored text, then checks its member order and its error
// codes against the program's own table.
TEST(ServiceDescription, StoredTextInItsOrder) {
  Running running(16, std::chrono::seconds(3600), false);
  const auto answer = running.ask("GET", "/v1/openapi.json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->field("Content-Type"), "application/json");
  EXPECT_EQ(answer->body, openapi());
  EXPECT_EQ(answer->body.back(), '\n');
  // The port differs between services, so its absence shows that the text is not filled in for the
  // running one.
  EXPECT_EQ(answer->body.find(std::to_string(running.service().port)), std::string::npos);
  auto document = kavrin_model::json::parse(answer->body);
  ASSERT_TRUE(document.ok());
  const auto& top = *document->as_object();
  EXPECT_EQ(*top.find("openapi")->as_string(), "3.1.0");
  EXPECT_EQ(*top.find("info")->as_object()->find("title")->as_string(), "Kavrin local service");
  EXPECT_EQ(names_in_order(answer->body),
            (std::vector<std::string>{"openapi", "info", "servers", "security", "paths", "components"}));
  // The 9 characters of "paths", its colon and the space are skipped, so the text starts at the
  // opening brace of that object. The rest of the document follows it and is not read.
  const std::size_t paths = answer->body.find("\"paths\": ") + 9;
  EXPECT_EQ(names_in_order(std::string_view(answer->body).substr(paths)),
            (std::vector<std::string>{"/v1/jobs", "/v1/jobs/{id}", "/v1/jobs/{id}/report",
                                      "/v1/capabilities", "/v1/openapi.json"}));
  // The enum must list the codes of kCodeTexts in the same order, so a new code has to be added to
  // the stored description at the same place.
  const auto* codes = top.find("components")->as_object()->find("schemas")->as_object()->find("Error")
                          ->as_object()->find("properties")->as_object()->find("code")->as_object()
                          ->find("enum")->as_array();
  ASSERT_EQ(codes->size(), kCodeTexts.size());
  for (std::size_t i = 0; i < kCodeTexts.size(); ++i) EXPECT_EQ(*(*codes)[i].as_string(), kCodeTexts[i]);
  // The description needs the token like every other path.
  const auto unauthorised = running.raw_request("GET /v1/openapi.json HTTP/1.1\r\nHost: " + running.host() + "\r\n\r\n");
  ASSERT_TRUE(unauthorised);
  EXPECT_EQ(unauthorised->status, 401);
}

}  // namespace
}  // namespace kavrin::serve
