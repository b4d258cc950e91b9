#include "bridge.h"

#include <memory>

#include "bridge_script.h"
#include "glib_ptr.h"
#include "links.h"

namespace fenmor::gtk {

namespace {

constexpr const char* origin_key = "fenmor-bridge-origin";
constexpr const char* handler_key = "fenmor-bridge-handler";

// The page's promise for one message; answered at most once.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* js)
        : reply_(webkit_script_message_reply_ref(reply)), js_(add_ref(js)) {}

    void answer(const CommandResult& result) {
        if (!reply_) return;
        Json body = result.ok() ? Json{{"ok", true}, {"value", result.value()}}
                                : Json{{"ok", false}, {"error", result.error()}};
        std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
        GObjectPtr<JSCValue> out(jsc_value_new_from_json(js_.get(), text.c_str()));
        webkit_script_message_reply_return_value(reply_.get(), out.get());
        js_.reset();
        reply_.reset();
    }

private:
    GPtr<WebKitScriptMessageReply, webkit_script_message_reply_unref> reply_;
    GObjectPtr<JSCContext> js_;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer view_ptr) {
    auto* view = WEBKIT_WEB_VIEW(view_ptr);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    Reply respond = [pending](CommandResult result) { pending->answer(result); };
    const auto* on_message = static_cast<const BridgeMessage*>(g_object_get_data(G_OBJECT(view), handler_key));
    GCharPtr json(jsc_value_to_json(value, 0));
    if (on_message == nullptr || json == nullptr) {
        respond(make_error("malformed bridge message"));
        return TRUE;
    }
    // Only the app's own document may call the shell.
    const auto* origin = static_cast<const char*>(g_object_get_data(G_OBJECT(view), origin_key));
    const char* uri = webkit_web_view_get_uri(view);
    if (origin != nullptr && *origin != '\0' && (uri == nullptr || !same_origin(uri, origin))) {
        respond(make_error("this page has no access to the shell"));
        return TRUE;
    }
    (*on_message)(view, json.get(), respond);
    return TRUE;
}

}  // namespace

void add_bridge(WebKitUserContentManager* content, const std::string& origin) {
    std::string pattern = origin + "/*";
    const gchar* allowed[] = {pattern.c_str(), nullptr};
    GPtr<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new(
        bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        origin.empty() ? nullptr : allowed, nullptr));
    webkit_user_content_manager_add_script(content, script.get());
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "fenmor", nullptr);
}

void connect_bridge(WebKitWebView* view, const std::string& origin, BridgeMessage* on_message) {
    g_object_set_data_full(G_OBJECT(view), origin_key, g_strdup(origin.c_str()), g_free);
    g_object_set_data(G_OBJECT(view), handler_key, on_message);
    g_signal_connect(webkit_web_view_get_user_content_manager(view), "script-message-with-reply-received::fenmor",
                     G_CALLBACK(on_script_message), view);
}

}  // namespace fenmor::gtk
