#pragma once
// The command channel: calls posted by the shell's global interface to ipc://localhost/<name>,
// checked against the command authority, then dispatched.

#include <webkit2/webkit2.h>

#include "shell.hpp"

namespace kavrin_desktop {

void register_channel(WebKitWebContext* web, Shell& shell);

}  // namespace kavrin_desktop
