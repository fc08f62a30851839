// Service::handle: every request gets an answer with the service's header fields.

#include "kavrin_cli/serve.hpp"
#include "kavrin_model/json/write.hpp"

namespace kavrin::serve {

Refusal refuse(std::uint16_t status, Code code, std::string message) {
  return {status, code, std::move(message)};
}

std::string error_body(Code code, std::string_view message) {
  std::string body = R"({"error":{"code":)";
  kavrin_model::json::write_string(body, text_of(code));
  body += R"(,"message":)";
  kavrin_model::json::write_string(body, message);
  body += "}}";
  return body;
}

std::string_view text_of(JobState state) {
  static constexpr std::string_view kTexts[] = {"queued", "running", "done", "failed", "aborted"};
  return kTexts[static_cast<std::size_t>(state)];
}

void Service::handle(http::Request& request) {
  if (hook_locked) {
    auto held = lock();
    hook_locked(*this);
  }
  request.answer(404,
                 {{"Content-Type", "application/json"},
                  {"Cache-Control", "no-store"},
                  {"X-Content-Type-Options", "nosniff"}},
                 error_body(Code::Way, "see /v1/openapi.json"));
}

}  // namespace kavrin::serve
