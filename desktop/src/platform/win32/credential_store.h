#pragma once

#include <string>
#include <string_view>

#include "platform.h"

namespace fenmor::win32 {

// The generic credential that holds a (service, account) pair: "<service>/<account>".
std::wstring credential_target(std::string_view service, std::string_view account);

// Windows Credential Manager: one generic credential of the current user per
// pair, enterprise persistence (it follows a roaming profile), the secret
// stored as the UTF-8 bytes it was given.
class CredentialManagerStore : public CredentialStore {
public:
    Result<CredentialMatch> read(std::string_view service, std::string_view account) override;
    Result<void> write(std::string_view service, std::string_view account, std::string_view secret) override;
    Result<void> remove(std::string_view service, std::string_view account) override;
};

}  // namespace fenmor::win32
