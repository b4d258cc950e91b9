/*
 * Turns WebKit page notifications into the application's desktop notifications. grant_notices
 * pre-grants one origin for the context; connect_notices refuses every permission request on a
 * view and either forwards or drops its notifications. A forwarded notification is kept in shown()
 * under the id "notice-<WebKit id>", which is also the target of its "app.notice-clicked" default
 * action. A click looks that id up, brings the view's window forward and reports the click to the
 * page; the page closing its notification withdraws it and removes the entry.
 */
#include "notices.h"

#include <gtk/gtk.h>

#include <map>

#include "glib_ptr.h"

namespace fenmor::gtk {

namespace {

constexpr const char* clicked_action = "notice-clicked";

// A notice on the desktop: the page's notification and the view that showed it.
struct ShownNotice {
    // References held while the notice is on the desktop, so a click can still reach the
    // notification and its view.
    GObjectPtr<WebKitNotification> notification;
    GObjectPtr<WebKitWebView> view;
};

// The notices on the desktop, by the id they were sent with. UI thread only.
std::map<std::string, ShownNotice>& shown() {
    // Created on first use and kept until the process ends.
    static std::map<std::string, ShownNotice> notices;
    return notices;
}

std::string notice_id(WebKitNotification* notification) {
    // The same WebKit id always gives the same string, so the click and close handlers find the
    // entry that show made.
    return "notice-" + std::to_string(webkit_notification_get_id(notification));
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
    // TRUE marks the request as handled, so WebKit applies none of its own handling.
    webkit_permission_request_deny(request);
    return TRUE;
}

// The page closed its notification (or the web view went): it leaves the desktop too.
void on_notice_closed(WebKitNotification* notification, gpointer app) {
    const std::string id = notice_id(notification);
    g_application_withdraw_notification(G_APPLICATION(app), id.c_str());
    shown().erase(id);
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer app) {
    GObjectPtr<GNotification> notice(g_notification_new(webkit_notification_get_title(notification)));
    if (const char* body = webkit_notification_get_body(notification); body && *body) g_notification_set_body(notice.get(), body);
    const std::string id = notice_id(notification);
    g_notification_set_default_action_and_target(notice.get(), (std::string("app.") + clicked_action).c_str(), "s", id.c_str());
    // A notification shown again under the same id replaces its entry.
    shown()[id] = ShownNotice{add_ref(notification), add_ref(view)};
    g_signal_connect(notification, "closed", G_CALLBACK(on_notice_closed), app);
    g_application_send_notification(G_APPLICATION(app), id.c_str(), notice.get());
    // TRUE tells WebKit the notification is shown, so it does not display one of its own.
    return TRUE;
}

// Another window's notice goes nowhere; the page hears it closed.
gboolean on_dropped_notification(WebKitWebView*, WebKitNotification* notification, gpointer) {
    webkit_notification_close(notification);
    return TRUE;
}

void on_notice_clicked(GSimpleAction*, GVariant* parameter, gpointer) {
    // A click on a notice that has already closed finds no entry and does nothing.
    auto it = shown().find(g_variant_get_string(parameter, nullptr));
    if (it == shown().end()) return;
    // The toplevel is not a window while the view is not inside one; then only the page hears of
    // the click.
    if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(it->second.view.get())); GTK_IS_WINDOW(top)) {
        gtk_window_present(GTK_WINDOW(top));
    }
    webkit_notification_clicked(it->second.notification.get());
}

void add_clicked_action(GApplication* app) {
    // connect_notices runs for each view, but the application gets the action once.
    if (g_action_map_lookup_action(G_ACTION_MAP(app), clicked_action) != nullptr) return;
    GObjectPtr<GSimpleAction> action(g_simple_action_new(clicked_action, G_VARIANT_TYPE_STRING));
    g_signal_connect(action.get(), "activate", G_CALLBACK(on_notice_clicked), nullptr);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action.get()));
}

}  // namespace

void grant_notices(WebKitWebContext* context, const std::string& origin) {
    // The trailing "/" makes the origin parse as a URI.
    GPtr<WebKitSecurityOrigin, webkit_security_origin_unref> granted(
        webkit_security_origin_new_for_uri((origin + "/").c_str()));
    // The list borrows the origin pointer; freeing the list frees only its nodes, and `granted`
    // drops the origin.
    GPtr<GList, g_list_free> allowed(g_list_append(nullptr, granted.get()));
    // No list of denied origins is passed.
    webkit_web_context_initialize_notification_permissions(context, allowed.get(), nullptr);
}

void connect_notices(WebKitWebView* view, GApplication* app, bool shows) {
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    if (shows) {
        add_clicked_action(app);
        g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), app);
    } else {
        g_signal_connect(view, "show-notification", G_CALLBACK(on_dropped_notification), nullptr);
    }
}

}  // namespace fenmor::gtk
