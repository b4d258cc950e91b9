/*
 * Stores credentials in the desktop Secret Service through libsecret, as items of one schema keyed
 * by the attributes "service" and "account". read counts every matching item before looking one up
 * and reports more than one match without reading a secret; write stores a secret in the default
 * collection and wipes its own copy; remove clears the matching items. connect_secret_service
 * opens the service asynchronously so later synchronous calls can use the session it leaves open.
 */
#include "secret_store.h"

#include <libsecret/secret.h>

#include <algorithm>

#include "glib_ptr.h"

namespace fenmor::gtk {

namespace {

void free_object_list(GList* list) {
    g_list_free_full(list, g_object_unref);
}

using ObjectList = GPtr<GList, free_object_list>;
using SecretText = GPtr<gchar, secret_password_free>;

// Items are matched by their attributes alone, whatever schema name they were stored with; the
// static schema is built once.
const SecretSchema* credential_schema() {
    static const SecretSchema schema = {
        "io.fenmor.desktop.Credential",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

}  // namespace

Result<CredentialMatch> SecretServiceStore::read(std::string_view service, std::string_view account) {
    // Copied because libsecret takes NUL-terminated strings and a string_view need not end in one.
    std::string s(service), a(account);
    // A lookup alone answers one of several matches silently: count them first.
    GErrorPtr search_error;
    ObjectList matches(secret_password_search_sync(credential_schema(), SECRET_SEARCH_ALL, nullptr, search_error.out(),
                                                   "service", s.c_str(), "account", a.c_str(), nullptr));
    if (search_error) return make_error(search_error.message());
    const std::size_t count = g_list_length(matches.get());
    // Only the count is needed, so the found items are freed at once.
    matches.reset();
    // With several matches no secret is read, and the caller decides which to trust from the
    // count.
    if (count > 1) return CredentialMatch{count, std::nullopt};
    GErrorPtr error;
    SecretText secret(secret_password_lookup_sync(credential_schema(), nullptr, error.out(), "service", s.c_str(),
                                                  "account", a.c_str(), nullptr));
    if (error) return make_error(error.message());
    // No item and no error: an empty match.
    if (secret == nullptr) return CredentialMatch{};
    // Stops a secret that is not valid UTF-8 from reaching the caller as text.
    if (!g_utf8_validate(secret.get(), -1, nullptr)) return make_error("the stored secret is not valid UTF-8");
    return CredentialMatch{1, std::string(secret.get())};
}

Result<void> SecretServiceStore::write(std::string_view service, std::string_view account, std::string_view secret) {
    // The store takes a C string, so an embedded NUL would silently cut the secret short.
    if (secret.find('\0') != std::string_view::npos) return make_error("the secret contains a NUL character");
    std::string s(service), a(account), value(secret);
    GErrorPtr error;
    secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, "Fenmor session", value.c_str(), nullptr,
                               error.out(), "service", s.c_str(), "account", a.c_str(), nullptr);
    // Overwrites the local copy before it is freed, so the secret does not linger in released
    // memory.
    std::fill(value.begin(), value.end(), '\0');
    if (error) return make_error(error.message());
    return {};
}

Result<void> SecretServiceStore::remove(std::string_view service, std::string_view account) {
    std::string s(service), a(account);
    GErrorPtr error;
    // Only an error set by libsecret makes this fail.
    secret_password_clear_sync(credential_schema(), nullptr, error.out(), "service", s.c_str(), "account", a.c_str(),
                               nullptr);
    if (error) return make_error(error.message());
    return {};
}

void connect_secret_service() {
    // Runs asynchronously; the callback only finishes the call and lets its reference go.
    secret_service_get(
        SECRET_SERVICE_OPEN_SESSION, nullptr,
        [](GObject*, GAsyncResult* result, gpointer) {
            GErrorPtr error;
            // libsecret keeps the opened service for later calls; this reference is not needed.
            GObjectPtr<SecretService> service(secret_service_get_finish(result, error.out()));
        },
        nullptr);
}

}  // namespace fenmor::gtk
