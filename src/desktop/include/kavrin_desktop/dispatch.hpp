#pragma once
// The dispatcher of the page's commands.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_desktop/call.hpp"
#include "kavrin_desktop/station.hpp"

namespace kavrin_desktop {

// The running application, as the commands see it.
class Application {
 public:
  virtual ~Application() = default;
  virtual std::string_view version() const = 0;
  // Runs work on the shell's asynchronous task runtime.
  virtual void run_async(std::function<void()> work) = 0;
  // Ends the process and starts the program again with the same arguments.
  virtual void restart() = 0;
  // The native folder dialog; answers the chosen folder's path, or nothing (cancelled, or not a
  // folder of this computer).
  virtual void choose_folder(std::function<void(std::optional<std::string>)> done) = 0;
  // Opens the folder in the desktop's file manager; false when no launcher succeeds.
  virtual bool open_folder(const std::string& folder) = 0;
};

// The page's commands, in byte order.
inline constexpr std::array<std::string_view, 14> kCommandNames{
    "about",       "choose_folder", "go_back",      "look_for_update", "restart",
    "save_file",   "shelf_clear",   "shelf_names",  "shelf_read",      "shelf_remove",
    "shelf_write", "show",          "update",       "watch"};

// Runs the command the call names, which answers through `reply`; false (and `reply` untouched)
// when no command has the name, exact and case-sensitive.
bool dispatch_command(Call call, Station& station, Application& app, Reply reply);

}  // namespace kavrin_desktop
