#pragma once
// The running shell: what the window, the page scheme and the command channel share.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "kavrin_desktop/context.hpp"
#include "kavrin_desktop/dispatch.hpp"
#include "kavrin_desktop/station.hpp"

namespace kavrin_desktop {

struct Shell final : Application {
  GtkApplication* gtk = nullptr;
  const AppContext* context = nullptr;
  std::optional<Station> station;  // registered before the window exists
  GtkWindow* window = nullptr;     // the window "main"
  WebKitWebView* view = nullptr;   // its one web view
  std::vector<std::string> arguments;
  bool set_up = false;
  int status = 0;

  std::string_view version() const override { return context->config.version; }
  void run_async(std::function<void()> work) override;
  void restart() override;
  void choose_folder(std::function<void(std::optional<std::string>)> done) override;
  bool open_folder(const std::string& folder) override;
};

// Lets WebKitWebDriver drive the window in builds made for the window tests; answers whether
// the web view is to be created for automation.
bool allow_automation(WebKitWebContext* web, Shell& shell);
// A script that such builds place in the page before its own; empty in the program.
std::string_view test_script();

}  // namespace kavrin_desktop
