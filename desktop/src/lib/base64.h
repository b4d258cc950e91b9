#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fenmor {

// Standard Base64 with padding. Nothing for any other character, a wrong
// length or misplaced padding.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace fenmor
