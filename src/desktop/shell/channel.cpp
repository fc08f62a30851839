/*
 * Answers the page's command calls: each request to the ipc scheme becomes a Call, and its Answer
 * goes back as an HTTP-style response. receive settles preflights first, then checks method,
 * window and origin before it reads the body, and last hands the Call to dispatch_command together
 * with a Reply. That Reply may run on another thread, because it passes the answer to the main
 * context before finish_request is reached. The Shell is registered as a raw pointer, so it must
 * outlive the web context.
 */
#include "channel.hpp"

#include <libsoup/soup.h>

#include <cctype>
#include <memory>

#include "kavrin_desktop/serving.hpp"
#include "kavrin_model/json/codec.hpp"
#include "page_scheme.hpp"

namespace kavrin_desktop {
namespace {

constexpr const char* kChannelScheme = "ipc";
constexpr std::string_view kChannelPrefix = "ipc://localhost/";

using Headers = std::vector<std::pair<std::string, std::string>>;

// The page's origin differs from the channel's, so refusals and failures carry these headers too;
// without them the page's script could not read the answer. A preflight may be reused for 600
// seconds.
Headers cors_headers() {
  return {{"Access-Control-Allow-Origin", std::string(kPageOrigin)},
          {"Access-Control-Allow-Methods", "POST"},
          {"Access-Control-Allow-Headers", "content-type, x-name, x-kind"},
          {"Access-Control-Max-Age", "600"},
          {"Vary", "Origin"}};
}

// A request without a body has no stream and gives an empty string. The stream is a reference
// owned here, hence the unref at the end.
std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char buffer[65536];
  gssize got;
  while ((got = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0)
    body.append(buffer, static_cast<std::size_t>(got));
  g_object_unref(stream);
  return body;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound i + 2 < size keeps both digits inside the text. "a%2Fb" gives "a/b", while an
    // incomplete escape as in "50%" stays as written.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void answer(WebKitURISchemeRequest* request, const Answer& result) {
  switch (result.kind) {
    case Answer::Kind::Json:
      return finish_request(request, 200, "application/json", result.body, cors_headers());
    case Answer::Kind::Bytes:
      return finish_request(request, 200, "application/octet-stream", result.body, cors_headers());
    case Answer::Kind::Failure:
      return finish_request(request, 400, "text/plain; charset=utf-8", result.body, cors_headers());
  }
}

// Finishes the request on the main thread, whichever thread answers.
Reply reply_to(WebKitURISchemeRequest* request) {
  struct Delivery {
    std::shared_ptr<WebKitURISchemeRequest> request;
    Answer result;
  };
  // A Reply is copyable, so its copies share this one reference; the request lives until the last
  // copy and the last Delivery are gone.
  std::shared_ptr<WebKitURISchemeRequest> held(
      WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
      [](WebKitURISchemeRequest* r) { g_object_unref(r); });
  return [held](Answer result) {
    // On the thread that owns the main context this runs at once, from others it is queued. The
    // destroy function frees the Delivery either way.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* delivery = static_cast<Delivery*>(data);
          answer(delivery->request.get(), delivery->result);
          return G_SOURCE_REMOVE;
        },
        new Delivery{held, std::move(result)}, [](gpointer d) { delete static_cast<Delivery*>(d); });
  };
}

void receive(WebKitURISchemeRequest* request, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  const std::string method = webkit_uri_scheme_request_get_http_method(request);
  // A preflight names no command to run, so it is answered ahead of the authority check; if it
  // were refused, the browser would not send the POST.
  if (method == "OPTIONS") return finish_request(request, 204, "text/plain", {}, cors_headers());
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  Call call;
  call.name = percent_decoded(std::string_view(uri).substr(
      uri.rfind(kChannelPrefix, 0) == 0 ? kChannelPrefix.size() : uri.size()));
  call.name = call.name.substr(0, call.name.find_first_of("?#"));

  // The authority: the window "main", showing our page, asking from our page's origin.
  SoupMessageHeaders* fields = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = fields ? soup_message_headers_get_one(fields, "Origin") : nullptr;
  WebKitWebView* caller = webkit_uri_scheme_request_get_web_view(request);
  const char* shown = caller ? webkit_web_view_get_uri(caller) : nullptr;
  // Both the Origin header and the address shown in the view must match; if either is missing, the
  // call does not count as local.
  const bool local = origin && origin == kPageOrigin && shown && is_own_page(shown);
  const std::string_view label = caller && caller == shell.view ? "main" : "";
  // The order matters: the station is tested here because it is dereferenced for dispatch below,
  // and a refused call never has its body read.
  if (method != "POST" || !shell.station ||
      !shell.context->authority.allows(call.name, label, local))
    return answer(request, Answer::failure(refused_text(call.name)));

  std::string body = read_body(request);
  const char* type = fields ? soup_message_headers_get_one(fields, "Content-Type") : nullptr;
  // Comparing only the start lets "application/json; charset=utf-8" through as well.
  if (type && std::string_view(type).rfind("application/json", 0) == 0) {
    // An empty body and a JSON null both mean no arguments and become {}. Other values that are
    // not objects, such as [1], are refused.
    auto parsed = kavrin_model::json::parse(body.empty() ? "{}" : body);
    if (parsed && parsed.value().is_null()) parsed = kavrin_model::json::Value(kavrin_model::json::Object());
    if (!parsed || !parsed.value().as_object())
      return answer(request, Answer::failure("command " + call.name + ": the arguments are no JSON object"));
    call.arguments = std::move(*parsed.value().as_object());
  } else {
    call.body = std::move(body);
  }
  if (fields) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, fields);
    const char *name, *value;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      std::string lower(name);
      // HTTP header names ignore case, so they are stored in lower case for plain comparison. The
      // cast keeps tolower from getting a negative value.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      call.headers.push_back({std::move(lower), value});
    }
  }
  // Copied because call is moved away before the not-found text may need the name.
  const std::string name = call.name;
  Reply reply = reply_to(request);
  if (!dispatch_command(std::move(call), *shell.station, shell, reply))
    reply(Answer::failure(not_found_text(name)));
}

}  // namespace

// Registering the scheme as secure keeps calls from a secure page from being blocked as mixed
// content; enabling CORS lets the page's cross-origin requests reach receive.
void register_channel(WebKitWebContext* web, Shell& shell) {
  webkit_web_context_register_uri_scheme(web, kChannelScheme, receive, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, kChannelScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kChannelScheme);
}

}  // namespace kavrin_desktop
