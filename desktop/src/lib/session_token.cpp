/*
 * Registers three synchronous commands that read, write and clear one credential, addressed by the
 * service and account names from config. Each command turns a store failure into an Error whose
 * text reaches the page. On success, reading answers with the token or null, and writing and
 * clearing answer with null. The lambdas hold the store by reference, so it must outlive the
 * table.
 */
#include "session_token.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sodium.h>
#endif

#include <string>

namespace fenmor {

namespace {

// A wipe the compiler may not drop as a dead store.
void wipe(std::string& s) {
#ifdef _WIN32
    SecureZeroMemory(s.data(), s.size());
#else
    sodium_memzero(s.data(), s.size());
#endif
}

}  // namespace

void add_session_token_commands(CommandTable& table, CredentialStore& store) {
    using config::credential_account;
    using config::credential_service;

    table.add_sync("read_session_token", [&store](const CallContext&, const Json&) -> CommandResult {
        auto found = store.read(credential_service, credential_account);
        if (!found) return make_error(found.error());
        // When several entries match, the command refuses instead of picking one, and the count
        // goes into the message.
        if (found->count > 1) {
            return make_error("more than one credential matches (" + std::to_string(found->count) + " found)");
        }
        // No matching entry, or one with no secret, answers null rather than an error.
        if (found->count == 0 || !found->secret) return Json(nullptr);
        Json out = std::move(*found->secret);
        return out;
    });

    table.add_sync("write_session_token", [&store](const CallContext&, const Json& args) -> CommandResult {
        auto token = string_arg(args, "token", "write_session_token");
        if (!token) return make_error(token.error());
        // The token is the required string argument "token"; a missing or non-string value has
        // already returned its error above.
        auto written = store.write(credential_service, credential_account, *token);
        // The store has its own copy now; ours does not outlive the call.
        wipe(*token);
        // The wipe comes before this check, so the local copy is cleared on both the failure and
        // the success path.
        if (!written) return make_error(written.error());
        return Json(nullptr);
    });

    table.add_sync("clear_session_token", [&store](const CallContext&, const Json&) -> CommandResult {
        auto removed = store.remove(credential_service, credential_account);
        if (!removed) return make_error(removed.error());
        return Json(nullptr);
    });
}

}  // namespace fenmor
