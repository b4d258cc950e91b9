// Signature checks for a build without libsodium (a cross build given none):
// every signature is refused, so nothing downloaded is ever installed.
#include "minisign.h"

namespace fenmor::minisign {

namespace {

Error unavailable() {
    return make_error("this build cannot check update signatures (it was built without libsodium)");
}

}  // namespace

std::string key_id_text(const KeyId&) {
    return {};
}

Result<PublicKey> decode_public_key(std::string_view) {
    return unavailable();
}

Result<Signature> decode_signature(std::string_view) {
    return unavailable();
}

Result<void> verify(std::string_view, const PublicKey&, const Signature&) {
    return unavailable();
}

}  // namespace fenmor::minisign
