#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace fenmor {

// The scheme of an absolute URL ("fenmor" for "fenmor://plaid/complete"),
// lower-cased; nothing when the text does not start with a valid scheme.
std::optional<std::string> url_scheme(std::string_view url);

// A start hands over a deep link only when it has exactly one argument
// besides the program path and that argument is a URL of a registered scheme.
std::optional<std::string> deep_link_from_args(const std::vector<std::string>& args,
                                               std::span<const std::string_view> schemes);

// The URL opener takes only web, mail and telephone addresses.
bool opener_allows(std::string_view url);

// `program` as one quoted argument of a desktop entry's Exec line: quotes,
// backquotes, dollars and backslashes escaped, % doubled. A path with a
// control character (a newline would end the line) cannot be written.
Result<std::string> desktop_entry_quote(std::string_view program);

// True when `url` is on `origin` ("scheme://host[:port]", no trailing slash).
bool same_origin(std::string_view url, std::string_view origin);

// True when `url` is an object address the app's own page made: "blob:"
// followed by exactly `origin` and a path ("blob:fenmor-app://localhost/<id>").
bool is_app_object_url(std::string_view url, std::string_view origin);

// What the main window does with a navigation or a pop-up: the app's own
// origin and its object addresses load (a pop-up never does); addresses the
// URL opener takes go to the system's handler; anything else is refused.
enum class MainNavigation { load, open_externally, refuse };
MainNavigation main_navigation(std::string_view url, std::string_view app_origin, bool popup);

}  // namespace fenmor
