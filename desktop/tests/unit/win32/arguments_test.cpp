/*
 * Tests how a Windows command line is split into UTF-8 arguments, that the running process's own
 * arguments can be read, and the UTF-8 validation and widening helpers.
 */
#include <gtest/gtest.h>

#include "arguments.h"
#include "text.h"

namespace fenmor::win32 {
namespace {

TEST(Win32Arguments, CommandLinesSplitAsWindowsDoesAndArriveAsUtf8) {
    struct Case {
        std::wstring line;
        std::vector<std::string> args;
    };
    // Backslashes matter only before a quote. In c\\"d e" the pair becomes one backslash and the
    // quote opens a quoted run, giving c\d e. \" yields a literal quote, and runs of spaces and
    // tabs separate arguments without producing empty ones.
    const Case cases[] = {
        {L"C:\\Fenmor\\fenmor.exe", {"C:\\Fenmor\\fenmor.exe"}},
        {L"\"C:\\Program Files\\Fenmor\\fenmor.exe\" \"fenmor://plaid/complete\"",
         {"C:\\Program Files\\Fenmor\\fenmor.exe", "fenmor://plaid/complete"}},
        {L"fenmor.exe fenmor://plaid/complete?who=Zo\u00EB&note=\u65E5\u672C\U0001F511",
         {"fenmor.exe", "fenmor://plaid/complete?who=Zo\xC3\xAB&note=\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x94\x91"}},
        {L"fenmor.exe \"a b\" c\\\\\"d e\"", {"fenmor.exe", "a b", "c\\d e"}},
        {L"fenmor.exe \"say \\\"hi\\\"\"", {"fenmor.exe", "say \"hi\""}},
        {L"fenmor.exe   one\ttwo  ", {"fenmor.exe", "one", "two"}},
        // An unpaired surrogate cannot be UTF-8; it becomes U+FFFD.
        {std::wstring(L"fenmor.exe x") + wchar_t(0xD800) + L"y", {"fenmor.exe", "x\xEF\xBF\xBDy"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_command_line(c.line), c.args) << to_utf8(c.line);
}

TEST(Win32Arguments, ThisProcessStartsWithItsProgramPath) {
    auto args = command_line_arguments();
    ASSERT_FALSE(args.empty());
    EXPECT_NE(args[0].find("fenmor_unit_tests"), std::string::npos) << args[0];
}

// Each refused input shows one rule: a lead byte must be followed by a continuation byte, an
// encoded surrogate is not valid, and a sequence cut short is not valid.
TEST(Win32Text, Utf8Validation) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("plain"));
    EXPECT_TRUE(is_valid_utf8("Zo\xC3\xAB \xF0\x9F\x94\x91"));
    EXPECT_FALSE(is_valid_utf8("\xC3\x28"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // an encoded surrogate
    EXPECT_FALSE(is_valid_utf8("\xF0\x9F\x94"));  // cut short
    EXPECT_EQ(to_wide("Zo\xC3\xAB"), L"Zo\u00EB");
}

}  // namespace
}  // namespace fenmor::win32
