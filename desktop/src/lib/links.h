#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace fenmor
