// The dispatcher and the reading of a call's arguments.
#include <gtest/gtest.h>

#include <vector>

#include "kavrin_desktop/dispatch.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_desktop {
namespace {

using kavrin_model::json::Object;
using kavrin_model::json::Value;

struct FakeApplication final : Application {
  int async_runs = 0;
  int restarts = 0;
  std::string_view version() const override { return "0.1.0"; }
  void run_async(std::function<void()> work) override {
    ++async_runs;
    work();
  }
  void restart() override { ++restarts; }
};

Call named(std::string name, std::string_view arguments = "{}") {
  Call call;
  call.name = std::move(name);
  call.arguments = *kavrin_model::json::parse(arguments).value().as_object();
  return call;
}

struct Outcome {
  bool handled;
  std::vector<Answer> answers;
};

Outcome dispatch(Call call, Station station = {}) {
  FakeApplication app;
  Outcome outcome{false, {}};
  outcome.handled = dispatch_command(std::move(call), station, app,
                                     [&](Answer answer) { outcome.answers.push_back(answer); });
  return outcome;
}

TEST(Dispatch, CommandNames) {
  EXPECT_TRUE(std::is_sorted(kCommandNames.begin(), kCommandNames.end()));
  for (std::string_view name : kCommandNames) {
    EXPECT_GE(name.size(), 4u);
    EXPECT_LE(name.size(), 15u);
    EXPECT_NE(name.size(), 14u);
  }
}

TEST(Dispatch, NamesThatNoCommandHas) {
  for (const std::string& name : std::vector<std::string>{"About", "shelf_Names", "LOOK_FOR_UPDATE", "look_for_updat", "look_for_update ",
                           "", "plugin:dialog|message", std::string("about\0", 6)}) {
    const Outcome outcome = dispatch(named(name));
    EXPECT_FALSE(outcome.handled) << name;
    EXPECT_TRUE(outcome.answers.empty()) << name;
  }
  EXPECT_EQ(not_found_text("About"), "command About not found");
}

TEST(Dispatch, UpdateCommandsAnswerNoUpdates) {
  Station kept;
  kept.kept_versions = KeptVersions{"/data/previous", "/apps/Kavrin.AppImage"};
  const struct {
    std::string_view name;
    Station station;
    std::string_view answer;
  } cases[] = {
      {"look_for_update", {}, "no_updates"},
      {"update", {}, "no_updates"},
      {"update", kept, "no_updates"},
      {"go_back", {}, "no_updates"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = dispatch(named(std::string(c.name)), c.station);
    ASSERT_TRUE(outcome.handled) << c.name;
    ASSERT_EQ(outcome.answers.size(), 1u) << c.name;
    EXPECT_EQ(outcome.answers[0].kind, Answer::Kind::Failure);
    EXPECT_EQ(outcome.answers[0].body, c.answer) << c.name;
  }
}

TEST(Dispatch, UpdateChecksRunAsynchronouslyAndRestartRestarts) {
  FakeApplication app;
  Station station;
  int answers = 0;
  EXPECT_TRUE(dispatch_command(named("look_for_update"), station, app, [&](Answer) { ++answers; }));
  EXPECT_TRUE(dispatch_command(named("update"), station, app, [&](Answer) { ++answers; }));
  EXPECT_EQ(app.async_runs, 2);
  EXPECT_TRUE(dispatch_command(named("restart"), station, app, [&](Answer) { ++answers; }));
  EXPECT_EQ(app.restarts, 1);
  EXPECT_EQ(answers, 2);  // restart is never answered
}

TEST(Dispatch, ArgumentTexts) {
  Call raw;
  raw.name = "watch";
  raw.body = "bytes";
  const struct {
    Call call;
    std::string_view key;
    bool want_text;
    std::string error;
  } cases[] = {
      {named("watch", R"({"path": "/jobs"})"), "on", false, "command watch: argument on is missing"},
      {named("watch", R"({"on": "yes"})"), "on", false,
       "command watch: argument on must be a boolean, not string \"yes\""},
      {named("watch", R"({"path": 5})"), "path", true, "command watch: argument path must be a string, not integer `5`"},
      {named("show", R"({"folder": null})"), "folder", true, "command show: argument folder must be a string, not null"},
      {raw, "path", true, "command watch: argument path must be named, but the call sent raw bytes"},
  };
  for (const auto& c : cases) {
    if (c.want_text) {
      auto read = text_argument(c.call, c.key);
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.error);
    } else {
      auto read = bool_argument(c.call, c.key);
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.error);
    }
  }
  EXPECT_EQ(text_argument(named("watch", R"({"path": "/jobs"})"), "path").value(), "/jobs");
  EXPECT_TRUE(bool_argument(named("watch", R"({"on": true})"), "on").value());
}

}  // namespace
}  // namespace kavrin_desktop
