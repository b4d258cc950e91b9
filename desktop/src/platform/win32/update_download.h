#pragma once

#include <cstddef>
#include <string>

#include "updater.h"

namespace fenmor::win32 {

// One GET with WinHTTP into memory, following redirects (never from HTTPS to
// HTTP). A body longer than `max_bytes` ends the transfer with an error.
Result<HttpAnswer> http_get(const std::string& url, std::size_t max_bytes, const std::string& user_agent);

}  // namespace fenmor::win32
