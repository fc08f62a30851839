// settings.json: which contents pass, and the written form.
#include <gtest/gtest.h>

#include <fstream>

#include "kavrin_desktop/settings.hpp"

namespace kavrin_desktop {
namespace {

// The nested "path" inside "note" must be skipped with its value and not count as a second one.
// Repeated keys fail even with equal values, and so does anything but white space after the value.
TEST(Settings, WhichContentsPass) {
  const struct {
    std::string_view text;
    std::optional<Watched> watched;
  } cases[] = {
      {R"({"on":true,"path":"/x","note":"y"})", Watched{"/x", true}},
      {R"({"note":{"deep":[1,{"path":2}]},"path":"/x","on":false})", Watched{"/x", false}},
      {R"(["/x", false])", Watched{"/x", false}},
      {" \t\r\n{\"path\":\"/jobs\",\"on\":true}\n", Watched{"/jobs", true}},
      {R"({"path":"/x","on":true,"path":"/x"})", std::nullopt},
      {R"({"path":"/x","on":true,"on":true})", std::nullopt},
      {R"({"path":"/x"})", std::nullopt},
      {R"({"path":"/x","on":"yes"})", std::nullopt},
      {R"({"path":5,"on":true})", std::nullopt},
      {R"({"path":"/x","on":true}{"path":"/y","on":true})", std::nullopt},
      {R"({"path":"/x","on":true} x)", std::nullopt},
      {R"(["/x"])", std::nullopt},
      {R"(["/x", true, 1])", std::nullopt},
      {R"([true, "/x"])", std::nullopt},
      {R"("/x")", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {R"({"path":"/x","on":tru})", std::nullopt},
      {R"({"path":"/x","on":true)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_watched(c.text), c.watched) << c.text;
}

TEST(Settings, WrittenForm) {
  EXPECT_EQ(watched_text({"/home/u/jobs", true}), R"({"path":"/home/u/jobs","on":true})");
  EXPECT_EQ(watched_text({"", false}), R"({"path":"","on":false})");
  EXPECT_EQ(watched_text({"/a \"b\"\\Ä", true}), "{\"path\":\"/a \\\"b\\\"\\\\Ä\",\"on\":true}");
  const Watched round{"/x/\"y\"/\n", false};
  // A quote and a line break in the path must survive writing and reading back.
  EXPECT_EQ(read_watched(watched_text(round)), round);
}

TEST(Settings, LoadFromTheDataFolder) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time apart; a folder left by an earlier run is
  // removed first.
  const fs::path folder = fs::temp_directory_path() / ("kavrin-settings-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  // Here the folder itself is missing; the same check below runs with the folder present but
  // empty.
  EXPECT_FALSE(load_watched(folder));
  fs::create_directories(folder);
  EXPECT_FALSE(load_watched(folder));
  // The temporary stream closes at the end of this statement, so the content is on disk before the
  // load.
  std::ofstream(folder / "settings.json") << R"({"path":"/jobs","on":true})";
  EXPECT_EQ(load_watched(folder), (Watched{"/jobs", true}));
  fs::remove(folder / "settings.json");
  // Opening a folder for reading succeeds, so this reaches the file type check in load_watched.
  fs::create_directory(folder / "settings.json");  // not a file
  EXPECT_FALSE(load_watched(folder));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kavrin_desktop
