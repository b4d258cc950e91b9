/*
 * Lets a WebDriver session drive the shell's web views, and lets tests give the page the address
 * of the finance service. allow_automation turns on automation for the context and attaches a
 * heap-allocated Automation record to its automation-started signal; the closure's destroy notify
 * deletes that record when the handler goes away. on_automation_started names the application to
 * each new session and hooks create-web-view. That handler hands out the main window's view once,
 * then makes numbered plain windows for later requests.
 */
#include "automation.h"

#include "glib_ptr.h"
#include "shell_window.h"

namespace fenmor::gtk {

namespace {

struct Automation {
    Platform* platform;
    // Set on the first request even when no main window exists, so every later request gets a new
    // window.
    bool main_handed_out = false;
    int windows = 0;
};

WebKitWebView* on_create_view(WebKitAutomationSession*, gpointer automation_ptr) {
    auto& automation = *static_cast<Automation*>(automation_ptr);
    if (!automation.main_handed_out) {
        automation.main_handed_out = true;
        if (auto* main = static_cast<GtkShellWindow*>(automation.platform->window(config::main_label))) {
            return main->view();
        }
    }
    WindowSpec spec;
    // Labels run automation-1, automation-2 and so on. The counter only grows, so a label is not
    // reused after its window closes.
    spec.label = "automation-" + std::to_string(++automation.windows);
    spec.title = "Fenmor";
    spec.url = "about:blank";
    auto created = automation.platform->create_window(spec);
    // A null result tells WebKit that no view was made, for example when create_window refuses a
    // clashing label.
    if (!created) return nullptr;
    auto* window = static_cast<GtkShellWindow*>(*created);
    window->show();
    return window->view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer automation) {
    GPtr<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), "fenmor");
    webkit_application_info_set_version(info.get(), 0, 2, 0);
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_view), automation);
}

}  // namespace

void allow_automation(WebKitWebContext* context, Platform& platform) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect_data(
        context, "automation-started", G_CALLBACK(on_automation_started), new Automation{&platform},
        [](gpointer p, GClosure*) { delete_as<Automation>(p); }, GConnectFlags{});
}

void add_test_api_origin(WebKitUserContentManager* content) {
    const char* origin = g_getenv("FENMOR_TEST_API_ORIGIN");
    if (origin == nullptr) return;
    // Json dump quotes and escapes the variable's text, so any value becomes one JavaScript string
    // literal.
    std::string set_origin = "window.__FENMOR_API_ORIGIN__ = " + Json(origin).dump() + ";";
    GPtr<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(set_origin.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace fenmor::gtk
