/*
 * Serves the embedded client's files out of a generated AssetTable. find_asset does the
 * perfect-hash lookup. resolve_asset percent-decodes a request path and tries route variants
 * before falling back to the entry document. content_type_for picks a type by extension, and
 * decompress_asset returns a file's bytes, Brotli-decoded unless the build stores them as they
 * are. None of these functions keeps state; they only read the table they are given.
 */
#include "assets.h"

#ifndef FENMOR_STORED_ASSETS
#include <brotli/decode.h>
#endif

#include <algorithm>
#include <array>
#include <utility>

namespace fenmor {

namespace {

// This is the last fallback of resolve_asset, and also what a request with a malformed escape
// gets.
constexpr std::string_view entry_document = "/index.html";

// Decodes %XX escapes. Returns nothing for a malformed escape or a decoded NUL,
// which no table path can contain.
bool percent_decode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Escapes are decoded in a single pass, so "%2541" becomes "%41", not "A". A '%' with fewer
    // than two characters after it fails: in "/a%4", i is 2 and 2 + 2 >= 4.
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            if (i + 2 >= in.size()) return false;
            int hi = hex(in[i + 1]);
            int lo = hex(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // A NUL, whether it comes from "%00" or appears literally, ends decoding with failure.
        if (c == '\0') return false;
        out.push_back(c);
    }
    return true;
}

}  // namespace

const Asset* find_asset(const AssetTable& table, std::string_view path) {
    // A table with no entries, buckets or slots is answered with nullptr here, before the modulo
    // below could divide by zero.
    if (table.count == 0 || table.bucket_count == 0 || table.slot_count == 0) return nullptr;
    std::size_t bucket = asset_hash(path, 0) % table.bucket_count;
    // The bucket's seed re-hashes the path to pick the slot. A path that is not in the table can
    // still land on an occupied slot, which is why the stored path is compared before returning.
    std::size_t slot = asset_hash(path, table.seeds[bucket]) % table.slot_count;
    std::int32_t index = table.slots[slot];
    if (index < 0) return nullptr;
    const Asset& candidate = table.entries[index];
    return candidate.path == path ? &candidate : nullptr;
}

const Asset* resolve_asset(const AssetTable& table, std::string_view request_path) {
    std::string path;
    // A path that cannot be decoded is not an error to the page; it gets the entry document like
    // any unknown route.
    if (!percent_decode(request_path, path)) return find_asset(table, entry_document);
    if (const Asset* a = find_asset(table, path)) return a;
    // For "/settings" the lookups are "/settings", "/settings.html", "/settings/index.html", then
    // "/index.html".
    if (const Asset* a = find_asset(table, path + ".html")) return a;
    if (const Asset* a = find_asset(table, path + "/index.html")) return a;
    return find_asset(table, entry_document);
}

std::string_view content_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> types = {{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".gif", "image/gif"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory name, so "/v1.2/readme" counts as having
    // no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    std::string ext(path.substr(dot));
    // The extension is lowercased before matching, so "/LOGO.PNG" gets image/png.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [suffix, type] : types) {
        if (ext == suffix) return type;
    }
    return "application/octet-stream";
}

#ifdef FENMOR_STORED_ASSETS
Result<std::string> decompress_asset(const Asset& asset) {
    return std::string(reinterpret_cast<const char*>(asset.data), asset.size);
}
#else
Result<std::string> decompress_asset(const Asset& asset) {
    std::string out;
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (state == nullptr) return make_error("brotli decoder could not be created");
    std::size_t available_in = asset.size;
    const std::uint8_t* next_in = asset.data;
    std::array<std::uint8_t, 65536> buffer{};
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    // Each pass lets the decoder fill up to 64 KiB of the buffer and appends what it wrote. The
    // loop continues only while the decoder asks for more output room.
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::size_t available_out = buffer.size();
        std::uint8_t* next_out = buffer.data();
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    }
    BrotliDecoderDestroyInstance(state);
    // Input that ends before the Brotli stream does leaves the decoder needing more input; that
    // case is reported here as invalid data, like any decoding error.
    if (result != BROTLI_DECODER_RESULT_SUCCESS) {
        return make_error("asset " + std::string(asset.path) + " is not valid brotli data");
    }
    return out;
}
#endif

}  // namespace fenmor
