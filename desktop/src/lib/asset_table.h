#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fenmor {

// One file of the web client's build output, compressed with Brotli.
struct Asset {
    std::string_view path;  // absolute, beginning with "/"
    const unsigned char* data;
    std::size_t size;
};

// A read-only table generated at build time by tools/embed_assets. Lookup is a
// two-level perfect hash: the bucket of a path picks a seed, the seeded hash
// picks the slot, and one comparison confirms the match.
struct AssetTable {
    const Asset* entries;
    std::size_t count;
    const std::uint32_t* seeds;  // one per bucket
    std::size_t bucket_count;
    const std::int32_t* slots;  // entry index per slot, -1 when empty
    std::size_t slot_count;
};

// 64-bit FNV-1a with the seed folded in and a final avalanche; shared by the
// generator and the lookup so both place every path in the same slot.
constexpr std::uint64_t asset_hash(std::string_view key, std::uint32_t seed) {
    std::uint64_t h = 14695981039346656037ull ^ (static_cast<std::uint64_t>(seed) * 0x9E3779B97F4A7C15ull);
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// The web client's files compiled into this executable.
const AssetTable& embedded_assets();
// The two theme icons, "/light.png" and "/dark.png".
const AssetTable& theme_icons();

}  // namespace fenmor
