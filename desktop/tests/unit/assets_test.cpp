/*
 * Checks the embedded asset table: exact lookup by path, the fallback order for requests, handling
 * of escaped and hostile paths, content types by extension, and errors from corrupt compressed
 * data. Every test goes through embedded_assets(), so the tests depend on the six entries it holds
 * in this build.
 */
#include <gtest/gtest.h>

#include <string>

#include "assets.h"

namespace fenmor {
namespace {

std::string served_path(std::string_view request) {
    const Asset* a = resolve_asset(embedded_assets(), request);
    return a ? std::string(a->path) : std::string("<none>");
}

TEST(AssetTable, EveryEntryIsFoundByItsOwnPathAndDecompresses) {
    const AssetTable& table = embedded_assets();
    ASSERT_EQ(table.count, 6u);
    for (std::size_t i = 0; i < table.count; ++i) {
        const Asset& entry = table.entries[i];
        EXPECT_EQ(find_asset(table, entry.path), &entry) << entry.path;
        auto bytes = decompress_asset(entry);
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        EXPECT_FALSE(bytes->empty());
    }
    auto index = decompress_asset(*find_asset(table, "/index.html"));
    EXPECT_NE(index->find("<body>entry</body>"), std::string::npos);
}

TEST(AssetTable, AbsentPathsAreNotFound) {
    // find_asset matches exactly: a prefix, other letter case, directory path or missing slash
    // finds nothing, unlike resolve_asset below.
    for (const char* path : {"", "/", "index.html", "/INDEX.HTML", "/index.htm", "/assets/", "/assets/app.js"}) {
        EXPECT_EQ(find_asset(embedded_assets(), path), nullptr) << path;
    }
}

TEST(AssetResolve, FallbackOrder) {
    struct Case {
        std::string request;
        std::string served;
    };
    // Each case shows one rule in order: an exact file, then "<path>.html", then
    // "<path>/index.html", then the entry document for anything else. Percent escapes are decoded
    // before lookup ("%2D" is "-").
    const Case cases[] = {
        {"/favicon.svg", "/favicon.svg"},
        {"/assets/app-1a2b.js", "/assets/app-1a2b.js"},
        {"/about", "/about.html"},
        {"/docs", "/docs/index.html"},
        {"/accounts", "/index.html"},
        {"/settings/household", "/index.html"},
        {"/plaid/complete", "/index.html"},
        {"/", "/index.html"},
        {"/assets/missing.js", "/index.html"},
        {"/assets/app%2D1a2b.js", "/assets/app-1a2b.js"},
    };
    for (const auto& c : cases) EXPECT_EQ(served_path(c.request), c.served) << c.request;
}

// Traversal, encoded traversal, embedded NUL, malformed percent escapes and very long paths must
// all fall back to the entry document.
TEST(AssetResolve, HostilePathsGetTheEntryDocumentNeverADiskFile) {
    const std::string hostile[] = {
        "/../../etc/passwd",
        "/assets/../../../../etc/passwd",
        "/%2e%2e/%2e%2e/etc/passwd",
        "/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd",
        "/index.html%00.js",
        std::string("/index.html\0.js", 15),
        "/%",
        "/%zz",
        "/%2",
        "/" + std::string(100000, 'a'),
        "/" + std::string(5000, '%'),
    };
    // Only the first 40 characters of each path are printed, which keeps failure output short for
    // the 100000-byte case.
    for (const auto& path : hostile) EXPECT_EQ(served_path(path), "/index.html") << path.substr(0, 40);
}

TEST(ContentType, ByExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/a.js", "text/javascript; charset=utf-8"},
        {"/assets/a.CSS", "text/css; charset=utf-8"},
        {"/favicon.svg", "image/svg+xml"},
        {"/favicon.ico", "image/x-icon"},
        {"/apple-touch-icon.png", "image/png"},
        {"/assets/font.woff2", "font/woff2"},
        {"/assets/x.map", "application/json"},
        {"/LICENSE", "application/octet-stream"},
        {"/dir.d/file", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(AssetDecompress, CorruptDataIsAnErrorNotACrash) {
    // Junk bytes can fail to decompress only in a build that compresses its assets.
    if (!assets_compressed) GTEST_SKIP() << "this build stores its assets uncompressed";
    const unsigned char junk[] = {0xff, 0x00, 0x13, 0x37, 0x42};
    Asset bad{"/bad.js", junk, sizeof junk};
    auto result = decompress_asset(bad);
    ASSERT_FALSE(result.ok());
    // The error must name the asset's path.
    EXPECT_NE(result.error().find("/bad.js"), std::string::npos);
}

}  // namespace
}  // namespace fenmor
