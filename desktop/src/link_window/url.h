#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace fenmor {

// Checks that `text` is an absolute URL the way a browser's address parser
// would take it. On success the text to load (surrounding spaces and control
// characters and any tab or newline removed); otherwise the parser's
// description of the fault, such as "relative URL without a base".
Result<std::string> parse_absolute_url(std::string_view text);

// The path of an absolute URL: what follows the scheme and, when there is
// one, the authority, up to the query or fragment. "/" for a special scheme
// with nothing there; empty for an opaque URL without one.
std::string url_path(std::string_view url);

}  // namespace fenmor
