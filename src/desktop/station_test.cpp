// The folders of the shell's state.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "kavrin_desktop/station.hpp"

namespace kavrin_desktop {
namespace {

namespace fs = std::filesystem;

// The rows cover an unset XDG folder, an absolute one, a relative one that is ignored, and empty
// strings that count as unset. Only the last row runs as an AppImage, so only there are kept
// versions expected.
TEST(Station, FolderRules) {
  const struct {
    const char *xdg, *home, *download, *appimage;
    std::string data, save;
  } cases[] = {
      {nullptr, "/home/u", "/home/u/Downloads", nullptr, "/home/u/.local/share/app.kavrin.desktop",
       "/home/u/Downloads"},
      {"/xdg/data", "/home/u", nullptr, nullptr, "/xdg/data/app.kavrin.desktop", "/home/u"},
      {"rel/dir", "/home/u", nullptr, nullptr, "/home/u/.local/share/app.kavrin.desktop", "/home/u"},
      {"", "/home/u", "", "/apps/K.AppImage", "/home/u/.local/share/app.kavrin.desktop", "/home/u"},
  };
  for (const auto& c : cases) {
    // The program path is the same in each row, so the watcher's path must not vary with the
    // folders.
    Surroundings around{c.xdg, c.home, c.download, c.appimage, "/opt/kavrin/bin/kavrin-desktop"};
    auto station = make_station(around, "app.kavrin.desktop");
    // Has to be an ASSERT: the lines below dereference the station.
    ASSERT_TRUE(station) << station.error();
    EXPECT_EQ(station->data_folder, c.data);
    EXPECT_EQ(station->save_folder, c.save);
    EXPECT_EQ(station->shelf.root(), fs::path(c.data) / "kept");
    EXPECT_EQ(station->watcher->program(), "/opt/kavrin/bin/kavrin");
    EXPECT_EQ(station->kept_versions.has_value(), c.appimage != nullptr);
    if (c.appimage) {
      EXPECT_EQ(station->kept_versions->previous_folder, (fs::path(c.data) / "previous").string());
      EXPECT_EQ(station->kept_versions->program_file, c.appimage);
    }
  }
}

// Each setup breaks one rule and satisfies those checked before it. The first has a download
// folder but no usable data folder, the second has data but nowhere to save, and the third has
// both folders but an empty program path.
TEST(Station, SetupFailures) {
  const Surroundings no_home{"rel", nullptr, "/dl", nullptr, "/opt/bin/kavrin-desktop"};
  EXPECT_FALSE(make_station(no_home, "app.kavrin.desktop"));
  const Surroundings no_save{"/data", nullptr, nullptr, nullptr, "/opt/bin/kavrin-desktop"};
  EXPECT_FALSE(make_station(no_save, "app.kavrin.desktop"));
  const Surroundings no_program{"/data", "/home/u", nullptr, nullptr, ""};
  EXPECT_FALSE(make_station(no_program, "app.kavrin.desktop"));
}

TEST(Station, PrivateFolders) {
  // The process id keeps test runs at the same time apart; the removal clears what an earlier run
  // with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("kavrin-desktop-" + std::to_string(::getpid()));
  fs::remove_all(root);
  // The mode is then set explicitly, because the one given at creation depends on the umask.
  fs::create_directories(root / "open");
  ::chmod((root / "open").c_str(), 0755);
  const auto mode = [](const fs::path& p) {
    struct stat s{};
    ::stat(p.c_str(), &s);
    // Masks off the file type bits, so only the permissions are compared.
    return s.st_mode & 0777;
  };
  // Neither "new" nor "share" exists yet, so this also shows that parents become private.
  ASSERT_TRUE(create_private_folder(root / "new/share/app"));
  EXPECT_EQ(mode(root / "new"), 0700u);
  EXPECT_EQ(mode(root / "new/share/app"), 0700u);
  ASSERT_TRUE(create_private_folder(root / "open"));
  EXPECT_EQ(mode(root / "open"), 0755u);  // an existing folder keeps its mode
  std::FILE* file = std::fopen((root / "plain").c_str(), "w");
  std::fclose(file);
  // Here mkdir reports that the path exists, and only the final folder check refuses it. Below the
  // plain file, mkdir itself fails.
  EXPECT_FALSE(create_private_folder(root / "plain"));
  EXPECT_FALSE(create_private_folder(root / "plain/below"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace kavrin_desktop
