#pragma once

#include <functional>
#include <string>

#include "result.h"

namespace fenmor::win32 {

// Hands a UTF-16 address to the system; an error text on failure.
using UrlLauncher = std::function<Result<void>(const std::wstring& url)>;

// The system's default handler through ShellExecuteW.
Result<void> shell_launch(const std::wstring& url);

// Opens a web, mail or telephone address with the default handler. Anything
// else is refused before the system sees it: ShellExecuteW would run a program
// path or open a file or share as readily as it opens a web page.
Result<void> open_url(const std::string& url, const UrlLauncher& launch = shell_launch);

}  // namespace fenmor::win32
