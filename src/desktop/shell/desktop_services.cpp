// The desktop's services the commands use: the native folder dialog and the opener.

#include <gtk/gtk.h>

#include <cstdlib>

#include "kavrin_process/child.hpp"
#include "kavrin_process/launch.hpp"
#include "shell.hpp"

// POSIX leaves the declaration of this array to the program.
extern char** environ;

namespace kavrin_desktop {

// Returns as soon as the dialog is shown; done runs later from the main loop, with no value when
// the user cancels.
void Shell::choose_folder(std::function<void(std::optional<std::string>)> done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      nullptr, window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  auto* pending = new std::function<void(std::optional<std::string>)>(std::move(done));
  // The chooser owns the callback and deletes it when it is itself destroyed, so the response
  // handler only borrows it.
  g_object_set_data_full(G_OBJECT(chooser), "done", pending,
                         [](gpointer f) { delete static_cast<std::function<void(std::optional<std::string>)>*>(f); });
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer) {
                     std::optional<std::string> chosen;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
                       // A folder without a local path leaves chosen empty, just like a cancelled
                       // dialog.
                       if (char* path = file ? g_file_get_path(file) : nullptr) {  // none: not on this computer
                         chosen = path;
                         g_free(path);
                       }
                       if (file) g_object_unref(file);
                     }
                     auto* answer = static_cast<std::function<void(std::optional<std::string>)>*>(
                         g_object_get_data(G_OBJECT(dialog), "done"));
                     (*answer)(std::move(chosen));
                     // Drops the reference from gtk_file_chooser_native_new. It comes after the
                     // call because it can free the callback too.
                     g_object_unref(dialog);
                   }),
                   nullptr);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// The default application for folders, else xdg-open, waited for.
bool Shell::open_folder(const std::string& folder) {
  // A relative path has no file URI, so it goes straight to xdg-open, as does a failed launch.
  if (char* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr)) {
    const gboolean opened = g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
    g_free(uri);
    if (opened) return true;
  }
  kavrin::process::Launch spec;
  spec.program = "/usr/bin/xdg-open";
  spec.argv = {"xdg-open", folder};
  // xdg-open needs the session's variables to find the display and the desktop in use.
  for (char** variable = environ; *variable; ++variable) spec.env.emplace_back(*variable);
  auto child = kavrin::process::launch(spec);
  if (!child) return false;
  // The greatest time point means no deadline: the calling thread blocks until xdg-open ends.
  const bool well = kavrin::process::exited_well(child.value().pidfd.get(), kavrin::process::Clock::time_point::max());
  kavrin::process::reap(child.value().pidfd.get());
  return well;
}

}  // namespace kavrin_desktop
