/*
 * Checks system_theme against a scratch root. With no value it reports light; a DWORD value of 0
 * under personalize_key gives dark, 1 gives light, and a value of another type gives light.
 */
#include <gtest/gtest.h>

#include "system_theme.h"
#include "win32_test_support.h"

namespace fenmor::win32 {
namespace {

TEST(Win32SystemTheme, FollowsTheLightThemeValue) {
    ScratchKey root;
    EXPECT_EQ(system_theme(root.get()), Theme::light) << "no value: light";

    HKEY personalize = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(root.get(), personalize_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &personalize, nullptr),
        ERROR_SUCCESS);
    // Writes the 4-byte DWORD, replacing the value whatever its previous type.
    auto set_dword = [&](DWORD value) {
        RegSetValueExW(personalize, light_theme_value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
    };
    set_dword(0);
    EXPECT_EQ(system_theme(root.get()), Theme::dark);
    set_dword(1);
    EXPECT_EQ(system_theme(root.get()), Theme::light);
    // A value of the wrong type is not a dark setting.
    const wchar_t text[] = L"0";
    // sizeof text counts both wide characters, the terminating null included, which is 4 bytes.
    RegSetValueExW(personalize, light_theme_value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    EXPECT_EQ(system_theme(root.get()), Theme::light);
    RegCloseKey(personalize);
}

}  // namespace
}  // namespace fenmor::win32
