#pragma once

#include "platform.h"

namespace fenmor::gtk {

// The Secret Service through libsecret; items carry the attributes `service`
// and `account`.
class SecretServiceStore : public CredentialStore {
public:
    Result<CredentialMatch> read(std::string_view service, std::string_view account) override;
    Result<void> write(std::string_view service, std::string_view account, std::string_view secret) override;
    Result<void> remove(std::string_view service, std::string_view account) override;
};

// Opens the session with the Secret Service in the background, so that the
// first read does not wait for it.
void connect_secret_service();

}  // namespace fenmor::gtk
