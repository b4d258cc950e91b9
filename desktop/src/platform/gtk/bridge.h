#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "commands.h"

namespace fenmor::gtk {

// A message from the bridge in `view`'s page, and how to answer it.
using BridgeMessage = std::function<void(WebKitWebView* view, const std::string& message, const Reply& reply)>;

// Injects the bridge's script into the top frame of documents of `origin`
// (every document when empty) with a new random key, and registers the
// `fenmor` message handler. False when the system gives no random bytes.
[[nodiscard]] bool add_bridge(WebKitUserContentManager* content, const std::string& origin);

// Passes the `fenmor` messages of `view` to `on_message`, which must outlive
// the view. A message without the key of `view`'s bridge script (sent by a
// frame inside the page) or from a document of another origin than `origin`
// (when not empty) is answered with an error and goes nowhere.
void connect_bridge(WebKitWebView* view, const std::string& origin, BridgeMessage* on_message);

}  // namespace fenmor::gtk
