#pragma once

#include <cstddef>
#include <string>

#include "updater.h"

namespace fenmor::gtk {

// Sets libcurl up; once, before any thread fetches.
void init_http();

// One GET with libcurl into memory. `protocols` lists the schemes allowed,
// for the address and for every redirect ("https"). A body longer than
// `max_bytes` ends the transfer with an error.
Result<HttpAnswer> http_get(const std::string& url, std::size_t max_bytes, const std::string& user_agent,
                            const char* protocols);

}  // namespace fenmor::gtk
