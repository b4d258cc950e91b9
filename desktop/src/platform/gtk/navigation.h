#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace fenmor::gtk {

// Asks `allow` before each top-level navigation of `view` (none: every one is
// allowed) and hands the address of each new-window request to `popup` (none:
// refused quietly). No page opens a window of its own.
void connect_navigation(WebKitWebView* view, std::function<bool(const std::string& url)> allow,
                        std::function<void(const std::string& url)> popup);

}  // namespace fenmor::gtk
