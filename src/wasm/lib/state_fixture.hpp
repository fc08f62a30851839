#pragma once
// The module state under a host the test controls, and readers of its answers.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dxf_plate.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/value.hpp"
#include "kavrin_wasm/state.hpp"

namespace kavrin_wasm::testing {

namespace json = kavrin_model::json;
using kavrin_inspect::testing::plate;

// A host whose clock runs as the test sets it and that records what it was told.
class FakeHost final : public Host {
 public:
  std::vector<double> clock{0};  // read in turn, the last one repeated
  std::vector<std::string> partials;
  std::vector<std::int32_t> stages;
  std::vector<std::string> questions;
  std::optional<std::string> answer;  // to every question

  double now_ms() override {
    const double t = clock.front();
    if (clock.size() > 1) clock.erase(clock.begin());
    return t;
  }
  void progress(std::int32_t stage, std::uint32_t, std::int32_t total) override {
    stages.push_back(stage);
    EXPECT_GE(total, -1);
  }
  void partial(std::string_view match) override { partials.emplace_back(match); }
  std::optional<std::string> tool(std::string_view name, std::string_view) override {
    questions.emplace_back(name);
    return answer;
  }
};

inline json::Value parsed(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.ok()) << text;
  return value.ok() ? std::move(value).value() : json::Value();
}

inline const json::Value& at(const json::Value& value, std::string_view key) {
  static const json::Value missing;
  const json::Object* object = value.as_object();
  const json::Value* found = object ? object->find(key) : nullptr;
  return found ? *found : missing;
}

inline std::string refusal(const std::string& answer) {
  const json::Value whole = parsed(answer);
  const json::Value& refused = at(whole, "refused");
  const std::string* reason = at(refused, "reason").as_string();
  const std::string* detail = at(refused, "detail").as_string();
  return reason && detail ? *reason + ": " + *detail : "not refused: " + answer;
}

inline std::string text_of(const json::Value& value) {
  std::string out;
  json::write_value(out, value);
  return out;
}

struct Fixture : ::testing::Test {
  FakeHost host;
  ModuleState state{host};

  std::uint32_t delivery(std::vector<std::pair<std::string, std::string>> files) {
    const std::uint32_t handle = state.open();
    for (auto& [name, bytes] : files) EXPECT_TRUE(state.add(handle, name, bytes));
    return handle;
  }
  // The specification the module proposes for the two deliveries.
  std::string proposed(std::uint32_t a, std::uint32_t b) {
    return text_of(at(parsed(state.propose(a, b)), "spec"));
  }
};

}  // namespace kavrin_wasm::testing
