/*
 * Checks URL scheme registration against a scratch registry root: register_url_scheme writes under
 * Software\Classes of the given root, and string_value reads the results back. One test registers
 * twice and checks the final values; the other checks that bad schemes and program paths are
 * refused and that nothing is written.
 */
#include <gtest/gtest.h>

#include "scheme_registration.h"
#include "text.h"
#include "win32_test_support.h"

namespace fenmor::win32 {
namespace {

// Reads a REG_SZ value in two calls, where a null name means the key's default value. The first
// call gets the size in bytes and the second fills a buffer of that many wide characters. A
// missing key or value, or one of another type, gives nullopt.
std::optional<std::wstring> string_value(HKEY root, const std::wstring& key, const wchar_t* name) {
    DWORD size = 0;
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The byte count includes the terminating null, so the string is cut at the first null. For
    // example, 22 bytes give 11 characters, the last one a null, which trims to 10.
    value.resize(wcslen(value.c_str()));
    return value;
}

TEST(Win32SchemeRegistration, TheSchemeOpensTheProgramWithTheAddress) {
    ScratchKey root;
    const std::wstring first = L"C:\\Program Files\\Fenmor\\fenmor.exe";
    const std::wstring moved = L"C:\\Users\\Zo\u00EB\\AppData\\Local\\Fenmor\\fenmor.exe";
    ASSERT_TRUE(register_url_scheme("fenmor", first, root.get()).ok());
    // The second registration with another path must overwrite the first, so the values below name
    // only the moved program.
    ASSERT_TRUE(register_url_scheme("fenmor", moved, root.get()).ok());

    const std::wstring base = L"Software\\Classes\\fenmor";
    EXPECT_EQ(string_value(root.get(), base, nullptr), L"URL:fenmor");
    // URL Protocol must exist, even with an empty value.
    EXPECT_EQ(string_value(root.get(), base, L"URL Protocol"), L"");
    // The program path and %1 are quoted separately, so a path with spaces and the address each
    // stay one argument.
    EXPECT_EQ(string_value(root.get(), base + L"\\shell\\open\\command", nullptr), L"\"" + moved + L"\" \"%1\"");
    EXPECT_EQ(string_value(root.get(), base + L"\\DefaultIcon", nullptr), L"\"" + moved + L"\",0");
}

TEST(Win32SchemeRegistration, RefusesWhatIsNotOneSchemeOrNotAProgram) {
    ScratchKey root;
    // Each of these must be refused: empty, a backslash, a space or colon inside, a leading digit,
    // or an uppercase letter.
    for (const char* scheme : {"", "fen\\mor", "fenmor\\shell", "1fenmor", "Fenmor", "fen mor", "fenmor:"}) {
        auto r = register_url_scheme(scheme, L"C:\\Fenmor\\fenmor.exe", root.get());
        EXPECT_FALSE(r.ok()) << scheme;
    }
    EXPECT_FALSE(register_url_scheme("fenmor", L"", root.get()).ok());
    // This path carries quotes that would end the quoted program path early in the command.
    EXPECT_FALSE(register_url_scheme("fenmor", L"C:\\a\" --evil \"b.exe", root.get()).ok());
    HKEY classes = nullptr;
    // Software\Classes must not exist afterwards, which shows that no refused call created even
    // the parent key.
    EXPECT_NE(RegOpenKeyExW(root.get(), L"Software\\Classes", 0, KEY_READ, &classes), ERROR_SUCCESS)
        << "nothing was written";
    if (classes != nullptr) RegCloseKey(classes);
}

}  // namespace
}  // namespace fenmor::win32
