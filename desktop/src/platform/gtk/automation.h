#pragma once

// Test builds only (FENMOR_AUTOMATION, started with --automation): WebKit's
// WebDriver drives the shell's own web views. This file is not part of the
// release build.
#include <webkit2/webkit2.h>

#include "platform.h"

namespace fenmor::gtk {

// Lets a WebDriver session start on `context`. The session's first web view
// is the main window's; each further one is a new plain window without the
// bridge. `platform` must outlive the context.
void allow_automation(WebKitWebContext* context, Platform& platform);

// When FENMOR_TEST_API_ORIGIN is set, gives the page that origin as
// window.__FENMOR_API_ORIGIN__: end-to-end tests run the finance service on a
// port of their choosing.
void add_test_api_origin(WebKitUserContentManager* content);

}  // namespace fenmor::gtk
