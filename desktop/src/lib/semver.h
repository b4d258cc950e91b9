#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenmor {

// A semantic version: MAJOR.MINOR.PATCH, an optional pre-release after "-"
// and optional build metadata after "+".
struct SemVer {
    unsigned long long major = 0;
    unsigned long long minor = 0;
    unsigned long long patch = 0;
    std::vector<std::string> pre_release;
    std::string build;
};

// Strict parse: no leading zeros in numbers, no empty identifiers, only
// [0-9A-Za-z-] in identifiers. Nothing for anything else.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: negative, zero or positive. A pre-release sorts before its
// release; build metadata does not count.
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace fenmor
