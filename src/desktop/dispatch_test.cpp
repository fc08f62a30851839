// The dispatcher and the reading of a call's arguments.
#include <gtest/gtest.h>

#include <vector>

#include "kavrin_desktop/dispatch.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_desktop {
namespace {

using kavrin_model::json::Object;
using kavrin_model::json::Value;

// Makes a call with named arguments; the text must be a JSON object, as the result is dereferenced
// unchecked.
Call named(std::string name, std::string_view arguments = "{}") {
  Call call;
  call.name = std::move(name);
  call.arguments = *kavrin_model::json::parse(arguments).value().as_object();
  return call;
}

TEST(Dispatch, CommandNames) {
  EXPECT_TRUE(std::is_sorted(kCommandNames.begin(), kCommandNames.end()));
  for (std::string_view name : kCommandNames) {
    // The bounds are those of "show" with 4 characters and "look_for_update" with 15. No name has
    // 14, the length of the cut-off "look_for_updat" tried in the next test.
    EXPECT_GE(name.size(), 4u);
    EXPECT_LE(name.size(), 15u);
    EXPECT_NE(name.size(), 14u);
  }
}

TEST(Dispatch, NamesThatNoCommandHas) {
  // An empty station is enough, since no command may get to run.
  Station station;
  // These are near misses: other case, a missing last letter, a trailing space, and "about" with a
  // NUL that the explicit length of 6 keeps in the string.
  for (const std::string& name : std::vector<std::string>{"About", "shelf_Names", "LOOK_FOR_UPDATE", "look_for_updat",
                                                          "look_for_update ", "", "plugin:dialog|message",
                                                          std::string("about\0", 6)}) {
    // Starting work, restarting or choosing a folder fails the test, which would reveal a command
    // that ran in spite of its name.
    struct : Application {
      std::string_view version() const override { return "0.1.0"; }
      void run_async(std::function<void()>) override { ADD_FAILURE(); }
      void restart() override { ADD_FAILURE(); }
      void choose_folder(std::function<void(std::optional<std::string>)>) override { ADD_FAILURE(); }
      bool open_folder(const std::string&) override { return false; }
    } app;
    bool answered = false;
    EXPECT_FALSE(dispatch_command(named(name), station, app, [&](Answer) { answered = true; })) << name;
    EXPECT_FALSE(answered) << name;
  }
  EXPECT_EQ(not_found_text("About"), "command About not found");
}

TEST(Dispatch, ArgumentTexts) {
  // Its arguments stay unset, which marks the call as raw bytes and gives an error of its own.
  Call raw;
  raw.name = "watch";
  raw.body = "bytes";
  // want_text selects the reader to try. The expected texts name the command, the argument and
  // what was found, including the value itself for a string or a number.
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
      // Stops here if the reading succeeded, as there would be no error to compare.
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
