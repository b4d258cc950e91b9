/*
 * Opens addresses with the system's default handler after screening them, and turns ShellExecuteW
 * failures into readable errors.
 */
#include "url_opener.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include "links.h"
#include "text.h"

namespace fenmor::win32 {

Result<void> shell_launch(const std::wstring& url) {
    auto status =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Values up to 32 are errors; for the most common ones the last error is set.
    if (status > 32) return {};
    DWORD code = GetLastError();
    // When ShellExecuteW leaves no last error, its own return value (at most 32) is described
    // instead.
    return make_error("cannot open the address: " + error_text(code != 0 ? code : static_cast<DWORD>(status)));
}

Result<void> open_url(const std::string& url, const UrlLauncher& launch) {
    const bool has_control =
        std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    if (has_control || !opener_allows(url)) return make_error("not allowed to open " + url);
    return launch(to_wide(url));
}

}  // namespace fenmor::win32
