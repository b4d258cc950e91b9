/*
 * Validates absolute URLs after the manner of a browser's address parser and extracts their path.
 * Both public functions find the scheme in the same way. The six special schemes always have an
 * authority, with optional slashes and with backslash counted as a slash; any other scheme has one
 * only after "//". parse_absolute_url checks that authority's host and port and returns the
 * cleaned text. url_path checks nothing and returns what lies between the authority and the first
 * "?" or "#".
 */
#include "url.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace fenmor {

namespace {

constexpr std::array<std::string_view, 6> special_schemes{"http", "https", "ws", "wss", "ftp", "file"};

bool is_special(std::string_view scheme) {
    return std::find(special_schemes.begin(), special_schemes.end(), scheme) != special_schemes.end();
}

bool is_alpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Length of the scheme at the start of `text` (without the colon), or 0.
std::size_t scheme_length(std::string_view text) {
    // A scheme starts with a letter and ends at the first colon; "1http:" gives 0, as does any
    // character other than a letter, digit, "+", "-" or "." before the colon.
    if (text.empty() || !is_alpha(text[0])) return 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == ':') return i;
        if (!is_alpha(c) && std::isdigit(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.') {
            return 0;
        }
    }
    // Text with no colon has no scheme.
    return 0;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool is_slash(char c, bool special) {
    // Backslash counts as a slash only for special schemes, so "https:\\host\a" has host "host".
    return c == '/' || (special && c == '\\');
}

// Where the authority that starts at `from` ends.
std::size_t authority_end(std::string_view text, std::size_t from, bool special) {
    for (std::size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        if (is_slash(c, special) || c == '?' || c == '#') return i;
    }
    return text.size();
}

Result<void> check_host_and_port(std::string_view authority, bool special, bool file) {
    // Credentials end at the last "@".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    // A bracketed host may hold only hex digits, colons and dots, and only ":port" may follow the
    // bracket.
    if (!host.empty() && host.front() == '[') {
        auto close = host.find(']');
        if (close == std::string_view::npos) return make_error("invalid IPv6 address");
        for (char c : host.substr(1, close - 1)) {
            if (std::isxdigit(static_cast<unsigned char>(c)) == 0 && c != ':' && c != '.') {
                return make_error("invalid IPv6 address");
            }
        }
        std::string_view rest = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return make_error("invalid IPv6 address");
            port = rest.substr(1);
        }
    } else if (auto colon = host.find(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty() && special && !file) return make_error("empty host");
    constexpr std::string_view forbidden = " #%/:<>?@[\\]^|";
    bool bracketed = !host.empty() && host.front() == '[';
    // A bracketed host was already checked above, so the loop runs over an empty view.
    for (char c : bracketed ? std::string_view() : host) {
        if (forbidden.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return make_error("invalid domain character");
        }
    }
    if (!port.empty()) {
        if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
            return make_error("invalid port number");
        }
        // Leading zeros are dropped before the range check: "00080" becomes "80", and "000" gives
        // empty digits, which pass. The length test rejects six or more digits before stoul runs,
        // and "65536" fails the range.
        std::string_view digits = port.substr(std::min(port.find_first_not_of('0'), port.size()));
        if (digits.size() > 5 || (!digits.empty() && std::stoul(std::string(digits)) > 65535)) {
            return make_error("invalid port number");
        }
    }
    return {};
}

}  // namespace

Result<std::string> parse_absolute_url(std::string_view text) {
    auto control_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && control_or_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && control_or_space(text.back())) text.remove_suffix(1);
    std::string url;
    url.reserve(text.size());
    for (char c : text) {
        if (c != '\t' && c != '\n' && c != '\r') url += c;
    }

    std::size_t scheme_len = scheme_length(url);
    // Without a scheme the text would be relative, and there is no base to resolve it against.
    if (scheme_len == 0) return make_error("relative URL without a base");
    std::string scheme = lower(std::string_view(url).substr(0, scheme_len));
    bool special = is_special(scheme);
    std::size_t rest = scheme_len + 1;

    if (special) {
        // Special schemes always have an authority, with or without the slashes.
        std::size_t start = rest;
        while (start < url.size() && is_slash(url[start], true)) ++start;
        std::size_t end = authority_end(url, start, true);
        if (auto r = check_host_and_port(std::string_view(url).substr(start, end - start), true, scheme == "file"); !r) {
            return make_error(r.error());
        }
    } else if (url.compare(rest, 2, "//") == 0) {
        std::size_t start = rest + 2;
        std::size_t end = authority_end(url, start, false);
        if (auto r = check_host_and_port(std::string_view(url).substr(start, end - start), false, false); !r) {
            return make_error(r.error());
        }
    }
    // The returned text keeps its original case; nothing after the authority is checked.
    return url;
}

std::string url_path(std::string_view url) {
    std::size_t scheme_len = scheme_length(url);
    if (scheme_len == 0) return {};
    bool special = is_special(lower(url.substr(0, scheme_len)));
    std::size_t at = scheme_len + 1;
    if (special) {
        while (at < url.size() && is_slash(url[at], true)) ++at;
        at = authority_end(url, at, true);
    } else if (url.compare(at, 2, "//") == 0) {
        at = authority_end(url, at + 2, false);
    }
    std::size_t end = url.find_first_of("?#", at);
    std::string path(url.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (special) {
        std::replace(path.begin(), path.end(), '\\', '/');
        if (path.empty()) path.push_back('/');
    }
    return path;
}

}  // namespace fenmor
