#include "credential_store.h"

#include <windows.h>

#include <wincred.h>

#include "text.h"

namespace fenmor::win32 {

namespace {

// The Credential Manager's limit for a generic credential's secret on every
// supported Windows (mingw's wincred.h still has the 512 of old systems).
constexpr std::size_t max_secret_bytes = 5 * 512;

// Service and account are fixed texts of the program, but a part holding the
// separator or a NUL would make two pairs share one credential.
Result<std::wstring> target_for(std::string_view service, std::string_view account) {
    for (std::string_view part : {service, account}) {
        if (part.empty()) return make_error("the credential's service and account must not be empty");
        if (part.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
            return make_error("the credential's service and account must not contain '/' or NUL");
        }
    }
    return credential_target(service, account);
}

}  // namespace

std::wstring credential_target(std::string_view service, std::string_view account) {
    return to_wide(service) + L"/" + to_wide(account);
}

// A target name is unique in Credential Manager, so a pair matches one credential or none.
Result<CredentialMatch> CredentialManagerStore::read(std::string_view service, std::string_view account) {
    auto target = target_for(service, account);
    if (!target) return make_error(target.error());
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target->c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        DWORD code = GetLastError();
        if (code == ERROR_NOT_FOUND) return CredentialMatch{};
        return make_error(error_text(code));
    }
    std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    if (!is_valid_utf8(secret)) {
        SecureZeroMemory(secret.data(), secret.size());
        return make_error("the stored secret is not valid UTF-8");
    }
    return CredentialMatch{1, std::move(secret)};
}

Result<void> CredentialManagerStore::write(std::string_view service, std::string_view account,
                                           std::string_view secret) {
    auto target = target_for(service, account);
    if (!target) return make_error(target.error());
    if (secret.size() > max_secret_bytes) {
        return make_error("the secret is longer than the credential store allows (" + std::to_string(max_secret_bytes) +
                          " bytes)");
    }
    std::wstring user = to_wide(account);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target->data();
    credential.UserName = user.data();
    // The blob points at the caller's bytes: no copy of the secret is made here.
    credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(secret.data()));
    credential.Persist = CRED_PERSIST_ENTERPRISE;
    // Writing a generic credential with an existing target replaces it.
    if (!CredWriteW(&credential, 0)) return make_error(error_text(GetLastError()));
    return {};
}

Result<void> CredentialManagerStore::remove(std::string_view service, std::string_view account) {
    auto target = target_for(service, account);
    if (!target) return make_error(target.error());
    if (!CredDeleteW(target->c_str(), CRED_TYPE_GENERIC, 0)) {
        DWORD code = GetLastError();
        if (code == ERROR_NOT_FOUND) return {};
        return make_error(error_text(code));
    }
    return {};
}

}  // namespace fenmor::win32
