#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace fenmor::gtk {

// Makes this program the current user's handler of `scheme`: a hidden desktop
// entry <identifier>.desktop in the user's applications folder that opens
// addresses of every scheme in `schemes`, set as the default for
// x-scheme-handler/<scheme>. `program` stands in when /proc/self/exe cannot
// be read.
Result<void> register_scheme(std::string_view scheme, const std::vector<std::string>& schemes,
                             const std::string& program);

}  // namespace fenmor::gtk
