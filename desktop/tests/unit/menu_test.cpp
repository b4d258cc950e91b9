/*
 * Checks the application menu in three ways: its layout as flattened by outline, the mapping from
 * item ids to page actions through menu_action, and, through MenuShell, what happens when the
 * platform reports a chosen item. A chosen item either reaches the main page as a menu event or is
 * handled natively by opening an address. Also covers set_theme_icon, which sets one of the
 * bundled theme icons on the main window and reports argument and missing-window failures.
 */
#include <gtest/gtest.h>

#include "assets.h"
#include "fake_platform.h"
#include "menu.h"
#include "shell.h"

namespace fenmor {
namespace {

using testing::FakePlatform;

// Joins items with " | ", writes separators as "---" and follows each label with its id in
// brackets and its accelerator when they are set. For example, a Dashboard item becomes "Dashboard
// [nav:/] CmdOrCtrl+1".
std::string outline(const Submenu& submenu) {
    std::string out;
    for (const MenuItem& item : submenu.items) {
        if (!out.empty()) out += " | ";
        if (item.kind == MenuItem::Kind::separator) {
            out += "---";
            // Separators have no label, id or accelerator to print.
            continue;
        }
        out += item.label;
        if (!item.id.empty()) out += " [" + item.id + "]";
        if (!item.accelerator.empty()) out += " " + item.accelerator;
    }
    return out;
}

TEST(Menu, LayoutIdsAndShortcuts) {
    auto menu = application_menu();
    ASSERT_EQ(menu.size(), 6u);
    const std::pair<const char*, const char*> expected[] = {
        {"File", "Close | --- | &Exit"},
        {"Edit", "Undo | Redo | --- | Cu&t | &Copy | &Paste | Select &All"},
        {"View",
         "Dashboard [nav:/] CmdOrCtrl+1 | Accounts [nav:/accounts] CmdOrCtrl+2 | "
         "Transactions [nav:/transactions] CmdOrCtrl+3 | Recurring [nav:/recurring] CmdOrCtrl+4 | "
         "Budgets [nav:/budgets] CmdOrCtrl+5 | Savings [nav:/savings] CmdOrCtrl+6 | Debts [nav:/debts] CmdOrCtrl+7 | "
         "Rules [nav:/rules] CmdOrCtrl+8 | Reports [nav:/reports] CmdOrCtrl+9 | --- | "
         "Toggle Theme [toggle-theme] CmdOrCtrl+Shift+T | Reload [reload] CmdOrCtrl+R"},
        {"Household", "Household Settings… [nav:/settings/household] CmdOrCtrl+,"},
        {"Window", "&Minimize | Ma&ximize | --- | Close"},
        {"Help", "Fenmor Help [help] | Report a Problem… [report]"},
    };
    // The size was asserted first, so expected[i] stays in range for every i.
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].label, expected[i].first);
        EXPECT_EQ(outline(menu[i]), expected[i].second) << menu[i].label;
    }
}

TEST(Menu, ActionFromItemId) {
    // Ids starting with "nav:" navigate to the rest of the id, even when that is empty.
    // "toggle-theme" and "reload" map to their own action. Every other id, including help, report,
    // a capitalised "Reload" and "nav" without its colon, gives no page action.
    const std::pair<const char*, std::optional<Json>> cases[] = {
        {"nav:/transactions", Json{{"action", "navigate"}, {"to", "/transactions"}}},
        {"nav:/settings/household", Json{{"action", "navigate"}, {"to", "/settings/household"}}},
        {"nav:", Json{{"action", "navigate"}, {"to", ""}}},
        {"toggle-theme", Json{{"action", "toggle-theme"}}},
        {"reload", Json{{"action", "reload"}}},
        {"help", std::nullopt},
        {"report", std::nullopt},
        {"Reload", std::nullopt},
        {"nav", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [id, action] : cases) EXPECT_EQ(menu_action(id), action) << id;
}

struct MenuShell {
    FakePlatform platform;
    Shell shell{platform, embedded_assets()};
    // Marks the main page ready and subscribes it to "menu" directly through events(), without
    // sending bridge messages.
    MenuShell() {
        shell.run();
        shell.events().page_ready("main");
        shell.events().listen("main", "menu", std::nullopt);
    }
    std::vector<std::string>& scripts() { return platform.fake("main").scripts; }
};

TEST(Menu, ChosenItemsReachThePageOrActNatively) {
    MenuShell s;
    // menu_handler is the callback the shell registered with the platform at start-up.
    ASSERT_TRUE(s.platform.menu_handler);
    s.platform.menu_handler("nav:/transactions");
    ASSERT_EQ(s.scripts().size(), 1u);
    // A navigation item reaches the page as a menu event whose payload is the action built from
    // the id.
    EXPECT_NE(s.scripts()[0].find(R"("payload":{"action":"navigate","to":"/transactions"})"), std::string::npos);

    s.platform.menu_handler("help");
    s.platform.menu_handler("report");
    s.platform.menu_handler("something-else");
    // help and report send no script, and an unknown id does nothing at all.
    EXPECT_EQ(s.scripts().size(), 1u);
    // Help and report are handled natively, each opening one address through the platform, in this
    // order.
    EXPECT_EQ(s.platform.opened, (std::vector<std::string>{"https://fenmor.app/", "mailto:support@fenmor.app"}));
}

TEST(ThemeIcon, OnlyExactlyDarkPicksTheDarkIcon) {
    MenuShell s;
    // Expected pixels are the bytes of the named bundled asset after decompression.
    auto file = [](const char* name) {
        auto bytes = decompress_asset(*find_asset(theme_icons(), name));
        return std::vector<unsigned char>(bytes->begin(), bytes->end());
    };
    // Only the exact string "dark" picks the dark icon; other cases, the empty string and a
    // trailing space all fall back to light.
    const std::pair<const char*, const char*> cases[] = {
        {"dark", "/dark.png"}, {"light", "/light.png"}, {"Dark", "/light.png"}, {"DARK", "/light.png"},
        {"", "/light.png"},    {"dark ", "/light.png"},
    };
    for (const auto& [theme, expected] : cases) {
        s.shell.handle_message("main", Json{{"cmd", "set_theme_icon"}, {"args", {{"theme", theme}}}}.dump(),
                                        [&](CommandResult result) { EXPECT_TRUE(result.ok()) << theme; });
        ASSERT_TRUE(s.platform.fake("main").icon.has_value());
        EXPECT_EQ(s.platform.fake("main").icon->rgba, file(expected)) << theme;
        EXPECT_EQ(s.platform.fake("main").icon->width, 256);
        EXPECT_EQ(s.platform.fake("main").icon->height, 256);
        // 8-bit RGBA.
        EXPECT_EQ(s.platform.png_depth_and_colour, (std::pair<int, int>{8, 6}));
    }
}

TEST(ThemeIcon, Failures) {
    MenuShell s;
    std::string error;
    auto call = [&](const std::string& message) {
        // error becomes empty on success and holds the rejection text otherwise.
        s.shell.handle_message("main", message, [&](CommandResult r) { error = r.ok() ? "" : r.error(); });
        return error;
    };
    EXPECT_EQ(call(R"({"cmd":"set_theme_icon","args":{}})"), "command set_theme_icon missing required key theme");
    EXPECT_EQ(call(R"({"cmd":"set_theme_icon","args":{"theme":1}})"),
              "invalid args `theme` for command `set_theme_icon`: expected a string, got number `1`");
    // With the main window removed from the fake, even a valid theme fails.
    s.platform.windows.erase("main");
    EXPECT_EQ(call(R"({"cmd":"set_theme_icon","args":{"theme":"dark"}})"), "no main window");
}

}  // namespace
}  // namespace fenmor
