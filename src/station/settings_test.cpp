/*
 * Runs the settings and status functions against real files in a scratch folder and compares exact
 * texts. Loading is driven by a table of file contents, saving by reading the file back both raw
 * and through load_watched. The status text is compared character by character, so a renamed key,
 * a changed order or an added space fails here. Paths with invalid UTF-8 must give an error
 * instead of a text.
 */
#include <gtest/gtest.h>

#include "kavrin_station/settings.hpp"
#include "scratch.hpp"

namespace kavrin_station {
namespace {

using kavrin::testing::Scratch;

// Two forms load: an object with path and on in either order, where unknown keys are passed over,
// and an array of exactly path, then on. A repeated key, a wrong type, a missing value or a second
// document after the first gives nothing.
TEST(LoadWatched, PassesOnlyTheTwoFormsOfTheSettings) {
  const std::pair<std::string, std::optional<std::pair<std::string, bool>>> cases[] = {
      {R"({"on":true,"path":"/x","note":"y"})", std::pair{"/x", true}},
      {R"(["/x", false])", std::pair{"/x", false}},
      {" \t\r\n{\"path\":\"/j\u00e4\",\"on\":false,\"more\":{\"deep\":[1,{\"a\":null}]}}\n", std::pair{"/jä", false}},
      {"{\"path\":\"/x\",\"on\":true}\n", std::pair{"/x", true}},
      {R"({"path":"/x"})", std::nullopt},
      {R"({"path":"/x","on":"yes"})", std::nullopt},
      {R"({"path":"/x","path":"/y","on":true})", std::nullopt},
      {R"({"path":"/x","on":true,"on":false})", std::nullopt},
      {R"({"path":"/x","on":true}{"path":"/x","on":true})", std::nullopt},
      {R"(["/x"])", std::nullopt},
      {R"(["/x",true,1])", std::nullopt},
      {R"([true,"/x"])", std::nullopt},
      {R"({"path":null,"on":true})", std::nullopt},
      {"", std::nullopt},
      {"settings", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    // A new folder for each case, so no settings.json is left over from the one before.
    Scratch scratch;
    scratch.file("settings.json", text);
    const auto watched = load_watched(scratch.path());
    ASSERT_EQ(watched.has_value(), expected.has_value()) << text;
    if (watched) {
      EXPECT_EQ(watched->path, expected->first) << text;
      EXPECT_EQ(watched->on, expected->second) << text;
    }
  }
  // Here the folder exists and just the file is missing.
  Scratch absent;
  EXPECT_FALSE(load_watched(absent.path()));
}

TEST(SaveWatched, WritesOneCompactObject) {
  Scratch scratch;
  ASSERT_TRUE(save_watched(scratch.path(), {"/home/ä \"q\"", true}));
  // The quotes are escaped, while the ä stays as its UTF-8 bytes.
  EXPECT_EQ(kavrin::testing::contents(scratch / "settings.json"), R"({"path":"/home/ä \"q\"","on":true})");
  EXPECT_EQ(load_watched(scratch.path())->path, "/home/ä \"q\"");
  EXPECT_FALSE(save_watched(scratch / "gone", {"", false})) << "the data folder is not made";
}

TEST(AboutText, KeepsTheKeysInTheirOrder) {
  // The empty status shows the defaults: phase "off" and no events.
  AboutRecord fresh{"0.1.0", std::nullopt, {}, "/home/u/Downloads", false, std::nullopt};
  EXPECT_EQ(about_text(fresh).value(),
            R"({"version":"0.1.0","folder":null,"status":{"phase":"off","events":[]},"saved":"/home/u/Downloads","updates":false,"previous":null})");

  AboutRecord busy{"0.1.0", Watched{"/w", true}, {}, "/d", false, "1.4.2"};
  busy.status.phase = WatchPhase::Watching;
  // The values are kind, job, folder, outcome, code and message. The empty strings show which keys
  // record_of drops for a kind and which it keeps: j2 loses folder and outcome but keeps
  // "message":"".
  busy.status.events = {{WatchEvent::Kind::Done, "j1", "/w/j1/results/0123456789abcdef0123", "changed", "", ""},
                        {WatchEvent::Kind::Failed, "j2", "", "", "worker_ended", ""},
                        {WatchEvent::Kind::InputsChanged, "j3", "", "", "", ""}};
  EXPECT_EQ(about_text(busy).value(),
            R"({"version":"0.1.0","folder":{"path":"/w","on":true},"status":{"phase":"watching","events":[)"
            R"({"event":"done","job":"j1","folder":"/w/j1/results/0123456789abcdef0123","outcome":"changed"},)"
            R"({"event":"failed","job":"j2","code":"worker_ended","message":""},)"
            R"({"event":"inputs_changed","job":"j3"}]},"saved":"/d","updates":false,"previous":"1.4.2"})");

  // The byte 0xff occurs nowhere in valid UTF-8, so this one event is enough to refuse the whole
  // text.
  busy.status.events[0].folder = "/w/\xff/results/x";
  EXPECT_EQ(about_text(busy).error(), "path contains invalid UTF-8 characters");
  // The saved path is checked even when there are no events.
  EXPECT_FALSE(about_text({"0.1.0", std::nullopt, {}, "/d\xff", false, std::nullopt}));
}

}  // namespace
}  // namespace kavrin_station
