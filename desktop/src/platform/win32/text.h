#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Windows speaks UTF-16; the shell's core speaks UTF-8. Every text crosses
// here, never through the ANSI code page.
namespace fenmor::win32 {

// Ill-formed UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view wide);
// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// The system's description of an error code, without the trailing line break.
std::string error_text(DWORD code);

}  // namespace fenmor::win32
