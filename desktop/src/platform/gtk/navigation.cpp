#include "navigation.h"

#include "glib_ptr.h"

namespace fenmor::gtk {

namespace {

struct NavigationPolicy {
    std::function<bool(const std::string&)> allow;
    std::function<void(const std::string&)> popup;
};

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer policy_ptr) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    const auto& policy = *static_cast<const NavigationPolicy*>(policy_ptr);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        if (policy.popup) policy.popup(url);
    } else if (!policy.allow || policy.allow(url)) {
        return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// window.open asks for a view directly, without a new-window decision first: the address gets
// the same treatment as a link to a new window, and no view is made.
GtkWidget* on_create_view(WebKitWebView*, WebKitNavigationAction* action, gpointer policy_ptr) {
    const auto& policy = *static_cast<const NavigationPolicy*>(policy_ptr);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (policy.popup) policy.popup(uri ? uri : "");
    return nullptr;
}

}  // namespace

void connect_navigation(WebKitWebView* view, std::function<bool(const std::string& url)> allow,
                        std::function<void(const std::string& url)> popup) {
    // Owned by the view, so it lives as long as the signal can fire.
    auto* policy = new NavigationPolicy{std::move(allow), std::move(popup)};
    g_object_set_data_full(G_OBJECT(view), "fenmor-navigation-policy", policy, delete_as<NavigationPolicy>);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), policy);
    g_signal_connect(view, "create", G_CALLBACK(on_create_view), policy);
}

}  // namespace fenmor::gtk
