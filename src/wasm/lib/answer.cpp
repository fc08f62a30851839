/*
 * Builds the module's JSON answers by joining text: refusals with reason and detail, "none" with a
 * reason, or a finished value under one key.
 */
#include "kavrin_wasm/answer.hpp"

#include "kavrin_model/json/write.hpp"

namespace kavrin_wasm::answer {
namespace {

std::string refused(std::string_view reason, std::string_view detail) {
  std::string out = R"({"refused":{"detail":)";
  kavrin_model::json::write_string(out, detail);
  out += R"(,"reason":)";
  kavrin_model::json::write_string(out, reason);
  out += "}}";
  return out;
}

}  // namespace

std::string invalid(std::string_view detail) { return refused("invalid", detail); }

std::string stale(std::string_view detail) { return refused("stale", detail); }

std::string none(std::string_view reason) {
  std::string out = R"({"none":)";
  kavrin_model::json::write_string(out, reason);
  out += '}';
  return out;
}

// `json` goes in as it stands, so it must already be JSON text: key "a" with 1 gives {"a":1}.
std::string wrap(std::string_view key, std::string_view json) {
  std::string out = "{";
  kavrin_model::json::write_string(out, key);
  out += ':';
  out += json;
  out += '}';
  return out;
}

}  // namespace kavrin_wasm::answer
