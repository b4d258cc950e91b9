/*
 * Classifies text as URLs: reads and checks a scheme, picks a deep link out of a start's
 * arguments, decides where the main window sends a navigation, and quotes a program path for a
 * desktop entry. main_navigation tries same_origin and is_app_object_url first, then
 * opener_allows.
 */
#include "links.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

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

namespace {

// Well-formed UTF-8 without control characters: anything else is not an
// address.
bool printable_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        if ((c & 0xe0) == 0xc0) {
            length = 2;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3f);
        }
        constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, surrogates and values past U+10FFFF. For example, the bytes C0
        // 80 decode to 0, which is below the two-byte minimum of 0x80, so they fail.
        if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        if (code >= 0x80 && code < 0xa0) return false;  // C1 controls
        i += length;
    }
    return true;
}

}  // namespace

std::optional<std::string> deep_link_from_args(const std::vector<std::string>& args,
                                               std::span<const std::string_view> schemes) {
    if (args.size() != 2) return std::nullopt;
    const std::string& candidate = args[1];
    if (!printable_utf8(candidate)) return std::nullopt;
    auto scheme = url_scheme(candidate);
    if (!scheme) return std::nullopt;
    // The scheme is lower-cased before this lookup, so only lower-case entries in `schemes` can
    // match.
    if (std::find(schemes.begin(), schemes.end(), *scheme) == schemes.end()) return std::nullopt;
    return candidate;
}

bool opener_allows(std::string_view url) {
    constexpr std::string_view allowed[] = {"http://", "https://", "mailto:", "tel:"};
    return std::any_of(std::begin(allowed), std::end(allowed),
                       [&](std::string_view prefix) { return url.substr(0, prefix.size()) == prefix; });
}

Result<std::string> desktop_entry_quote(std::string_view program) {
    std::string out = "\"";
    for (char c : program) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return make_error("the program's path has a control character and cannot be registered");
        }
        // The Exec rules escape these with a backslash, and the string value
        // escapes that backslash once more.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
        // A '%' is written twice, so "50%" becomes "50%%".
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

bool same_origin(std::string_view url, std::string_view origin) {
    if (url.substr(0, origin.size()) != origin) return false;
    if (url.size() == origin.size()) return true;
    char next = url[origin.size()];
    return next == '/' || next == '?' || next == '#';
}

bool is_app_object_url(std::string_view url, std::string_view origin) {
    constexpr std::string_view scheme = "blob:";
    if (url.substr(0, scheme.size()) != scheme) return false;
    url.remove_prefix(scheme.size());
    // At least a '/' must follow the origin, so "blob:" plus the bare origin is not an object
    // address.
    return url.size() > origin.size() && url.substr(0, origin.size()) == origin && url[origin.size()] == '/';
}

MainNavigation main_navigation(std::string_view url, std::string_view app_origin, bool popup) {
    // A pop-up skips the load test, so even an app address in a pop-up is refused unless the
    // opener takes it.
    if (!popup && (same_origin(url, app_origin) || is_app_object_url(url, app_origin))) return MainNavigation::load;
    if (opener_allows(url)) return MainNavigation::open_externally;
    return MainNavigation::refuse;
}

}  // namespace fenmor
