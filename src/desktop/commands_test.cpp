// The page's commands over a station in a scratch folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "kavrin_desktop/dispatch.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_desktop {
namespace {

namespace fs = std::filesystem;

// Stands in for the desktop shell. run_async does the work at once on the calling thread, and
// choose_folder calls back before it returns, so answers are in hand when dispatch_command
// returns, which run() relies on. Tests set open_succeeds and chosen beforehand and read opened
// and restarts afterwards.
struct FakeApplication final : Application {
  std::vector<std::string> opened;
  bool open_succeeds = true;
  std::optional<std::string> chosen;
  int restarts = 0;
  std::string_view version() const override { return "0.1.0"; }
  void run_async(std::function<void()> work) override { work(); }
  void restart() override { ++restarts; }
  void choose_folder(std::function<void(std::optional<std::string>)> done) override { done(chosen); }
  bool open_folder(const std::string& folder) override {
    opened.push_back(folder);
    return open_succeeds;
  }
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep folders apart when several tests run side by side.
    // An earlier process may have had the same id, so leftovers are removed before the folder is
    // made.
    root_ = fs::temp_directory_path() / ("kavrin-commands-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home/Downloads");
    // These strings need names because Surroundings is given pointers into them; pointers into
    // temporaries would dangle before make_station reads them.
    const std::string home = (root_ / "home").string(), downloads = (root_ / "home/Downloads").string();
    Surroundings around{nullptr, home.c_str(), downloads.c_str(), nullptr, "/opt/kavrin/kavrin-desktop"};
    station_.emplace(std::move(make_station(around, "app.kavrin.desktop")).value());
    // Tests write settings.json straight into this folder before any command has had a reason to
    // create it.
    fs::create_directories(station_->data_folder);
  }
  void TearDown() override {
    // The station is destroyed before the folder it works in is removed.
    station_.reset();
    fs::remove_all(root_);
  }

  // Makes a call with named arguments and neither body nor headers. The text must be a JSON
  // object, since the parsed result is dereferenced unchecked. Even the default "{}" sets
  // arguments, so save_file and shelf_write see such a call as not raw.
  Answer run(std::string name, std::string_view arguments = "{}") {
    Call call;
    call.name = std::move(name);
    call.arguments = *kavrin_model::json::parse(arguments).value().as_object();
    return run(std::move(call));
  }
  // Leaves call.arguments unset, which save_file and shelf_write require of a call that carries
  // its data in the body.
  Answer run_raw(std::string name, std::string body, std::vector<Header> headers) {
    Call call;
    call.name = std::move(name);
    call.body = std::move(body);
    call.headers = std::move(headers);
    return run(std::move(call));
  }
  // Collects answers in a vector so that both a missing and a doubled answer show up in the count.
  // It suits only commands that answer before returning; restart, which gives no answer, is
  // dispatched by hand in its own test.
  Answer run(Call call) {
    std::vector<Answer> answers;
    EXPECT_TRUE(dispatch_command(std::move(call), *station_, app_, [&](Answer a) { answers.push_back(a); }));
    EXPECT_EQ(answers.size(), 1u);
    // EXPECT_EQ does not stop the function, so an empty vector must not be indexed here.
    return answers.empty() ? Answer::failure("no answer") : answers[0];
  }

  fs::path root_;
  std::optional<Station> station_;
  FakeApplication app_;
};

void expect_failure(const Answer& answer, std::string_view word) {
  EXPECT_EQ(answer.kind, Answer::Kind::Failure);
  EXPECT_EQ(answer.body, word);
}

void expect_null(const Answer& answer) {
  EXPECT_EQ(answer.kind, Answer::Kind::Json) << answer.body;
  EXPECT_EQ(answer.body, "null");
}

TEST_F(Commands, AboutOnAFreshInstall) {
  const Answer answer = run("about");
  ASSERT_EQ(answer.kind, Answer::Kind::Json);
  // The whole body is compared, so the order of the keys counts, and a folder or previous version
  // that is absent must be written as null, not left out.
  EXPECT_EQ(answer.body, R"({"version":"0.1.0","folder":null,"status":{"phase":"off","events":[]},"saved":")" +
                             (root_ / "home/Downloads").string() + R"(","updates":false,"previous":null})");
  // A folder switched on whose watcher is not running: "on" true, phase off.
  std::ofstream(station_->data_folder / "settings.json") << R"({"on":true,"path":"/gone"})";
  // The folder comes from the settings file and the status from the live watcher, so the two can
  // differ. The file has "on" first but the answer has "path" first, as the settings are read and
  // written anew.
  EXPECT_NE(run("about").body.find(R"("folder":{"path":"/gone","on":true},"status":{"phase":"off")"),
            std::string::npos);
}

TEST_F(Commands, Watch) {
  const fs::path settings = station_->data_folder / "settings.json";
  // A relative path is refused before a watcher is tried. The missing settings file shows that a
  // refused watch returns before anything is saved.
  expect_failure(run("watch", R"({"path":"jobs","on":true,"locale":"de"})"), "no_folder");
  EXPECT_FALSE(fs::exists(settings));
  // This path is absolute, so it passes the check for a leading slash and is refused by
  // watch_folder because it is not a directory.
  std::ofstream(root_ / "plain") << "x";
  expect_failure(run("watch", R"({"path":")" + (root_ / "plain").string() + R"(","on":true,"locale":"de"})"),
                 "no_folder");
  EXPECT_FALSE(fs::exists(settings));

  fs::create_directories(root_ / "jobs");
  const std::string jobs = (root_ / "jobs").string();
  expect_null(run("watch", R"({"path":")" + jobs + R"(","on":true,"locale":"pl"})"));
  EXPECT_EQ(slurp(settings), R"({"path":")" + jobs + R"(","on":true})");
  EXPECT_NE(run("about").body.find(R"("phase":"watching")"), std::string::npos);
  struct stat status{};
  ::stat(settings.c_str(), &status);
  // The mask drops the file type from st_mode and leaves the permission bits: the owner may read
  // and write, others nothing.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // The path is checked only when "on" is true, so an empty one is accepted here and replaces the
  // saved folder.
  expect_null(run("watch", R"({"path":"","on":false,"locale":"en"})"));
  EXPECT_EQ(slurp(settings), R"({"path":"","on":false})");
  EXPECT_NE(run("about").body.find(R"("phase":"off")"), std::string::npos);

  // Arguments are read in order; the first that cannot be read decides.
  expect_failure(run("watch", R"({"on":"yes"})"), "command watch: argument path is missing");
}

TEST_F(Commands, ShowOnlyReportedFolders) {
  fs::create_directories(root_ / "jobs/a.kavrin");
  // The folder exists, but no finished event of the watcher names it, so show refuses before it
  // reaches open_folder.
  expect_failure(run("show", R"({"folder":")" + (root_ / "jobs/a.kavrin").string() + R"("})"), "no_folder");
  EXPECT_TRUE(app_.opened.empty());
}

TEST_F(Commands, SaveFile) {
  const fs::path downloads = root_ / "home/Downloads";
  // The name travels percent-encoded because the header may hold only tabs and printable ASCII:
  // %C3%84 gives the two UTF-8 bytes of "Ä" and %20 a space.
  const Answer saved = run_raw("save_file", "bytes", {{"x-name", "%C3%84nderung%201.pdf"}});
  ASSERT_EQ(saved.kind, Answer::Kind::Json) << saved.body;
  EXPECT_EQ(saved.body, "\"" + (downloads / "Änderung 1.pdf").string() + "\"");
  EXPECT_EQ(slurp(downloads / "Änderung 1.pdf"), "bytes");
  // A taken name gets a number before its extension, and the first file keeps its bytes.
  const Answer again = run_raw("save_file", "more", {{"x-name", "%C3%84nderung%201.pdf"}});
  EXPECT_EQ(again.body, "\"" + (downloads / "Änderung 1 (2).pdf").string() + "\"");
  EXPECT_EQ(slurp(downloads / "Änderung 1.pdf"), "bytes");
  // "%4" and "r%4" end before the second digit and "%zz" has no hexadecimal digits. "%E9" decodes
  // to a byte that is not valid UTF-8 on its own. The raw bytes 0xC3 and 0x01 fail the header
  // check. The empty name passes all of these and is refused when saving.
  for (std::string_view bad : {"%4", "r%4", "%zz.pdf", "%E9.pdf", "\xC3\x84.pdf", "a\x01.pdf", ""})
    expect_failure(run_raw("save_file", "x", {{"x-name", std::string(bad)}}), "failed");
  expect_failure(run_raw("save_file", "x", {}), "failed");
  // A name given as a JSON argument does not count as a header.
  expect_failure(run("save_file", R"({"x-name":"a.pdf"})"), "failed");
}

TEST_F(Commands, ShelfRoundTrip) {
  const std::string name = "0a1b2c3d-0000-4000-8000-00000000000f.bin";
  // The length is given because the text begins with a NUL, at which a plain literal would end.
  // The 10 bytes also cover one that is not UTF-8 and a line ending, so a change of encoding or
  // line ends would show.
  const std::string bytes("\x00\xff kept \r\n", 10);
  expect_null(run_raw("shelf_write", bytes, {{"x-kind", "projects"}, {"x-name", name}}));
  EXPECT_EQ(run("shelf_names", R"({"kind":"projects"})").body, "[\"" + name + "\"]");
  // Each kind has its own list: a name written under projects does not appear under templates.
  EXPECT_EQ(run("shelf_names", R"({"kind":"templates"})").body, "[]");
  const Answer read = run("shelf_read", R"({"kind":"projects","name":")" + name + "\"}");
  EXPECT_EQ(read.kind, Answer::Kind::Bytes);
  EXPECT_EQ(read.body, bytes);

  // shelf_write passes the header on undecoded, so "%20" reaches the shelf as three characters and
  // is refused as a name.
  expect_failure(run_raw("shelf_write", "x", {{"x-kind", "projects"}, {"x-name", "%20"}}), "failed");
  expect_failure(run_raw("shelf_write", "x", {{"x-kind", "Projects"}, {"x-name", name}}), "failed");
  expect_failure(run_raw("shelf_write", "x", {{"x-name", name}}), "failed");
  expect_failure(run("shelf_write", R"({"kind":"projects"})"), "failed");
  expect_failure(run("shelf_names", R"({"kind":"other"})"), "failed");
  // A well-formed name without a file gives "missing"; a name of the wrong form, as below, gives
  // "failed".
  expect_failure(run("shelf_read", R"({"kind":"projects","name":"0a1b2c3d-0000-4000-8000-0000000000ff.bin"})"),
                 "missing");
  expect_failure(run("shelf_read", R"({"kind":"projects","name":"x.bin"})"), "failed");

  expect_null(run("shelf_remove", R"({"kind":"projects","name":")" + name + "\"}"));
  expect_null(run("shelf_remove", R"({"kind":"projects","name":")" + name + "\"}"));  // absent: done
  // The shelf is empty after the removals, so one more file gives shelf_clear something to remove.
  // It takes the root folder too, and clearing again with no root still succeeds.
  expect_null(run_raw("shelf_write", bytes, {{"x-kind", "libraries"}, {"x-name", name}}));
  expect_null(run("shelf_clear"));
  EXPECT_FALSE(fs::exists(station_->shelf.root()));
  expect_null(run("shelf_clear"));
}

TEST_F(Commands, UpdatesAndRestart) {
  expect_failure(run("look_for_update"), "no_updates");
  expect_failure(run("update"), "no_updates");
  expect_failure(run("go_back"), "no_updates");  // not run from an AppImage
  // The surroundings in SetUp give no kept versions, so they are set by hand. From here update
  // goes through the update check and go_back gets as far as restore_previous.
  station_->kept_versions = kavrin_station::KeptVersions{(station_->data_folder / "previous").string(),
                                                         (root_ / "Kavrin.AppImage").string()};
  expect_failure(run("update"), "no_updates");
  expect_failure(run("go_back"), "failed");  // no earlier version is kept
  EXPECT_NE(run("about").body.find(R"("previous":null)"), std::string::npos);
  std::vector<Answer> answers;
  Call call;
  call.name = "restart";
  call.arguments.emplace();
  // run() expects exactly one answer, so the call is dispatched directly to show that restart
  // gives none.
  EXPECT_TRUE(dispatch_command(std::move(call), *station_, app_, [&](Answer a) { answers.push_back(a); }));
  EXPECT_EQ(app_.restarts, 1);
  EXPECT_TRUE(answers.empty());
}

TEST_F(Commands, ChooseFolder) {
  // With nothing chosen the answer is null and not a failure.
  expect_null(run("choose_folder"));
  app_.chosen = "/home/u/jobs";
  EXPECT_EQ(run("choose_folder").body, "\"/home/u/jobs\"");
}

}  // namespace
}  // namespace kavrin_desktop
