#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

// Minisign public keys and signatures, and their verification.
namespace fenmor::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
    KeyId key_id{};
    std::array<std::uint8_t, 32> key{};
};

enum class Algorithm {
    legacy,     // "Ed": Ed25519 over the file itself
    prehashed,  // "ED": Ed25519 over the file's BLAKE2b-512 digest
};

struct Signature {
    Algorithm algorithm = Algorithm::prehashed;
    KeyId key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    // Ed25519 over the signature followed by the trusted comment.
    std::array<std::uint8_t, 64> global_signature{};
};

// A public key given as the Base64 encoding of a public-key file (an
// untrusted comment, then the key line), as that file's text, or as its key
// line alone.
Result<PublicKey> decode_public_key(std::string_view text);

// A signature given as a signature file's text (four lines) or as the
// Base64 encoding of that text.
Result<Signature> decode_signature(std::string_view text);

// The key id as minisign prints it: 16 upper-case hex digits.
std::string key_id_text(const KeyId& id);

// Checks the key id, the signature of `data` and the trusted comment's
// global signature.
Result<void> verify(std::string_view data, const PublicKey& key, const Signature& signature);

}  // namespace fenmor::minisign
