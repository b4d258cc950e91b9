/*
 * Builds the channel between a page's script and the shell. add_bridge stores a fresh random key
 * on a content manager, injects the bridge script with that key into top frames, and registers the
 * fenmor handler. connect_bridge stores the view's origin and handler on the view and listens for
 * its messages. on_script_message checks each message's origin and key, then passes its JSON to
 * the handler along with a reply callback. PendingReply keeps the WebKit reply and the JS context,
 * so the answer can come later but only once. A view whose content manager never went through
 * add_bridge has every message refused.
 */
#include "bridge.h"

#include <sys/random.h>

#include <cstdio>
#include <memory>

#include "bridge_script.h"
#include "glib_ptr.h"
#include "links.h"

namespace fenmor::gtk {

namespace {

constexpr const char* origin_key = "fenmor-bridge-origin";
constexpr const char* handler_key = "fenmor-bridge-handler";
constexpr const char* secret_key = "fenmor-bridge-key";

// 32 random bytes as hex, or "" when the system gives none.
std::string random_key() {
    unsigned char bytes[32];
    size_t filled = 0;
    // getrandom may fill fewer bytes than asked, so the loop continues until all 32 are set. An
    // error or a zero return gives "", and add_bridge then fails rather than run with a partial
    // key.
    while (filled < sizeof bytes) {
        ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n <= 0) return "";
        filled += static_cast<size_t>(n);
    }
    std::string hex;
    char pair[3];
    // Two hex digits per byte: 32 bytes give a 64-character key.
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// The `key` of a message, or "" when it has none.
std::string key_of(JSCValue* value) {
    if (!jsc_value_is_object(value)) return "";
    GObjectPtr<JSCValue> key(jsc_value_object_get_property(value, "key"));
    if (!key || !jsc_value_is_string(key.get())) return "";
    GCharPtr text(jsc_value_to_string(key.get()));
    return text ? std::string(text.get()) : "";
}

// Compares in a time that does not depend on where the texts differ.
bool same_key(const std::string& given, const char* expected) {
    std::string want(expected);
    // An empty expected key never matches. Lengths are compared before any bytes, so only a length
    // mismatch ends early.
    if (want.empty() || given.size() != want.size()) return false;
    unsigned char diff = 0;
    // ORs the XOR of every byte pair, so the loop always runs the full length and the result is
    // zero only when all bytes agree.
    for (size_t i = 0; i < want.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ want[i]);
    return diff == 0;
}

// The page's promise for one message; answered at most once.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* js)
        : reply_(webkit_script_message_reply_ref(reply)), js_(add_ref(js)) {}

    void answer(const CommandResult& result) {
        // After the first answer reply_ is reset, so later calls do nothing.
        if (!reply_) return;
        Json body = result.ok() ? Json{{"ok", true}, {"value", result.value()}}
                                : Json{{"ok", false}, {"error", result.error()}};
        // The replace handler turns invalid UTF-8 in the result into replacement characters
        // instead of throwing.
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

gboolean on_script_message(WebKitUserContentManager* content, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer view_ptr) {
    auto* view = WEBKIT_WEB_VIEW(view_ptr);
    // Shared, so every copy of the Reply points at the same PendingReply. It lives until the last
    // copy is dropped, which lets the handler answer after this callback returns.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    Reply respond = [pending](CommandResult result) { pending->answer(result); };
    const auto* on_message = static_cast<const BridgeMessage*>(g_object_get_data(G_OBJECT(view), handler_key));
    GCharPtr json(jsc_value_to_json(value, 0));
    if (on_message == nullptr || json == nullptr) {
        respond(make_error("malformed bridge message"));
        return TRUE;
    }
    // Only the app's own document may call the shell, and in it only the bridge script of its top
    // frame, which alone holds the key: frames inside the page (of any origin, sandboxed or not)
    // reach the same channel but not the key.
    const auto* origin = static_cast<const char*>(g_object_get_data(G_OBJECT(view), origin_key));
    const auto* expected = static_cast<const char*>(g_object_get_data(G_OBJECT(content), secret_key));
    const char* uri = webkit_web_view_get_uri(view);
    // The origin check applies only when the view was given a non-empty origin. The key check
    // always applies, and a missing stored key fails it.
    if ((origin != nullptr && *origin != '\0' && (uri == nullptr || !same_origin(uri, origin))) || expected == nullptr ||
        !same_key(key_of(value), expected)) {
        respond(make_error("this page has no access to the shell"));
        return TRUE;
    }
    (*on_message)(view, json.get(), respond);
    // TRUE tells WebKit that this callback takes charge of the reply, on the error paths too.
    return TRUE;
}

}  // namespace

bool add_bridge(WebKitUserContentManager* content, const std::string& origin) {
    std::string key = random_key();
    if (key.empty()) return false;
    g_object_set_data_full(G_OBJECT(content), secret_key, g_strdup(key.c_str()), g_free);
    // Wraps the script as a call with the key as its one string argument: (script)("key");
    std::string source = std::string("(") + bridge_script + ")(\"" + key + "\");";
    std::string pattern = origin + "/*";
    const gchar* allowed[] = {pattern.c_str(), nullptr};
    GPtr<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        origin.empty() ? nullptr : allowed, nullptr));
    webkit_user_content_manager_add_script(content, script.get());
    // A null world name registers the handler in the default script world, where the injected
    // script runs.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "fenmor", nullptr);
    return true;
}

void connect_bridge(WebKitWebView* view, const std::string& origin, BridgeMessage* on_message) {
    g_object_set_data_full(G_OBJECT(view), origin_key, g_strdup(origin.c_str()), g_free);
    // Plain set_data without a destroy notify: the view does not own the handler, so the caller
    // keeps it alive.
    g_object_set_data(G_OBJECT(view), handler_key, on_message);
    // The ::fenmor detail limits this connection to messages sent to the fenmor handler.
    g_signal_connect(webkit_web_view_get_user_content_manager(view), "script-message-with-reply-received::fenmor",
                     G_CALLBACK(on_script_message), view);
}

}  // namespace fenmor::gtk
