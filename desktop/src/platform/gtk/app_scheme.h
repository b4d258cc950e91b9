#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace fenmor::gtk {

// Bytes and content type for a path of the app's scheme.
using ServeAsset = std::function<std::pair<std::string, std::string>(std::string_view path)>;

// Registers the app's private scheme (config::app_scheme) on `context`, secure
// and CORS-enabled, every request answered with status 200 from `serve`.
void register_app_scheme(WebKitWebContext* context, ServeAsset serve);

}  // namespace fenmor::gtk
