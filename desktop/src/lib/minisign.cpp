/*
 * Parses minisign public keys and signatures into fixed-size byte arrays and checks a download
 * against them with libsodium. decode_public_key and decode_signature accept plain or
 * Base64-wrapped text, split it with lines_of and check each field's length before copy_bytes
 * reads it. verify then checks the key id, the Ed25519 signature of the data and the global
 * signature that binds the trusted comment.
 */
#include "minisign.h"

#include <sodium.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "base64.h"

namespace fenmor::minisign {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A trailing carriage return is dropped, so files with CRLF line ends parse like LF files.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // A final newline leaves no line behind it.
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& to, std::string_view from) {
    // Copies exactly N bytes, so `from` must hold at least N; each caller checks the length before
    // slicing.
    std::copy_n(reinterpret_cast<const std::uint8_t*>(from.data()), N, to.begin());
}

bool ready() {
    // The function-local static runs sodium_init once, with thread-safe initialisation, and keeps
    // the result; a failed start is not retried.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool ed25519_verify(const std::array<std::uint8_t, 64>& sig, std::string_view message,
                    const std::array<std::uint8_t, 32>& key) {
    return crypto_sign_verify_detached(sig.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key.data()) == 0;
}

std::string blake2b_512(std::string_view data) {
    // crypto_generichash_BYTES_MAX is 64 bytes, which gives BLAKE2b-512; no key is used.
    std::string digest(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    return digest;
}

}  // namespace

std::string key_id_text(const KeyId& id) {
    // minisign prints the little-endian number, most significant byte first.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Walks the bytes from last to first, so the bytes 01 02 … 08 print as "0807060504030201".
    for (auto it = id.rbegin(); it != id.rend(); ++it) {
        out.push_back(hex[*it >> 4]);
        out.push_back(hex[*it & 0xF]);
    }
    return out;
}

namespace {

Result<PublicKey> key_from_raw(std::string_view raw) {
    // The 42 bytes are a two-byte algorithm tag, an 8-byte key id, then the 32-byte Ed25519 key.
    if (raw.size() != 42) return make_error("the update public key is not a minisign public key");
    if (raw.substr(0, 2) != "Ed") return make_error("the update public key is not an Ed25519 minisign key");
    PublicKey key;
    copy_bytes(key.key_id, raw.substr(2, 8));
    copy_bytes(key.key, raw.substr(10, 32));
    return key;
}

}  // namespace

Result<PublicKey> decode_public_key(std::string_view text) {
    std::string decoded;
    // Text that does not open with the comment prefix is read as Base64. Its decoding is either a
    // whole key file or the raw key line.
    if (!starts_with(text, untrusted_prefix)) {
        auto bytes = base64_decode(text);
        if (!bytes) return make_error("the update public key is not valid Base64");
        decoded = std::move(*bytes);
        // The key line alone decodes to the key itself.
        if (!starts_with(decoded, untrusted_prefix)) return key_from_raw(decoded);
        text = decoded;
    }
    auto lines = lines_of(text);
    // A key file is exactly the comment line and the key line.
    if (lines.size() != 2) return make_error("the update public key is not a minisign public key");
    auto raw = base64_decode(lines[1]);
    if (!raw) return make_error("the update public key's key line is not valid Base64");
    return key_from_raw(*raw);
}

Result<Signature> decode_signature(std::string_view text) {
    std::string decoded;
    if (!starts_with(text, untrusted_prefix)) {
        auto bytes = base64_decode(text);
        if (!bytes) return make_error("the update signature is neither a minisign signature nor its Base64 encoding");
        decoded = std::move(*bytes);
        text = decoded;
    }
    auto lines = lines_of(text);
    if (lines.size() != 4 || !starts_with(lines[0], untrusted_prefix) || !starts_with(lines[2], trusted_prefix)) {
        return make_error("the update signature is not a minisign signature (four lines expected)");
    }
    auto sig = base64_decode(lines[1]);
    // The 74 bytes are a two-byte algorithm tag, an 8-byte key id and the 64-byte signature.
    if (!sig || sig->size() != 74) return make_error("the update signature's signature line is malformed");
    auto global = base64_decode(lines[3]);
    if (!global || global->size() != 64) return make_error("the update signature's global signature is malformed");

    Signature out;
    std::string_view algorithm = std::string_view(*sig).substr(0, 2);
    // Only these two exact tags are accepted; any other two bytes end decoding with an error.
    if (algorithm == "Ed") {
        out.algorithm = Algorithm::legacy;
    } else if (algorithm == "ED") {
        out.algorithm = Algorithm::prehashed;
    } else {
        return make_error("the update signature uses an unknown algorithm");
    }
    copy_bytes(out.key_id, std::string_view(*sig).substr(2, 8));
    copy_bytes(out.signature, std::string_view(*sig).substr(10, 64));
    // The stored comment leaves out the prefix and must be exactly the bytes the global signature
    // covers.
    out.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    copy_bytes(out.global_signature, *global);
    return out;
}

Result<void> verify(std::string_view data, const PublicKey& key, const Signature& signature) {
    if (!ready()) return make_error("the signature library could not start");
    // The key id is compared first, so a package signed with another key reports both ids rather
    // than a plain mismatch.
    if (signature.key_id != key.key_id) {
        return make_error("the update was signed with key " + key_id_text(signature.key_id) + ", not the trusted key " +
                          key_id_text(key.key_id));
    }
    bool good = signature.algorithm == Algorithm::prehashed
                    ? ed25519_verify(signature.signature, blake2b_512(data), key.key)
                    : ed25519_verify(signature.signature, data, key.key);
    if (!good) return make_error("the update's signature does not match the downloaded package");
    // The global signature covers the 64 signature bytes followed directly by the comment, with no
    // separator.
    std::string global(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
    global += signature.trusted_comment;
    if (!ed25519_verify(signature.global_signature, global, key.key)) {
        return make_error("the update signature's trusted comment does not verify");
    }
    return {};
}

}  // namespace fenmor::minisign
