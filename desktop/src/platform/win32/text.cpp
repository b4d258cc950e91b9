/*
 * Converts text between UTF-8 and UTF-16 through the Win32 code-page functions, and turns system
 * error codes into UTF-8 text. Each conversion calls the system twice: first with no buffer to
 * learn the output length, then again into a string of exactly that size.
 */
#include "text.h"

#include <climits>

namespace fenmor::win32 {

std::wstring to_wide(std::string_view utf8) {
    // The Win32 calls take an int length, so both empty input and input longer than INT_MAX give
    // an empty result.
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    const int size = static_cast<int>(utf8.size());
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
    return out;
}

std::string to_utf8(std::wstring_view wide) {
    if (wide.empty() || wide.size() > INT_MAX) return {};
    const int size = static_cast<int>(wide.size());
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    if (bytes.empty()) return true;
    if (bytes.size() > INT_MAX) return false;
    // With MB_ERR_INVALID_CHARS the length query returns 0 for any ill-formed sequence, so only
    // the query is needed and no output buffer is made.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                               0) != 0;
}

std::string error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer != nullptr ? buffer : L"", length);
    LocalFree(buffer);
    // System messages end with a line break and blanks; trimming them lets the code follow on the
    // same line, e.g. "... (error 2)".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    // When the system has no text for the code, the number alone is reported.
    if (text.empty()) return "system error " + std::to_string(code);
    return to_utf8(text) + " (error " + std::to_string(code) + ")";
}

}  // namespace fenmor::win32
