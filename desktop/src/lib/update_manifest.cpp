/*
 * Turns the update endpoint's JSON manifest into an UpdateRelease. Version, notes and publication
 * date come from the top level. The url and signature come from this platform's entry under
 * `platforms` when that key holds a non-null value, otherwise from the top level. Parsing stops at
 * the first problem, which comes back as an error text naming the object and the key.
 */
#include "update_manifest.h"

#include <nlohmann/json.hpp>

namespace fenmor {

namespace {

using Json = nlohmann::json;

// A required text field of `object`; `where` names the object in errors.
Result<std::string> text_field(const Json& object, const char* key, const std::string& where) {
    // A missing key and an explicit null are both reported as "has no".
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return make_error(where + " has no `" + key + "`");
    if (!it->is_string()) return make_error(where + "'s `" + key + "` is not a text");
    return it->get<std::string>();
}

// Absent or null gives an empty optional rather than an error; only a present, non-text value
// fails.
Result<std::optional<std::string>> optional_text(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<std::string>();
    if (!it->is_string()) return make_error(std::string("the update manifest's `") + key + "` is not a text");
    return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

Result<UpdateRelease> parse_manifest(std::string_view json, std::string_view platform) {
    // Parsing with exceptions off: malformed text yields a discarded value instead of throwing.
    Json manifest = Json::parse(json, nullptr, false);
    if (manifest.is_discarded()) return make_error("the update manifest is not valid JSON");
    if (!manifest.is_object()) return make_error("the update manifest is not a JSON object");

    UpdateRelease release;
    auto version = text_field(manifest, "version", "the update manifest");
    if (!version) return make_error(version.error());
    // The version must parse as a semantic version so check_for_update can compare it; the
    // original text is kept alongside.
    auto semver = parse_semver(*version);
    if (!semver) return make_error("the update manifest's version \"" + *version + "\" is not a semantic version");
    release.version = std::move(*version);
    release.semver = std::move(*semver);
    auto notes = optional_text(manifest, "notes");
    if (!notes) return make_error(notes.error());
    release.notes = std::move(*notes);
    auto pub_date = optional_text(manifest, "pub_date");
    if (!pub_date) return make_error(pub_date.error());
    release.pub_date = std::move(*pub_date);

    const Json* entry = &manifest;
    std::string where = "the update manifest";
    // A null `platforms` counts as no `platforms`, so url and signature are then read from the top
    // level.
    if (auto platforms = manifest.find("platforms"); platforms != manifest.end() && !platforms->is_null()) {
        if (!platforms->is_object()) return make_error("the update manifest's `platforms` is not an object");
        // Once `platforms` is present, a missing key for this platform is an error; there is no
        // fallback to the top-level fields.
        auto it = platforms->find(std::string(platform));
        if (it == platforms->end()) {
            return make_error("the update manifest has no entry for platform " + std::string(platform));
        }
        if (!it->is_object()) return make_error("the update manifest's entry for " + std::string(platform) + " is not an object");
        // `entry` points into `manifest`, which lives until the function returns, so the pointer
        // stays valid for the reads below.
        entry = &*it;
        where = "the update manifest's entry for " + std::string(platform);
    }
    auto url = text_field(*entry, "url", where);
    if (!url) return make_error(url.error());
    auto signature = text_field(*entry, "signature", where);
    if (!signature) return make_error(signature.error());
    release.url = std::move(*url);
    release.signature = std::move(*signature);
    return release;
}

}  // namespace fenmor
