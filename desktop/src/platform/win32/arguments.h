#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fenmor::win32 {

// Splits a command line by the rules programs started by Windows follow
// (quotes, backslashes before quotes), each argument converted to UTF-8.
std::vector<std::string> split_command_line(std::wstring_view command_line);

// This process's arguments, program path first, read as UTF-16 from the
// system: main's argv has been through the ANSI code page and lost whatever
// that page cannot spell.
std::vector<std::string> command_line_arguments();

}  // namespace fenmor::win32
