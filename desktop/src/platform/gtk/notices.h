#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>

namespace fenmor::gtk {

// Pages of `origin` may show desktop notices from the start, without asking.
// The grant holds for the whole context, so it is made once, for the one
// origin the main window shows.
void grant_notices(WebKitWebContext* context, const std::string& origin);

// Desktop notices of `view`'s pages. Every permission request that reaches the
// view is refused: the one origin allowed already holds the permission, so a
// request comes only from another origin (a frame inside the page, or another
// window's site). With `shows` the view's notices become the application's own
// desktop notifications (a click brings the window forward and tells the page);
// without it they are dropped.
void connect_notices(WebKitWebView* view, GApplication* app, bool shows);

}  // namespace fenmor::gtk
