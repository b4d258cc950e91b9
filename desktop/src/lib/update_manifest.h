#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "result.h"
#include "semver.h"

namespace fenmor {

// What the update manifest offers this platform.
struct UpdateRelease {
    std::string version;
    SemVer semver;
    std::string url;
    std::string signature;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
};

// Reads the manifest: the entry under `platforms` for `platform` when the
// manifest has that object, else the top-level `url` and `signature`.
Result<UpdateRelease> parse_manifest(std::string_view json, std::string_view platform);

}  // namespace fenmor
