/*
 * Checks open_url with a recording launcher in place of the system. Allowed http, https, mailto
 * and tel addresses reach the launcher converted to UTF-16. Every other form is refused with a
 * "not allowed to open" error before reaching it. A launcher's own error is returned unchanged.
 */
#include <gtest/gtest.h>

#include "url_opener.h"

namespace fenmor::win32 {
namespace {

TEST(Win32UrlOpener, OnlyWebMailAndTelephoneAddressesReachTheSystem) {
    std::vector<std::wstring> launched;
    UrlLauncher record = [&](const std::wstring& url) -> Result<void> {
        launched.push_back(url);
        return {};
    };
    const std::pair<std::string, std::wstring> allowed[] = {
        {"https://fenmor.app/", L"https://fenmor.app/"},
        {"http://127.0.0.1:8787/dev/outbox", L"http://127.0.0.1:8787/dev/outbox"},
        {"mailto:support@fenmor.app", L"mailto:support@fenmor.app"},
        {"tel:+15550100", L"tel:+15550100"},
        {"https://example.com/Zo\xC3\xAB", L"https://example.com/Zo\u00EB"},
    };
    // Each allowed address must reach the launcher exactly once; UTF-8 in the path arrives as the
    // matching UTF-16 character.
    for (const auto& [url, wide] : allowed) {
        launched.clear();
        auto r = open_url(url, record);
        EXPECT_TRUE(r.ok()) << url << ": " << r.error();
        EXPECT_EQ(launched, std::vector<std::wstring>{wide}) << url;
    }

    // Refused forms include file paths, other schemes (the program's own among them), a leading
    // space, a line break, and the empty string. The length of 21 keeps an embedded null and the x
    // after it, which a C string would cut off.
    const std::string refused[] = {
        "C:\\Windows\\System32\\calc.exe",
        "calc.exe",
        "\\\\server\\share\\setup.exe",
        "file:///C:/Windows/System32/calc.exe",
        "javascript:alert(1)",
        "ms-settings:privacy",
        "fenmor://plaid/complete",
        " https://fenmor.app/",
        "https://fenmor.app/\r\nsecond",
        std::string("https://fenmor.app/\0x", 21),
        "",
    };
    launched.clear();
    for (const auto& url : refused) {
        auto r = open_url(url, record);
        ASSERT_FALSE(r.ok()) << url;
        EXPECT_EQ(r.error().rfind("not allowed to open ", 0), 0u) << r.error();
    }
    // launched was cleared once before the loop, so an empty list shows that no refused address
    // reached the launcher.
    EXPECT_TRUE(launched.empty());
}

TEST(Win32UrlOpener, TheSystemsErrorIsPassedOn) {
    auto r =
        open_url("https://fenmor.app/", [](const std::wstring&) -> Result<void> { return make_error("no browser"); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "no browser");
}

}  // namespace
}  // namespace fenmor::win32
