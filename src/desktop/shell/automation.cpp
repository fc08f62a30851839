#include "shell.hpp"

namespace kavrin_desktop {

#ifdef KAVRIN_DESKTOP_AUTOMATION
// WebKitWebDriver starts the program with WEBKIT_INSPECTOR_SERVER set; its session drives the
// one web view.
bool allow_automation(WebKitWebContext* web, Shell& shell) {
  if (!std::getenv("WEBKIT_INSPECTOR_SERVER")) return false;
  webkit_web_context_set_automation_allowed(web, TRUE);
  g_signal_connect(web, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer s) -> WebKitWebView* {
                                        return static_cast<Shell*>(s)->view;
                                      }),
                                      data);
                   }),
                   &shell);
  return true;
}

// Records the page's policy violations where the tests can read them.
std::string_view test_script() {
  return "window.__kavrinViolations = [];"
         "document.addEventListener('securitypolicyviolation', (e) =>"
         " window.__kavrinViolations.push(e.violatedDirective + ' ' + e.blockedURI));";
}
#else
bool allow_automation(WebKitWebContext*, Shell&) { return false; }
std::string_view test_script() { return {}; }
#endif

}  // namespace kavrin_desktop
