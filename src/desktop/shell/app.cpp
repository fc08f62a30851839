// kavrin-desktop over GTK 3 and WebKitGTK: single instance over the session bus, one window
// labelled "main", the page scheme served from the embedded file set, the command channel.

#include "kavrin_desktop/app.hpp"

#include <gtk/gtk.h>
#include <pthread.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "channel.hpp"
#include "kavrin_desktop/context.hpp"
#include "kavrin_desktop/dispatch.hpp"
#include "kavrin_desktop/folder_files.hpp"
#include "kavrin_desktop/serving.hpp"
#include "kavrin_station/settings.hpp"
#include "page_scheme.hpp"
#include "shell.hpp"

namespace kavrin_desktop {
namespace {

constexpr std::size_t kContextStack = 8u << 20;

// Builds the application context on a thread of its own with an 8 MiB stack.
std::optional<AppContext> build_context_on_big_stack() {
  struct Job {
    std::optional<EmbeddedFileSet> files;
    std::optional<AppContext> context;
  } job{embedded_file_set(), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStack);
  pthread_t thread;
  const int error = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        auto& j = *static_cast<Job*>(data);
        if (auto built = build_app_context(std::move(*j.files))) j.context.emplace(std::move(*built));
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(error));
    std::exit(101);
  }
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

Surroundings surroundings() {
  Surroundings around;
  around.xdg_data_home = std::getenv("XDG_DATA_HOME");
  around.home = std::getenv("HOME");
  if (!around.home || !*around.home) around.home = g_get_home_dir();
  around.download = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  around.appimage = std::getenv("APPIMAGE");
  std::error_code error;
  around.executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return around;
}

void focus_main_window(Shell& shell) {
  if (!shell.window) return;
  gtk_window_deiconify(shell.window);
  gtk_window_present(shell.window);
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !is_own_page(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The page's folder chooser names the type "inode/directory". WebKitGTK's own chooser has no
// folder mode and would hand the folder over as one file, so the shell asks for a folder and
// answers with the files below it (one more than a delivery takes, as a dropped folder gives).
// WebKit names those files by their file names alone: the page is told their names below the
// folder first, and the files are handed over once that script has run.
constexpr std::size_t kFolderFiles = 5001;

struct FolderAnswer {
  WebKitFileChooserRequest* request;
  std::vector<std::string> files;
};

void hand_over_files(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FolderAnswer> answer(static_cast<FolderAnswer*>(data));
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    g_object_unref(value);
  }
  std::vector<const gchar*> paths;
  for (const std::string& file : answer->files) paths.push_back(file.c_str());
  paths.push_back(nullptr);
  webkit_file_chooser_request_select_files(answer->request, paths.data());
  g_object_unref(answer->request);
}

gboolean choose_folder_files(WebKitWebView* view, WebKitFileChooserRequest* request, Shell* shell) {
  bool folder = false;
  for (const gchar* const* type = webkit_file_chooser_request_get_mime_types(request); type && *type; ++type) {
    folder = folder || std::string_view(*type) == "inode/directory";
  }
  if (!folder) return FALSE;
  g_object_ref(request);
  g_object_ref(view);
  shell->choose_folder([view, request](std::optional<std::string> chosen) {
    std::vector<std::string> files = chosen ? files_below(*chosen, kFolderFiles) : std::vector<std::string>{};
    if (files.empty()) {
      webkit_file_chooser_request_cancel(request);
      g_object_unref(request);
    } else {
      const std::string script = folder_names_script(names_below(*chosen, files));
      webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                          nullptr, hand_over_files, new FolderAnswer{request, std::move(files)});
    }
    g_object_unref(view);
  });
  return TRUE;
}

// Creates the window "main" with its web view; the data folder is made here.
kavrin_model::Result<kavrin_model::Ok, std::string> create_main_window(Shell& shell) {
  auto made = create_private_folder(shell.station->data_folder);
  if (!made) return made;
  // Everything the web view keeps (local storage, its caches) stays in the data folder.
  const std::string data = shell.station->data_folder.string();
  const std::string cache = (shell.station->data_folder / "cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  register_page_scheme(web, shell);
  register_channel(web, shell);
  const bool automation = allow_automation(web, shell);

  WebKitUserContentManager* scripts = webkit_user_content_manager_new();
  std::vector<std::string_view> placed = shell.context->global_scripts;
  if (automation) placed.push_back(test_script());
  for (std::string_view script : placed) {
    const std::string source(script);
    WebKitUserScript* user = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                    nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, user);
    webkit_user_script_unref(user);
  }

  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web,
                                            "user-content-manager", scripts,
                                            "is-controlled-by-automation", automation, nullptr));
  g_object_unref(scripts);
  g_object_unref(web);
  shell.view = WEBKIT_WEB_VIEW(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(refuse_new_window), nullptr);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(choose_folder_files), &shell);

  GtkWidget* window = gtk_application_window_new(shell.gtk);
  shell.window = GTK_WINDOW(window);
  gtk_window_set_title(shell.window, std::string(shell.context->config.product_name).c_str());
  gtk_window_set_default_size(shell.window, 1280, 860);
  GdkGeometry minimum{};
  minimum.min_width = 390;
  minimum.min_height = 500;
  gtk_window_set_geometry_hints(shell.window, nullptr, &minimum, GDK_HINT_MIN_SIZE);
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(shell.context->default_icon.data(), GDK_COLORSPACE_RGB,
                                             TRUE, 8, 512, 512, 512 * 4, nullptr, nullptr);
  gtk_window_set_icon(shell.window, icon);
  g_object_unref(icon);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(shell.view, std::string(kPageAddress).c_str());
  gtk_widget_show_all(window);
  return kavrin_model::Ok{};
}

kavrin_model::Result<kavrin_model::Ok, std::string> setup_desktop_app(Shell& shell) {
  auto station = make_station(surroundings(), shell.context->config.identifier);
  if (!station) return kavrin_model::fail(std::move(station).error());
  // Resume watching as the user left it: the path as stored, reports in English; a folder that
  // cannot be watched leaves the watcher off, without a word.
  if (auto watched = kavrin_station::load_watched(station->data_folder.string()); watched && watched->on)
    (void)watch_folder(*station, watched->path, "en");
  shell.station = std::move(station).value();
  return create_main_window(shell);
}

// The event loop is ending: no job of the watched folder outlives the program.
void on_shutdown(GApplication*, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (shell.station) kavrin_station::stop_watcher(*shell.station->watcher);
}

int on_command_line(GApplication*, GApplicationCommandLine*, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (shell.set_up) {
    focus_main_window(shell);  // a second start handed over
    return 0;
  }
  shell.set_up = true;
  auto ready = setup_desktop_app(shell);
  if (!ready) {
    std::fprintf(stderr, "Failed to setup app: %s\n", ready.error().c_str());
    shell.status = 1;
    g_application_quit(G_APPLICATION(shell.gtk));
    return 1;
  }
  g_application_hold(G_APPLICATION(shell.gtk));  // released when the window closes
  g_signal_connect_swapped(shell.window, "destroy", G_CALLBACK(g_application_release), shell.gtk);
  return 0;
}

}  // namespace

void Shell::run_async(std::function<void()> work) { std::thread(std::move(work)).detach(); }

void Shell::restart() {
  // Give the bus name back before the new image asks for it, so that it does not hand itself
  // over to this ending process.
  if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(gtk))) {
    const std::string identifier(context->config.identifier);
    GVariant* released = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", identifier.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (released) g_variant_unref(released);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
  }
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const char* appimage = std::getenv("APPIMAGE");
  ::execv(appimage ? appimage : "/proc/self/exe", argv.data());
  std::fprintf(stderr, "kavrin-desktop: cannot restart: %s\n", std::strerror(errno));
  std::_Exit(1);
}

int run_desktop_app(int argc, char** argv) {
  std::optional<AppContext> context = build_context_on_big_stack();
  if (!context) {
    std::fprintf(stderr, "kavrin-desktop: the generated application context failed during its creation\n");
    return 101;
  }
  Shell shell;
  shell.context = &*context;
  shell.arguments.assign(argv, argv + argc);

  const std::string identifier(context->config.identifier);
  GError* error = nullptr;
  // Without a session bus there is no single-instance check: building the application fails.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::fprintf(stderr, "kavrin-desktop: %s\n", error->message);
    g_error_free(error);
    return 3;
  }
  g_object_unref(bus);
  shell.gtk = gtk_application_new(identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(shell.gtk, "command-line", G_CALLBACK(on_command_line), &shell);
  g_signal_connect(shell.gtk, "shutdown", G_CALLBACK(on_shutdown), &shell);
  if (!g_application_register(G_APPLICATION(shell.gtk), nullptr, &error)) {
    std::fprintf(stderr, "kavrin-desktop: %s\n", error->message);
    g_error_free(error);
    g_object_unref(shell.gtk);
    return 3;
  }
  const int status = g_application_run(G_APPLICATION(shell.gtk), argc, argv);
  g_object_unref(shell.gtk);
  return shell.status ? shell.status : status;
}

}  // namespace kavrin_desktop
