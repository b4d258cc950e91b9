// libFuzzer target: what the update task reads from the network before it
// trusts anything. The manifest parser, the version parser and the signature
// and key decoders each get the same input; verification runs whenever the
// input decodes as a signature, against a fixed key.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "minisign.h"
#include "semver.h"
#include "update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)fenmor::parse_manifest(input, "linux-x86_64");
    if (auto v = fenmor::parse_semver(input)) (void)fenmor::compare_semver(*v, *v);
    (void)fenmor::minisign::decode_public_key(input);
    if (auto signature = fenmor::minisign::decode_signature(input)) {
        static const auto key = fenmor::minisign::decode_public_key("RWQhJbXpw35jd9J3LSlCJqKiWwMnCIDIjhhBfrpD1FJ48SocPHz24i/a");
        (void)fenmor::minisign::verify(input, *key, *signature);
    }
    return 0;
}
