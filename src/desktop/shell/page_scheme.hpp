#pragma once
// The page scheme: the embedded file set served to the web view, expanded off the main thread.

#include <webkit2/webkit2.h>

#include "shell.hpp"

namespace kavrin_desktop {

void register_page_scheme(WebKitWebContext* web, Shell& shell);

// Finishes a scheme request with a complete response (main thread).
void finish_request(WebKitURISchemeRequest* request, guint status, std::string_view type,
                    std::string body, const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace kavrin_desktop
