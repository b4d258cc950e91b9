/*
 * Parses semantic version strings strictly and ranks two parsed versions by precedence.
 * parse_semver takes the text apart from the right: build metadata after the first '+', then a
 * pre-release after the first '-' of what is left, then exactly three dot-separated core numbers.
 * The private helpers check each piece: digits only, the identifier character set, numbers without
 * leading zeros, and splitting on dots. compare_semver works on the parsed form. It compares the
 * core numbers, then the pre-release identifiers pair by pair, and ignores build metadata.
 */
#include "semver.h"

#include <charconv>

namespace fenmor {

namespace {

// True only for a non-empty run of ASCII digits, so an empty identifier never counts as numeric.
bool is_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool is_identifier(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Rejects leading zeros ("01", but not "0") and, through from_chars, any value that overflows
// unsigned long long, such as a twenty-digit "99999999999999999999".
std::optional<unsigned long long> number(std::string_view s) {
    if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    unsigned long long value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Keeps empty pieces: "1..2" gives "1", "", "2" and "" gives one empty piece, so the callers'
// checks reject empty parts. The views point into s, which must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    SemVer v;
    // Build metadata is cut off first, so a '-' inside it, as in "1.0.0+build-7", is not read as a
    // pre-release.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        std::string_view build = text.substr(plus + 1);
        for (auto id : split(build, '.')) {
            if (!is_identifier(id)) return std::nullopt;
        }
        v.build = std::string(build);
        text = text.substr(0, plus);
    }
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto id : split(text.substr(dash + 1), '.')) {
            // Numeric identifiers carry no leading zeros.
            if (!is_identifier(id) || (is_digits(id) && !number(id))) return std::nullopt;
            v.pre_release.emplace_back(id);
        }
        text = text.substr(0, dash);
    }
    auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    auto major = number(core[0]);
    auto minor = number(core[1]);
    auto patch = number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

// Returns -1, 0 or 1. For example, 1.2.3-alpha against 1.2.3 gets past the three equal numbers and
// then returns -1 at the pre-release check.
int compare_semver(const SemVer& a, const SemVer& b) {
    auto three_way = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (int c = three_way(a.major, b.major)) return c;
    if (int c = three_way(a.minor, b.minor)) return c;
    if (int c = three_way(a.patch, b.patch)) return c;
    // A version without a pre-release ranks above one with it.
    if (a.pre_release.empty() || b.pre_release.empty()) {
        // The bools compare with true above false, so a side with no pre-release wins:
        // three_way(true, false) gives 1.
        return three_way(a.pre_release.empty(), b.pre_release.empty());
    }
    for (std::size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i) {
        const std::string& x = a.pre_release[i];
        const std::string& y = b.pre_release[i];
        bool xn = is_digits(x);
        bool yn = is_digits(y);
        int c = 0;
        // Parsing leaves numeric identifiers without leading zeros, so the longer one is greater:
        // "10" against "9" has lengths 2 and 1 and gives 1.
        if (xn && yn) {
            // Equal-length digit runs without leading zeros compare as text.
            c = x.size() != y.size() ? three_way(x.size(), y.size()) : three_way(x.compare(y), 0);
        } else if (xn != yn) {
            c = xn ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
        } else {
            c = three_way(x.compare(y), 0);
        }
        if (c) return c;
    }
    // All shared identifiers are equal, so the longer list ranks higher: "alpha" < "alpha.1".
    return three_way(a.pre_release.size(), b.pre_release.size());
}

}  // namespace fenmor
