/*
 * Turns a Windows UTF-16 command line into UTF-8 arguments, with CommandLineToArgvW doing the
 * splitting.
 */
#include "arguments.h"

#include <windows.h>

#include <shellapi.h>

#include "text.h"

namespace fenmor::win32 {

std::vector<std::string> split_command_line(std::wstring_view command_line) {
    // Copied so the call gets a NUL-terminated string, which a string_view does not promise.
    std::wstring owned(command_line);
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(owned.c_str(), &count);
    std::vector<std::string> out;
    // A failed split gives an empty list rather than an error.
    if (argv == nullptr) return out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(to_utf8(argv[i]));
    LocalFree(argv);
    return out;
}

std::vector<std::string> command_line_arguments() {
    return split_command_line(GetCommandLineW());
}

}  // namespace fenmor::win32
