// Service::handle: the four checks of every request, the routes, and the answer with the
// service's header fields.

#include <charconv>

#include "kavrin_cli/main.hpp"
#include "kavrin_cli/serve.hpp"
#include "kavrin_model/json/write.hpp"

namespace kavrin::serve {
namespace {

constexpr std::string_view kJson = "application/json";

// Equal texts, in a time that depends only on the length of `expected`.
bool same_token(std::string_view offered, std::string_view expected) {
  if (offered.size() != expected.size()) return false;
  // Collects the differing bits of all positions. There is no exit at the first mismatch, so the
  // number of steps does not tell where it lies.
  unsigned char differ = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    differ |= static_cast<unsigned char>(offered[i] ^ expected[i]);
  }
  return differ == 0;
}

// A Content-Length that is one run of digits below 2^63.
bool plain_length(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no plus sign, reports overflow through error and stops at the first character
  // that is no digit, which the end check catches. 9223372036854775808 fits the 64 bits but is
  // exactly 2^63, so the bound rejects it.
  return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
         value < (std::uint64_t{1} << 63) && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether the end of the request is clear: one Transfer-Encoding of exactly "chunked" and no
// Content-Length, or Content-Lengths that all say the same number.
bool clear_framing(const http::Request& request) {
  const http::Field* coding = nullptr;
  const http::Field* length = nullptr;
  for (const http::Field& field : request.fields()) {
    if (http::same_word(field.name, "Transfer-Encoding")) {
      // A second Transfer-Encoding is refused even when it repeats the first.
      if (coding != nullptr) return false;
      coding = &field;
    } else if (http::same_word(field.name, "Content-Length")) {
      if (!plain_length(field.value)) return false;
      // Compared as text, so 5 and 05 count as different.
      if (length != nullptr && length->value != field.value) return false;
      length = &field;
    }
  }
  // A request with neither field passes too: it has no body.
  if (coding == nullptr) return true;
  return http::same_word(coding->value, "chunked") && length == nullptr;
}

// The first check that fails decides the answer: host, origin, token, framing. A request with a
// wrong host and an Origin gets 421, and one with no token and two lengths gets 401. An empty
// result means that all four passed.
std::optional<Refusal> check(const Service& service, const http::Request& request) {
  const http::Field* host = request.first("Host");
  const std::string_view host_text = host != nullptr ? host->value : std::string_view();
  const std::string port = std::to_string(service.port);
  // The comparison is exact: the port must be there and LOCALHOST is refused. A missing Host
  // becomes an empty text, which equals neither form.
  if (host_text != "127.0.0.1:" + port && host_text != "localhost:" + port) {
    return refuse(421, Code::Host, "ask for 127.0.0.1 with the port");
  }
  // The field's presence is enough, even with an empty value.
  if (request.first("Origin") != nullptr) {
    return refuse(403, Code::Origin, "this is not an interface for web pages");
  }
  const http::Field* authorization = request.first("Authorization");
  std::string_view offered;
  // "Bearer " is 7 characters, matched with its case. In all other cases offered stays empty and
  // fails on its length below. After two spaces the second one counts as part of the token, which
  // makes it one character too long.
  if (authorization != nullptr && authorization->value.size() >= 7 &&
      authorization->value.substr(0, 7) == "Bearer ") {
    offered = authorization->value.substr(7);
  }
  if (!same_token(offered, service.token)) {
    return refuse(401, Code::Token, "the token printed at the start is missing or wrong");
  }
  if (!clear_framing(request)) return refuse(400, Code::Framing, "the end of the request is not clear");
  return std::nullopt;
}

// The path's pieces after the first "/", empty ones kept.
std::vector<std::string_view> pieces_of(std::string_view path) {
  // "/v1/jobs" gives v1 and jobs, "/v1/jobs/" adds an empty third piece, and "*" gives none. The
  // views point into the path's text, which must outlive them.
  std::vector<std::string_view> pieces;
  const std::size_t first = path.find('/');
  if (first == std::string_view::npos) return pieces;
  path.remove_prefix(first + 1);
  for (;;) {
    const std::size_t slash = path.find('/');
    pieces.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return pieces;
    path.remove_prefix(slash + 1);
  }
}

Refusal not_this_method() { return refuse(405, Code::Method, "not with this method"); }

}  // namespace

Answer Answer::json(std::uint16_t status, const kavrin_model::json::Value& document) {
  Answer answer;
  answer.kind = Kind::Json;
  answer.status = status;
  kavrin_model::json::write_value(answer.body, document);
  answer.content_type = kJson;
  return answer;
}

Answer Answer::bytes(std::string body, std::string_view content_type) {
  Answer answer;
  answer.kind = Kind::Bytes;
  answer.status = 200;
  answer.body = std::move(body);
  answer.content_type = content_type;
  return answer;
}

// Takes over the descriptor, so the file stays open as long as the answer lives.
Answer Answer::stored(RegularFile file, std::string_view content_type) {
  Answer answer;
  answer.kind = Kind::File;
  answer.status = 200;
  answer.file = std::move(file);
  answer.content_type = content_type;
  return answer;
}

// The default Answer is of kind Empty, which handle sends as 204.
Answer Answer::empty() {
  Answer answer;
  return answer;
}

Refusal refuse(std::uint16_t status, Code code, std::string message) {
  return {status, code, std::move(message)};
}

// Both texts go through the JSON writer, which quotes them. The code comes before the message, as
// in {"error":{"code":"method","message":"not with this method"}}.
std::string error_body(Code code, std::string_view message) {
  std::string body = R"({"error":{"code":)";
  kavrin_model::json::write_string(body, text_of(code));
  body += R"(,"message":)";
  kavrin_model::json::write_string(body, message);
  body += "}}";
  return body;
}

std::string_view text_of(JobState state) {
  // Indexed by the enumerator's value, so the order here must follow JobState, and a new state
  // needs a text.
  static constexpr std::string_view kTexts[] = {"queued", "running", "done", "failed", "aborted"};
  return kTexts[static_cast<std::size_t>(state)];
}

// The checks run before the path is looked at, so a caller without the token gets 401 for unknown
// paths as well. Paths are matched before methods: a known path with a wrong method gives 405, an
// unknown path 404.
Reply Service::route(http::Request& request) {
  if (auto refused = check(*this, request)) return kavrin_model::fail(std::move(*refused));
  const std::string_view target = request.target();
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  const auto pieces = pieces_of(path);
  const std::string_view method = request.method();
  const std::size_t n = pieces.size();
  // "/v1" has one piece and ends here. "/v1/" has an empty second piece and reaches the same
  // answer at the end.
  if (n < 2 || pieces[0] != "v1") return kavrin_model::fail(refuse(404, Code::Way, "see /v1/openapi.json"));
  if (n == 2 && pieces[1] == "capabilities") {
    if (method != "GET") return kavrin_model::fail(not_this_method());
    return Answer::json(200, abilities());
  }
  if (n == 2 && pieces[1] == "openapi.json") {
    if (method != "GET") return kavrin_model::fail(not_this_method());
    return Answer::bytes(std::string(openapi()), kJson);
  }
  if (pieces[1] == "jobs") {
    if (n == 2) {
      if (method != "POST") return kavrin_model::fail(not_this_method());
      return take(request);
    }
    // For "/v1/jobs/" the id is empty, and GET then answers that there is no such job.
    const std::string id(pieces[2]);
    if (n == 3) {
      if (method == "GET") {
        // Held until the job is written out as text, so the answer keeps no reference into the
        // board.
        auto held = lock();
        const auto found = board.jobs.find(id);
        if (found == board.jobs.end()) return kavrin_model::fail(refuse(404, Code::Job, "no such job"));
        return Answer::json(200, kavrin_model::json::Value(said(id, found->second)));
      }
      // delete_job and report take the lock themselves, so it is not held when they are called.
      if (method == "DELETE") return delete_job(id);
      return kavrin_model::fail(not_this_method());
    }
    if (n == 4 && pieces[3] == "report") {
      if (method != "GET") return kavrin_model::fail(not_this_method());
      return report(id, query);
    }
  }
  return kavrin_model::fail(refuse(404, Code::Way, "see /v1/openapi.json"));
}

void Service::handle(http::Request& request) {
  if (hook_locked) {
    // This lock ends with the block, before route, whose job paths lock again.
    auto held = lock();
    hook_locked(*this);
  }
  // The reply must live until the answer is sent, since it owns the body and the open file.
  const Reply reply = route(request);
  if (reply.ok()) {
    const Answer& answer = *reply;
    if (answer.kind == Answer::Kind::Empty) {
      // There is no body, so no Content-Type either.
      return request.answer(204, {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}}, "");
    }
    const http::Request::Fields fields = {{"Content-Type", answer.content_type},
                                           {"Cache-Control", "no-store"},
                                           {"X-Content-Type-Options", "nosniff"}};
    if (answer.kind == Answer::Kind::File) {
      return request.answer_file(answer.status, fields, answer.file.fd.get(), answer.file.size);
    }
    return request.answer(answer.status, fields, answer.body);
  }
  const Refusal& refusal = reply.error();
  request.answer(refusal.status,
                 {{"Content-Type", kJson},
                  {"Cache-Control", "no-store"},
                  {"X-Content-Type-Options", "nosniff"}},
                 error_body(refusal.code, refusal.message));
}

}  // namespace kavrin::serve
