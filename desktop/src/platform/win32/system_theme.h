#pragma once

#include <windows.h>

#include "platform.h"

namespace fenmor::win32 {

// Where Windows keeps the user's choice of light or dark apps.
inline constexpr const wchar_t* personalize_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr const wchar_t* light_theme_value = L"AppsUseLightTheme";

// Dark when the value under `root` is 0; light when it is anything else or
// missing (older systems have no dark setting).
Theme system_theme(HKEY root = HKEY_CURRENT_USER);

}  // namespace fenmor::win32
