#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace fenmor::gtk {

// Handles every download of `context`'s views: one the view's policy admits
// is saved into the user's Downloads folder under the suggested name, made
// safe and unique (never over a file that exists), readable by its user only;
// any other is cancelled.
void connect_downloads(WebKitWebContext* context);

// Which addresses `view` may save as downloads (none: nothing is saved). A
// top-frame page at such an address is saved rather than shown.
void set_download_policy(WebKitWebView* view, std::function<bool(const std::string& url)> allow);

}  // namespace fenmor::gtk
