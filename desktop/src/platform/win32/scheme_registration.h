#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "result.h"

namespace fenmor::win32 {

// Registers `scheme` for the current user under HKCU\Software\Classes, so that
// opening "<scheme>:..." starts `program` with the address as its only
// argument. Rewrites an earlier registration (for example of a moved program).
Result<void> register_url_scheme(std::string_view scheme, const std::wstring& program, HKEY root = HKEY_CURRENT_USER);

// The command Windows runs for an address: the program and "%1", both quoted.
std::wstring open_command(const std::wstring& program);

// The full path of this program.
std::wstring current_program();

}  // namespace fenmor::win32
