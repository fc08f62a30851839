#pragma once
// The program's entry: start-up, the window and the command channel over GTK and WebKitGTK.

namespace kavrin_desktop {

// Runs kavrin-desktop to its end and answers the exit status.
int run_desktop_app(int argc, char** argv);

}  // namespace kavrin_desktop
