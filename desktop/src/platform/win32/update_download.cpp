/*
 * Fetches one HTTP or HTTPS address synchronously with WinHTTP, gathering the status code and the
 * whole body in memory. The address is split into host, port, path and query, then a session, a
 * connection and a request handle are opened in that order. Each handle is owned by a unique_ptr
 * whose deleter calls WinHttpCloseHandle, so every early return closes what was opened so far.
 * Each failing step returns an error naming the address, the step and the system's text for the
 * last error.
 */
#include "update_download.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>

#include "text.h"

namespace fenmor::win32 {

namespace {

struct CloseInternet {
    void operator()(HINTERNET h) const { WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, CloseInternet>;

Error failed(const std::string& url, const char* step) {
    return make_error("cannot fetch " + url + ": " + step + ": " + error_text(GetLastError()));
}

}  // namespace

Result<HttpAnswer> http_get(const std::string& url, std::size_t max_bytes, const std::string& user_agent) {
    std::wstring wide = to_wide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer makes WinHttpCrackUrl point each field into `wide` and
    // report its length instead of copying it, so `wide` must still be alive when the fields are
    // copied below.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) return failed(url, "not an address");
    if (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP) {
        return make_error("cannot fetch " + url + ": only HTTP and HTTPS addresses are fetched");
    }
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The query part is appended to the path, so "/x?y=1" is requested with both parts; an address
    // with neither becomes "/".
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    Internet session(WinHttpOpen(to_wide(user_agent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return failed(url, "WinHttpOpen");
    Internet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) return failed(url, "connect");
    DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    Internet request(WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!request) return failed(url, "request");
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
        return failed(url, "send");
    }
    if (!WinHttpReceiveResponse(request.get(), nullptr)) return failed(url, "receive");
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        return failed(url, "status");
    }
    HttpAnswer answer;
    answer.status = static_cast<int>(status);
    char buffer[64 * 1024];
    while (true) {
        DWORD read = 0;
        if (!WinHttpReadData(request.get(), buffer, sizeof buffer, &read)) return failed(url, "read");
        if (read == 0) break;
        // Subtracting instead of adding keeps the check from overflowing: with max_bytes 100 and
        // 90 bytes held, a 64-byte chunk fails (64 > 10) before it is appended.
        if (read > max_bytes - answer.body.size()) {
            return make_error("the answer from " + url + " is longer than " + std::to_string(max_bytes) + " bytes");
        }
        answer.body.append(buffer, read);
    }
    return answer;
}

}  // namespace fenmor::win32
