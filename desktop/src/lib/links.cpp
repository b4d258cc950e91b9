#include "links.h"

#include <algorithm>
#include <cctype>

namespace fenmor {

std::optional<std::string> url_scheme(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme.push_back(static_cast<char>(std::tolower(u)));
    }
    return scheme;
}

std::optional<std::string> deep_link_from_args(const std::vector<std::string>& args,
                                               std::span<const std::string_view> schemes) {
    if (args.size() != 2) return std::nullopt;
    const std::string& candidate = args[1];
    if (candidate.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) return std::nullopt;
    auto scheme = url_scheme(candidate);
    if (!scheme) return std::nullopt;
    if (std::find(schemes.begin(), schemes.end(), *scheme) == schemes.end()) return std::nullopt;
    return candidate;
}

bool opener_allows(std::string_view url) {
    constexpr std::string_view allowed[] = {"http://", "https://", "mailto:", "tel:"};
    return std::any_of(std::begin(allowed), std::end(allowed),
                       [&](std::string_view prefix) { return url.substr(0, prefix.size()) == prefix; });
}

}  // namespace fenmor
