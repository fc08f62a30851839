// The generated application context: its facts, the manifest and the command authority.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "kavrin_desktop/context.hpp"
#include "kavrin_desktop/dispatch.hpp"

namespace kavrin_desktop {
namespace {

// Built on first use and shared by the tests, which only read it. The dereference needs a
// configured version that parse_version accepts.
const AppContext& context() {
  static const AppContext built = *build_app_context(embedded_file_set());
  return built;
}

TEST(Context, Facts) {
  const Configuration& config = context().config;
  EXPECT_EQ(config.product_name, "Kavrin");
  EXPECT_EQ(config.version, "0.1.0");
  EXPECT_EQ(config.version, KAVRIN_PROJECT_VERSION);  // the program's one version
  EXPECT_EQ(config.identifier, "app.kavrin.desktop");
  EXPECT_EQ(config.updater_settings, R"({"endpoints":[],"pubkey":""})");
  EXPECT_FALSE(config.freeze_prototype);
  ASSERT_EQ(config.unmodified_directives.size(), 1u);
  EXPECT_EQ(config.unmodified_directives[0], "style-src");
  EXPECT_EQ(config.policy.size(), 10u);
  EXPECT_EQ(context().package.name, "Kavrin");
  EXPECT_EQ(context().package.version, (SemanticVersion{0, 1, 0}));
  EXPECT_TRUE(context().package.authors.empty());
  EXPECT_EQ(context().package.package_name, "kavrin-desktop");
  // 512 by 512 pixels with four bytes each make 1048576 bytes.
  EXPECT_EQ(context().default_icon.size(), 512u * 512u * 4u);
  // The icon is opaque somewhere and keeps its alpha channel.
  EXPECT_EQ(context().default_icon[3], 0u);
  // The alpha byte is the last of a pixel's four. For row 256, column 256 it lies at (256 * 512 +
  // 256) * 4 + 3 = 525315, near the middle, while index 3 above belongs to the first pixel, in a
  // corner.
  EXPECT_EQ(context().default_icon[(256 * 512 + 256) * 4 + 3], 255u);
}

TEST(Context, VersionForms) {
  EXPECT_EQ(parse_version("0.1.0"), (SemanticVersion{0, 1, 0}));
  EXPECT_EQ(parse_version("12.0.345"), (SemanticVersion{12, 0, 345}));
  // Each form fails in its own place: "0.1" ends where a dot is due, "01.1.0" has a leading zero,
  // "0..1" lacks a digit, "v0.1.0" does not start with one, and "0.1.0." leaves a dot unread.
  for (std::string_view bad : {"", "0.1", "0.1.0-beta", "0.1.0+build", "01.1.0", "0.1.0.", "v0.1.0", "0..1"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(Context, ManifestHasAnAllowAndADenyPerCommand) {
  const auto manifest = context().authority.manifest();
  // Fourteen commands with one allow and one deny each.
  ASSERT_EQ(manifest.size(), 28u);
  for (std::string_view command : kCommandNames) {
    std::string id(command);
    // Permission identifiers have hyphens where command names have underscores: go_back is looked
    // for as "allow-go-back" and "deny-go-back".
    std::replace(id.begin(), id.end(), '_', '-');
    int found = 0;
    for (const Permission& permission : manifest) {
      const bool allow = permission.identifier == "allow-" + id;
      const bool deny = permission.identifier == "deny-" + id;
      if (!allow && !deny) continue;
      ++found;
      // An allow entry must name its command under allowed and nothing under denied; a deny entry
      // the reverse.
      const auto& named = allow ? permission.allowed : permission.denied;
      ASSERT_EQ(named.size(), 1u);
      EXPECT_EQ(named[0], command);
      EXPECT_TRUE((allow ? permission.denied : permission.allowed).empty());
    }
    // Two matches for each name use up all 28 entries, so none is left for a command outside
    // kCommandNames.
    EXPECT_EQ(found, 2) << command;
  }
}

TEST(Context, GrantsAreTheFourteenCommandsInOrder) {
  const auto granted = context().authority.granted();
  // Equal sizes are asserted first, since the loop indexes both lists with i.
  ASSERT_EQ(granted.size(), kCommandNames.size());
  for (std::size_t i = 0; i < granted.size(); ++i) {
    // Comparing by position checks the order of the grants as well as their presence.
    EXPECT_EQ(granted[i].command, kCommandNames[i]);
    EXPECT_EQ(granted[i].windows, "main");
    EXPECT_TRUE(granted[i].local);
  }
}

TEST(Context, Authority) {
  const CommandAuthority& authority = context().authority;
  // A command is granted only if its name, its window and its origin all fit. "main2" shows that
  // the label "main" is not taken as a prefix, and "About" that case counts. Plugin commands are
  // refused even in the main window.
  const struct {
    std::string_view command, window;
    bool local, granted;
  } cases[] = {
      {"about", "main", true, true},
      {"shelf_write", "main", true, true},
      {"about", "other", true, false},
      {"about", "main2", true, false},
      {"about", "", true, false},
      {"about", "main", false, false},  // content not served by the set
      {"abuot", "main", true, false},
      {"About", "main", true, false},
      {"plugin:dialog|message", "main", true, false},
      {"plugin:opener|open_path", "main", true, false},
      {"plugin:event|listen", "main", true, false},
      {"", "main", true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(authority.allows(c.command, c.window, c.local), c.granted) << c.command << " " << c.window;
}

TEST(Context, LabelPatterns) {
  // "*" stands for any run of characters, also an empty one, and "?" for one character; the
  // pattern must cover the whole label. In "axxbyc" the stars of "a*b*c" take "xx" and "y". "view"
  // does not fit "*-view" because the hyphen is missing.
  const struct {
    std::string_view pattern, label;
    bool matches;
  } cases[] = {
      {"main", "main", true},     {"main", "mai", false},   {"main", "mainx", false},
      {"main*", "main-2", true},  {"*", "", true},          {"m?in", "main", true},
      {"*-view", "a-view", true}, {"*-view", "view", false}, {"a*b*c", "axxbyc", true},
      {"a*b*c", "axxbyd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(label_matches(c.pattern, c.label), c.matches) << c.pattern;
}

TEST(Context, TheShellPlacesOnlyItsOwnInterface) {
  const auto& scripts = context().global_scripts;
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("__KAVRIN_SHELL__"), std::string_view::npos);
  // No replacement of the page's dialogs: they would be calls that the authority refuses.
  const std::string script(scripts[0]);
  // The word boundaries let longer words such as "confirmed" pass.
  EXPECT_FALSE(std::regex_search(script, std::regex(R"(\b(alert|confirm|prompt)\b)")));
}

TEST(Context, PageUsesNoAlertOrConfirm) {
  namespace fs = std::filesystem;
  const fs::path root = KAVRIN_PAGE_SOURCES;
  // The sources are read from a path fixed at build time, which need not exist where the test
  // runs, so their absence skips the test.
  if (!fs::exists(root)) GTEST_SKIP() << "no page sources";
  // Only a call counts, with or without "window." and with spaces before the bracket: "confirm ("
  // matches, the bare word does not.
  const std::regex dialog(R"(\b(window\.)?(alert|confirm)\s*\()");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // The recursive iterator also yields the folders themselves, which cannot be read as text.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(std::regex_search(text, dialog)) << entry.path();
  }
}

}  // namespace
}  // namespace kavrin_desktop
