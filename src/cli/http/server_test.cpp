/*
 * Runs the HTTP layer against real loopback sockets: each Served test starts its own server, with
 * four threads that pull requests from Server::next and answer them, while the test body plays the
 * client and checks status, body, fields and whether the connection stays open. Echoed bodies show
 * which request an answer belongs to, which is how pipelining and reuse are checked. Several tests
 * rest on the limits and times declared with the server, so changing those constants changes what
 * the tests have to send or wait for. The chunk decoder is also tested alone, without a socket.
 */
#include "kavrin_cli/http.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "kavrin_cli/posix.hpp"
#include "loopback.hpp"

namespace kavrin::http {
namespace {

using testing::Client;

// A server on a free port with four threads answering: "/body" reads the body (at most 100
// bytes) and echoes it, "/empty" answers 204, everything else echoes method and target.
class Served : public ::testing::Test {
 protected:
  void SetUp() override {
    // port_ has to be set before any call to client(), which connects to whatever it holds.
    const int listener = testing::listen_loopback(port_);
    ASSERT_GE(listener, 0);
    auto made = Server::make(listener);
    ASSERT_TRUE(made.ok());
    // From make onwards the server owns the listening socket, so the fixture keeps no descriptor
    // of its own to close.
    server_ = std::move(*made);
    for (int i = 0; i < 4; ++i) {
      // Each thread loops until next() yields nothing, which happens after close(). The lambda
      // reaches server_ through the fixture, so the threads must end before server_ is reset.
      threads_.emplace_back([this] {
        while (auto request = server_->next()) answer(*request);
      });
    }
  }
  void TearDown() override {
    // The order matters: close() makes next() return nothing, the joins then wait for the loops to
    // end, and only after that may the server be destroyed, because no thread may still be inside
    // next().
    server_->close();
    for (auto& t : threads_) t.join();
    server_.reset();
  }

  // Runs on four threads at once, so it is static and touches only the request and the suite's
  // shared file and pattern. Every path answers exactly once, as Request demands. Only the "/body"
  // branch reads a body; a body sent to another target stays unread and costs the connection.
  static void answer(Request& request) {
    const std::vector<std::pair<std::string_view, std::string_view>> fields{
        {"Content-Type", "text/plain"}};
    if (request.target() == "/empty") return request.answer(204, {}, "");
    if (request.target().starts_with("/file")) {
      // "/file" sends the whole file, "/file-short" announces more than the file holds.
      const std::uint64_t extra = request.target() == "/file-short" ? 10 : 0;
      return request.answer_file(200, fields, file_.get(), file_bytes().size() + extra);
    }
    if (request.target() == "/body") {
      // The two errors map to separate statuses so that tests can tell them apart: 101 bytes give
      // 413 "large", while bad framing or a body that ends early gives 400 "broken".
      auto body = request.read_body(100);
      if (!body) {
        const bool large = body.error() == Request::BodyError::TooLarge;
        return request.answer(large ? 413 : 400, fields, large ? "large" : "broken");
      }
      return request.answer(200, fields, *body);
    }
    // The temporary string lives until the end of the full expression, so the view passed to
    // answer stays valid for the whole call.
    request.answer(200, fields, std::string(request.method()) + " " + std::string(request.target()));
  }

  Client client() { return Client(port_); }

  // 3 MiB of a repeating pattern, more than one socket buffer holds.
  static const std::string& file_bytes() {
    static const std::string bytes = [] {
      std::string b(3 << 20, '\0');
      // The period of 23 does not divide power-of-two block sizes, so a misplaced block changes
      // the content: offset 4096 holds 'c' (4096 % 23 = 2), where offset 0 holds 'a'.
      for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>('a' + i % 23);
      return b;
    }();
    return bytes;
  }
  // Shared by all tests of the suite and by the answering threads. It is opened once before the
  // first test and closed after the last.
  static inline kavrin::Fd file_{-1};
  static void SetUpTestSuite() {
    // An array rather than a pointer to a literal, because mkstemp writes the chosen name over the
    // X characters. The name is unlinked right away; the data lives on as long as the descriptor
    // is open.
    char path[] = "/tmp/kavrin-answer-file-XXXXXX";
    file_ = kavrin::Fd(::mkstemp(path));
    ::unlink(path);
    // Writing leaves the descriptor's offset at the end of the file, so answer_file must not start
    // from the current offset. A failed mkstemp also shows here, since the write then fails.
    ASSERT_EQ(::write(file_.get(), file_bytes().data(), file_bytes().size()),
              static_cast<ssize_t>(file_bytes().size()));
  }
  static void TearDownTestSuite() { file_.reset(); }

  std::uint16_t port_ = 0;
  std::unique_ptr<Server> server_;
  std::vector<std::thread> threads_;
};

TEST_F(Served, RequestsTheLayerCannotHandOnGet400FramingAndTheConnectionCloses) {
  // "GET /" and " HTTP/1.1" take 5 + 9 = 14 bytes, so the line is 8193 bytes long, one over
  // kRequestLineLimit. The assertion below guards this sum.
  const std::string long_line = "GET /" + std::string(8'193 - 14, 'a') + " HTTP/1.1\r\n\r\n";
  ASSERT_EQ(long_line.find("\r\n"), 8'193u);
  std::string many_fields = "GET / HTTP/1.1\r\n";
  // Fields 0 to 100 make 101, one more than kFieldLimit, while the head stays far below
  // kHeaderLimit, so only the count can cause the refusal.
  for (int i = 0; i < 101; ++i) many_fields += "X-" + std::to_string(i) + ": 1\r\n";
  many_fields += "\r\n";
  const std::string huge = "GET / HTTP/1.1\r\nX: " + std::string(70'000, 'a') + "\r\n\r\n";
  // Besides the oversized heads, these cover a wrong version, blanks in wrong places, folded
  // fields, stray carriage returns and control bytes. The case with a zero byte passes its length,
  // 21, because a plain C string would end at that byte.
  const std::string cases[] = {
      "GET /v1/capabilities HTTP/2.0\r\n\r\n",
      long_line,
      many_fields,
      huge,
      "GET / HTTP/1.1\r\nHost : x\r\n\r\n",
      "GET / HTTP/1.1\r\nX: a\r\n  folded\r\n\r\n",
      "GET / HTTP/1.1\r\nX: a\rb\r\n\r\n",
      "GET /\r HTTP/1.1\r\n\r\n",
      "GET / HTTP/1.1\r\r\n\r\n",
      "GET / HTTP/1.1\r\nX\r: a\r\n\r\n",
      "GET / HTTP/1.1\r\nX: a\r\r\n\r\n",
      std::string("GET /a\0b HTTP/1.1\r\n\r\n", 21),
      "GET  / HTTP/1.1\r\n\r\n",
      "GET / HTTP/1.1\r\nNo colon here\r\n\r\n",
      "GET / HTTP/1.1\r\nX: a\x01\r\n\r\n",
  };
  for (const std::string& raw : cases) {
    SCOPED_TRACE(raw.substr(0, 40));
    // Each case needs a new connection, since the 400 ends the one it was sent on.
    Client c = client();
    ASSERT_TRUE(c.send(raw));
    const auto a = c.answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 400);
    EXPECT_EQ(a->body, kFramingBody);
    EXPECT_EQ(a->field("Content-Type"), "application/json");
    EXPECT_EQ(a->field("Cache-Control"), "no-store");
    EXPECT_EQ(a->field("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(a->field("Connection"), "close");
    EXPECT_TRUE(c.closes_within(3000));
  }
}

TEST_F(Served, LinesMayEndInLineFeedsAloneAndPipelinedRequestsAreAnsweredInOrder) {
  Client c = client();
  // The first request ends its lines with line feeds only. The extra empty line after the second
  // must be skipped, not read as the start of the third request.
  ASSERT_TRUE(c.send("GET /one HTTP/1.1\nHost: x\n\nGET /two HTTP/1.1\r\n\r\n\r\nGET /three HTTP/1.1\r\n\r\n"));
  for (const char* target : {"GET /one", "GET /two", "GET /three"}) {
    const auto a = c.answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->body, target);
    // No Connection field means the connection is kept, without which the next pipelined request
    // would get no answer.
    EXPECT_FALSE(a->field("Connection"));
  }
}

// After an answer a kept-alive connection waits with the request threads; what comes next
// whole, in pieces, or broken is handled as on a fresh connection.
TEST_F(Served, KeptAliveConnectionsTakeTheirNextRequestWholeInPiecesOrBroken) {
  Client c = client();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(c.send("GET /whole HTTP/1.1\r\n\r\n"));
    const auto a = c.answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->body, "GET /whole");
  }
  // The cuts fall inside the target, then between the request line and the closing empty line. The
  // pauses make it likely that the server reads each piece separately and has to resume its search
  // for the end of the head.
  ASSERT_TRUE(c.send("\r\nGET /pie"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(c.send("ces HTTP/1.1\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(c.send("\r\n"));
  const auto pieces = c.answer();
  ASSERT_TRUE(pieces);
  EXPECT_EQ(pieces->body, "GET /pieces");
  ASSERT_TRUE(c.send("GET /after HTTP/1.1\r\n\r\n"));
  const auto after = c.answer();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "GET /after");
  ASSERT_TRUE(c.send("GET  /bad HTTP/1.1\r\n\r\n"));
  const auto bad = c.answer();
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  EXPECT_EQ(bad->body, kFramingBody);
  EXPECT_TRUE(c.closes_within(3000));
}

TEST_F(Served, ConnectionsCloseWhenTheRequestAsksOrCannotGoOn) {
  struct Case {
    std::string raw;
    bool closes;
  } cases[] = {
      {"GET / HTTP/1.0\r\n\r\n", true},
      {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false},
      {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", true},
      {"GET / HTTP/1.1\r\n\r\n", false},
      // A body nobody read would be taken for the next request.
      {"GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nGET /", true},
      {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", true},
      {"POST /body HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.raw);
    Client c = client();
    ASSERT_TRUE(c.send(test.raw));
    const auto a = c.answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->field("Connection") == "close", test.closes);
    // Staying open can only be shown by waiting, so the negative cases use a short 200 ms; the
    // closing ones may take up to 3 s but normally end sooner.
    EXPECT_EQ(c.closes_within(test.closes ? 3000 : 200), test.closes);
  }
}

TEST_F(Served, BodiesAreReadByLengthOrInChunks) {
  struct Case {
    std::string raw;
    int status;
    std::string body;
  } cases[] = {
      {"POST /body HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", 200, "hello"},
      {"POST /body HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
       "5;name=value\r\nhello\r\n6 ; x\r\n world\r\n0\r\nTrailer: yes\r\nMore: 1\r\n\r\n",
       200, "hello world"},
      {"POST /body HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
       "fffffffffffffffff\r\nx\r\n0\r\n\r\n", 400, "broken"},
      {"POST /body HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n65\r\n" + std::string(101, 'a') +
           "\r\n0\r\n\r\n", 413, "large"},
      {"POST /body HTTP/1.1\r\nContent-Length: 101\r\n\r\n" + std::string(101, 'a'), 413, "large"},
      {"POST /body HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400, "broken"},
      {"POST /body HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 400, "broken"},
  };
  // The chunked cases include extensions, a blank before the semicolon and trailers, none of which
  // may reach the body. Chunk size 65 is hexadecimal for 101, one byte over the handler's limit of
  // 100. The size made of a run of f digits must count as broken, not as large.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.raw.substr(0, 60));
    Client c = client();
    ASSERT_TRUE(c.send(test.raw));
    const auto a = c.answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, test.status);
    EXPECT_EQ(a->body, test.body);
  }
}

TEST_F(Served, ABodyCutOffIsAReadError) {
  Client c = client();
  // Only 3 of the 10 announced bytes are sent. Shutting down just the sending half lets the server
  // see the end of input while the client can still receive the answer.
  ASSERT_TRUE(c.send("POST /body HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"));
  ::shutdown(c.fd(), SHUT_WR);
  const auto a = c.answer();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body, "broken");
}

TEST_F(Served, ContinueIsSentOnlyWhenTheBodyIsRead) {
  Client reads = client();
  ASSERT_TRUE(reads.send("POST /body HTTP/1.1\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n"));
  // The interim answer must be all that arrives, because the handler is still waiting for the two
  // body bytes.
  EXPECT_EQ(reads.read_for(500), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(reads.send("ok"));
  const auto a = reads.answer();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body, "ok");

  Client refused = client();
  // This target is echoed without reading the body, so the final answer must come first with no
  // "100 Continue" before it, and the connection ends because the body was never taken.
  ASSERT_TRUE(refused.send("POST /other HTTP/1.1\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n"));
  const std::string got = refused.read_for(500);
  EXPECT_EQ(got.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << got;
  EXPECT_NE(got.find("Connection: close"), std::string::npos);
}

TEST_F(Served, HeadGetsNoBodyBytesAndNoContentAnswersHaveNoLength) {
  Client c = client();
  ASSERT_TRUE(c.send("HEAD /x HTTP/1.1\r\n\r\nGET /empty HTTP/1.1\r\n\r\nGET /after HTTP/1.1\r\n\r\n"));
  // The argument true tells the client that no body follows despite the length. Were the 7 bytes
  // sent after all, they would be taken for the start of the 204 answer.
  const auto head = c.answer(5000, true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->field("Content-Length"), "7");  // of "HEAD /x", which is not sent
  const auto empty = c.answer();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 204);
  EXPECT_FALSE(empty->field("Content-Length"));
  const auto after = c.answer();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "GET /after");
}

TEST_F(Served, FilesAreSentWholeAndAFileShorterThanAnnouncedEndsTheConnection) {
  Client c = client();
  ASSERT_TRUE(c.send("GET /file HTTP/1.1\r\n\r\nHEAD /file HTTP/1.1\r\n\r\nGET /after HTTP/1.1\r\n\r\n"));
  const auto whole = c.answer(10'000);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->body, file_bytes());
  const auto head = c.answer(5000, true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->field("Content-Length"), std::to_string(file_bytes().size()));
  const auto after = c.answer();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "GET /after");

  Client cut = client();
  ASSERT_TRUE(cut.send("GET /file-short HTTP/1.1\r\n\r\n"));
  bool closed = false;
  // The answer announces 3,145,738 bytes but the file holds 3,145,728. Closing is the only way to
  // tell the client that the last 10 will not come; the bytes that do exist must still arrive up
  // to the file's end.
  const std::string got = cut.read_for(2000, &closed);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(got.ends_with(file_bytes().substr(file_bytes().size() - 100)));
}

TEST_F(Served, ConnectionsBeyondTheLimitAreClosedAtOnce) {
  std::vector<Client> open;
  for (std::size_t i = 0; i < kConnectionLimit; ++i) {
    open.push_back(client());
    ASSERT_TRUE(open.back().connected());
  }
  // The first ones are answered, so all of them have been accepted.
  ASSERT_TRUE(open.back().send("GET / HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(open.back().answer());
  // With 128 connections held open, this one is the 129th. It is closed without having sent
  // anything.
  Client extra = client();
  EXPECT_TRUE(extra.closes_within(1000));
  open.pop_back();  // one fewer: a new connection is served again
  // The I/O thread has to notice the closed socket before a place is free; connecting at once
  // could still count as one too many.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Client again = client();
  ASSERT_TRUE(again.send("GET / HTTP/1.1\r\n\r\n"));
  EXPECT_TRUE(again.answer());
}

// Slow heads take no thread: a well-formed request beside them is answered at once, and they are
// closed when their time is up.
TEST_F(Served, SlowHeadsDoNotHoldUpOthersAndAreClosedInTime) {
  std::vector<Client> slow;
  // Opens 127 connections, one below the limit, so that the well-formed request still gets a
  // place.
  for (std::size_t i = 0; i + 1 < kConnectionLimit; ++i) slow.push_back(client());
  const auto began = Clock::now();
  std::thread dribble([&] {
    for (int second = 0; second < 12; ++second) {
      // One byte per second keeps every connection active without ever completing a head, so a
      // time limit restarted by each byte would never run out. The result of send is ignored
      // because sends may fail once the server has closed the connection.
      for (Client& c : slow) c.send("G");
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Client good = client();
  const auto asked = Clock::now();
  ASSERT_TRUE(good.send("GET /now HTTP/1.1\r\n\r\n"));
  const auto a = good.answer();
  const auto took = Clock::now() - asked;
  ASSERT_TRUE(a);
  EXPECT_LT(took, std::chrono::milliseconds(100));
  std::size_t closed = 0;
  // All clients share one deadline, 12 s after `began`: each wait gets only what is left, so the
  // waits do not add up over 127 connections.
  for (Client& c : slow) closed += c.closes_within(12'000 - static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count())) ? 1 : 0;
  EXPECT_EQ(closed, slow.size());
  // The loop ends once the last connection has closed, so finishing before 10 s would mean they
  // were all dropped too early.
  EXPECT_GE(Clock::now() - began, kHeaderTime);
  dribble.join();
}

TEST(Chunked, DecodesInPiecesOfAnySize) {
  const std::string body = "4\r\nWiki\r\n5;ext\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\nX: y\r\n\r\n";
  // Step 1 parts every CR from its LF, while 100 exceeds the whole input and feeds it in one call.
  // The chunk of size E (14) contains empty lines itself, so data must be counted, not searched
  // for line ends.
  for (std::size_t step : {1u, 2u, 7u, 100u}) {
    Chunked chunked;
    std::string out;
    Chunked::State state = Chunked::State::More;
    for (std::size_t at = 0; at < body.size(); at += step) {
      std::string_view piece = std::string_view(body).substr(at, step);
      state = chunked.feed(piece, out, 1000);
      // feed advances `piece`; unless the body is done it has to consume everything, because the
      // loop never offers leftover bytes again.
      EXPECT_TRUE(piece.empty() || state == Chunked::State::Done);
    }
    EXPECT_EQ(state, Chunked::State::Done);
    EXPECT_EQ(out, "Wikipedia in\r\n\r\nchunks.");
  }
  // In order: a size that is not hexadecimal, data not followed by a line end, a stray carriage
  // return in a trailer, and a size line that is too long for kChunkLineLimit although its value
  // is just 1.
  for (const char* bad : {"x\r\n", "4\r\nWikiX\r\n", "1\r\na\r\n0\r\nX: \ry\r\n\r\n",
                          "000000000000000000000000000000001\r\n"}) {
    Chunked chunked;
    std::string out;
    std::string_view in = bad;
    EXPECT_EQ(chunked.feed(in, out, 1000), Chunked::State::Bad) << bad;
  }
}

}  // namespace
}  // namespace kavrin::http
