/*
 * Covers Shell start-up and its bridge on the fake platform: the main window's spec and styling,
 * single-instance hand-over, deep-link arguments, command dispatch and argument errors,
 * session-token storage, window built-ins, the main window's navigation and download rules, safe
 * download names and page events. Started runs the shell once while it is constructed and wraps
 * handle_message so every call must reply at once. Its ok and rejected helpers further require
 * success or failure and return the value or the error text. Tests then inspect what the fake
 * recorded: specs, per-window calls, evaluated scripts, opened addresses and credential items.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "download_names.h"
#include "links.h"
#include "shell.h"

namespace fenmor {
namespace {

using testing::FakePlatform;

// A shell that has been through start-up on the fake platform.
struct Started {
    FakePlatform platform;
    Shell shell{platform, embedded_assets()};
    // Members are initialised in declaration order, so run() is called only after shell has been
    // built from platform.
    int status = shell.run();

    CommandResult call(const std::string& message, const std::string& window = "main") {
        std::optional<CommandResult> out;
        shell.handle_message(window, message, [&](CommandResult r) { out.emplace(std::move(r)); });
        // A call that never replies is reported as a failure, and an error result is returned so
        // the caller can continue.
        EXPECT_TRUE(out.has_value()) << "no reply for " << message;
        return out ? *out : CommandResult(make_error("no reply"));
    }
    Json ok(const std::string& message, const std::string& window = "main") {
        auto r = call(message, window);
        EXPECT_TRUE(r.ok()) << message << ": " << (r.ok() ? "" : r.error());
        // A failed call has already been reported, so a null Json is returned to let the test go
        // on.
        return r.ok() ? r.value() : Json();
    }
    std::string rejected(const std::string& message, const std::string& window = "main") {
        auto r = call(message, window);
        EXPECT_FALSE(r.ok()) << message << " resolved with " << (r.ok() ? r.value().dump() : "");
        return r.ok() ? std::string() : r.error();
    }
};

TEST(ShellStart, RunsSetupOnTheMainWindowAndBuildsTheContextOnABigStack) {
    Started s;
    ASSERT_EQ(s.status, 0);
    // The context is built on a thread with an 8 * 1024 * 1024 = 8388608-byte stack.
    EXPECT_EQ(s.platform.thread_stack, 8u * 1024u * 1024u);
    // Start-up registers exactly one URL scheme.
    EXPECT_EQ(s.platform.registered, std::vector<std::string>{"fenmor"});
    const WindowSpec& main = s.platform.main_spec;
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.title, "Fenmor");
    EXPECT_EQ(main.url, "fenmor-app://localhost/");
    EXPECT_EQ((std::vector<int>{main.width, main.height, main.min_width, main.min_height}),
              (std::vector<int>{1280, 800, 900, 600}));
    EXPECT_TRUE(main.bridge);
    // Only the main window has the bridge, and its notice origin is the same as its bridge origin.
    EXPECT_EQ(main.notice_origin, main.bridge_origin);
    // Setup styles the main window in this order: window background, webview background,
    // decorations off, shadow on, menu bar hidden.
    EXPECT_EQ(s.platform.fake("main").calls,
              (std::vector<std::string>{"set_background", "set_webview_background", "decorations:off", "shadow:on",
                                        "hide_menu_bar"}));
}

TEST(ShellStart, BackgroundFollowsTheSystemTheme) {
    for (Theme theme : {Theme::light, Theme::dark}) {
        FakePlatform platform;
        Shell shell(platform, embedded_assets());
        shell.run();
        // The system theme changes after run, and setup() is called again, so the colours are
        // picked from the theme current at that call.
        platform.fake("main").system_theme = theme;
        ASSERT_TRUE(shell.setup().ok());
        auto expected =
            theme == Theme::dark ? config::Rgba{0x0B, 0x0D, 0x12, 0xFF} : config::Rgba{0xF4, 0xF5, 0xF7, 0xFF};
        EXPECT_EQ(platform.fake("main").background, expected);
        EXPECT_EQ(platform.fake("main").webview_background, expected);
    }
}

TEST(ShellStart, AChromeErrorStopsStartUpAndLaterStepsDoNotRun) {
    FakePlatform platform;
    Shell shell(platform, embedded_assets());
    shell.run();
    auto& main = platform.fake("main");
    // Calls are cleared so that only this setup's steps are recorded.
    main.calls.clear();
    main.fail_decorations = true;
    auto r = shell.setup();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "decorations failed");
    // The failing step is the last one recorded, so shadow and the menu-bar step never run.
    EXPECT_EQ(main.calls.back(), "decorations:off");

    platform.windows.clear();
    // With no windows at all, setup fails before any styling step.
    EXPECT_EQ(shell.setup().error(), "window not found");
}

TEST(ShellStart, ASecondCopyHandsOverAndDoesNothingElse) {
    // A successful hand-over exits with 0 and a failed one with 1. Neither creates a window or
    // registers a scheme.
    for (auto [role, status] : {std::pair{InstanceRole::handed_over, 0}, std::pair{InstanceRole::handover_failed, 1}}) {
        FakePlatform platform;
        platform.role = role;
        Shell shell(platform, embedded_assets());
        EXPECT_EQ(shell.run(), status);
        EXPECT_TRUE(platform.windows.empty());
        EXPECT_TRUE(platform.registered.empty());
    }
}

TEST(DeepLinks, OneUrlArgumentOfARegisteredScheme) {
    // A deep link is exactly one argument after the program that begins with a registered scheme
    // and a colon, compared without regard to case. A flag, a second URL, another scheme, a longer
    // scheme name, a missing scheme and every row with a control character or byte escape give
    // nothing. The last row is the exception: it is returned unchanged.
    const std::string_view schemes[] = {"fenmor"};
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {{"fenmor", "fenmor://plaid/complete"}, "fenmor://plaid/complete"},
        {{"fenmor", "FENMOR://plaid/complete"}, "FENMOR://plaid/complete"},
        {{"fenmor", "fenmor:settings"}, "fenmor:settings"},
        {{"fenmor"}, std::nullopt},
        {{"fenmor", "fenmor://a", "fenmor://b"}, std::nullopt},
        {{"fenmor", "--flag", "fenmor://plaid/complete"}, std::nullopt},
        {{"fenmor", "https://example.com"}, std::nullopt},
        {{"fenmor", "fenmorx://plaid"}, std::nullopt},
        {{"fenmor", "plaid/complete"}, std::nullopt},
        {{"fenmor", "://plaid"}, std::nullopt},
        {{"fenmor", "fenmor://x\nInjected"}, std::nullopt},
        {{"fenmor", "fenmor://x\377"}, std::nullopt},
        {{"fenmor", "fenmor://x\xc0\xaf"}, std::nullopt},
        {{"fenmor", "fenmor://x\x1b[2J"}, std::nullopt},
        {{"fenmor", "fenmor://x\xc2\x85"}, std::nullopt},
        {{"fenmor", "fenmor://caf\xc3\xa9"}, "fenmor://caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        // The failure message names the first argument after the program, or "(none)".
        EXPECT_EQ(deep_link_from_args(c.args, schemes), c.url) << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
}

TEST(DeepLinks, TheSchemeHandlersProgramIsQuotedForTheDesktopEntry) {
    // The path is wrapped in double quotes, "%" is doubled, and $, backtick, double quote and
    // backslash get backslash escapes.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/fenmor/fenmor", R"("/opt/fenmor/fenmor")"},
        {"/home/a b/100%/fenmor", R"("/home/a b/100%%/fenmor")"},
        {"/x/$HOME/`id`/\"q\"/back\\slash", R"("/x/\\$HOME/\\`id\\`/\\"q\\"/back\\\slash")"},
    };
    for (const auto& [path, quoted] : cases) {
        auto r = desktop_entry_quote(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(*r, quoted) << path;
    }
    // A path containing a newline or tab has no quoted form at all.
    for (const char* path : {"/tmp/x\nExec=evil", "/tmp/x\ty"}) EXPECT_FALSE(desktop_entry_quote(path)) << path;
}

TEST(DeepLinks, StartUrlAndHandOver) {
    Started s;
    // Started was given no deep link, so the current list is null.
    EXPECT_EQ(s.ok(R"({"cmd":"deep_link.get_current"})"), Json(nullptr));

    FakePlatform platform;
    platform.args = {"/usr/bin/fenmor", "fenmor://plaid/complete"};
    Shell shell(platform, embedded_assets());
    shell.run();
    // A deep-link argument at start-up becomes the current list.
    EXPECT_EQ(*shell.current_urls(), std::vector<std::string>{"fenmor://plaid/complete"});

    // A second start with a deep link replaces the list, reaches subscribed
    // pages and brings the main window forward in order.
    shell.events().page_ready("main");
    shell.events().listen("main", "deep-link.new-url", std::nullopt);
    auto& main = platform.fake("main");
    main.calls.clear();
    // A second instance's URL replaces the list, is sent to the subscribed main page as a
    // one-element array, and the window calls begin with show and end with show, unminimize,
    // focus.
    shell.second_instance({"/usr/bin/fenmor", "fenmor://plaid/complete?x=1"});
    EXPECT_EQ(*shell.current_urls(), std::vector<std::string>{"fenmor://plaid/complete?x=1"});
    ASSERT_EQ(main.scripts.size(), 1u);
    EXPECT_NE(main.scripts[0].find(R"("payload":["fenmor://plaid/complete?x=1"])"), std::string::npos);
    EXPECT_EQ(main.calls.front(), "show");
    EXPECT_EQ((std::vector<std::string>(main.calls.end() - 3, main.calls.end())),
              (std::vector<std::string>{"show", "unminimize", "focus"}));

    // Without a URL the window still comes forward and the list stays.
    main.calls.clear();
    shell.second_instance({"/usr/bin/fenmor"});
    // With no URL there is no script, the window gets exactly these three calls, and the earlier
    // list is kept.
    EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "unminimize", "focus"}));
    EXPECT_EQ(*shell.current_urls(), std::vector<std::string>{"fenmor://plaid/complete?x=1"});
}

TEST(Bridge, ArgumentErrorsUseTheExactTexts) {
    Started s;
    // A missing args object and a missing key give the same text; a number and null each give
    // their own typed text.
    EXPECT_EQ(s.rejected(R"({"cmd":"write_session_token","args":{}})"),
              "command write_session_token missing required key token");
    EXPECT_EQ(s.rejected(R"({"cmd":"write_session_token"})"), "command write_session_token missing required key token");
    EXPECT_EQ(s.rejected(R"({"cmd":"write_session_token","args":{"token":42}})"),
              "invalid args `token` for command `write_session_token`: expected a string, got number `42`");
    EXPECT_EQ(s.rejected(R"({"cmd":"write_session_token","args":{"token":null}})"),
              "invalid args `token` for command `write_session_token`: expected a string, got null");
    // No rejected write reached the credential store.
    EXPECT_TRUE(s.platform.store.items.empty());
}

TEST(Bridge, DispatchIsByExactNameAndTablesAreSeparate) {
    Started s;
    // Names match exactly: a different case, a trailing space, camel case or dashes all give
    // "command <name> not found".
    for (const char* name : {"Read_session_token", "read_session_token ", "readSessionToken", "Set_theme_icon",
                             "Open_link_window", "close-link-window"}) {
        EXPECT_EQ(s.rejected(std::string(R"({"cmd":")") + name + "\"}"), std::string("command ") + name + " not found");
    }
    // Text that is not JSON, and JSON with no cmd, are both malformed.
    EXPECT_EQ(s.rejected("not json"), "malformed bridge message");
    EXPECT_EQ(s.rejected(R"({"args":{}})"), "malformed bridge message");
    // Arguments the command does not use are ignored.
    EXPECT_EQ(s.ok(R"({"cmd":"read_session_token","args":{"unused":1}})"), Json(nullptr));
}

TEST(Bridge, OnlyTheMainWindowMayCallAnything) {
    Started s;
    // A token is stored, yet none of these calls from the bank-link window may read it or do
    // anything else.
    s.platform.store.items[testing::FakeCredentials::key("io.fenmor.desktop", "session")] = "secret";
    for (const char* message :
         {R"({"cmd":"read_session_token"})", R"({"cmd":"event.listen","args":{"event":"menu"}})",
          R"({"cmd":"window.close"})", R"({"cmd":"opener.open_url","args":{"url":"https://x.test"}})"}) {
        EXPECT_EQ(s.rejected(message, "plaid-link"), "window plaid-link has no access to the shell");
    }
    // The rejected opener call opened nothing.
    EXPECT_TRUE(s.platform.opened.empty());
}

TEST(SessionToken, RoundTripReplaceAndIdempotentClear) {
    Started s;
    // An empty store reads as null rather than failing.
    EXPECT_EQ(s.ok(R"({"cmd":"read_session_token"})"), Json(nullptr));
    std::string long_token;
    while (long_token.size() < 600) long_token += "eyJhbGciOi.AZaz09-_~é";
    s.ok(R"({"cmd":"write_session_token","args":{"token":"first"}})");
    s.ok(Json{{"cmd", "write_session_token"}, {"args", {{"token", long_token}}}}.dump());
    // The second write replaced the first, leaving one item.
    EXPECT_EQ(s.platform.store.items.size(), 1u);
    EXPECT_EQ(s.ok(R"({"cmd":"read_session_token"})"), Json(long_token));
    EXPECT_EQ(s.ok(R"({"cmd":"clear_session_token"})"), Json(nullptr));
    // Clearing twice succeeds both times.
    EXPECT_EQ(s.ok(R"({"cmd":"clear_session_token"})"), Json(nullptr));
    EXPECT_EQ(s.ok(R"({"cmd":"read_session_token"})"), Json(nullptr));
}

TEST(SessionToken, StoreErrorsArePassedThrough) {
    Started s;
    // With the store unreachable, read, clear and write all fail with the store's own text.
    s.platform.store.unreachable = true;
    for (const char* message : {R"({"cmd":"read_session_token"})", R"({"cmd":"clear_session_token"})",
                                R"({"cmd":"write_session_token","args":{"token":"t"}})"}) {
        EXPECT_EQ(s.rejected(message), "Cannot reach the secret service");
    }
}

TEST(SessionToken, ReadRefusesWhenMoreThanOneCredentialMatches) {
    Started s;
    s.ok(R"({"cmd":"write_session_token","args":{"token":"mine"}})");
    // With extra duplicates stored, the count is extra + 1; for example, 2 extra gives "(3
    // found)".
    for (std::size_t extra : {1u, 2u}) {
        s.platform.store.duplicates = extra;
        EXPECT_EQ(s.rejected(R"({"cmd":"read_session_token"})"),
                  "more than one credential matches (" + std::to_string(extra + 1) + " found)");
    }
    // With one credential left the read answers again.
    s.platform.store.duplicates = 0;
    EXPECT_EQ(s.ok(R"({"cmd":"read_session_token"})"), Json("mine"));
    // The clear removes the remaining credential, so the next read is null.
    EXPECT_EQ(s.ok(R"({"cmd":"clear_session_token"})"), Json(nullptr));
    EXPECT_EQ(s.ok(R"({"cmd":"read_session_token"})"), Json(nullptr));
}

TEST(Builtins, WindowControlsActOnTheCallingWindow) {
    Started s;
    auto& main = s.platform.fake("main");
    main.calls.clear();
    EXPECT_EQ(s.ok(R"({"cmd":"window.is_maximized"})"), Json(false));
    s.ok(R"({"cmd":"window.toggle_maximize"})");
    // toggle_maximize flips the state that is_maximized reports.
    EXPECT_EQ(s.ok(R"({"cmd":"window.is_maximized"})"), Json(true));
    s.ok(R"({"cmd":"window.minimize"})");
    s.ok(R"({"cmd":"window.start_dragging"})");
    s.ok(R"({"cmd":"window.set_theme","args":{"theme":"dark"}})");
    // A null theme is passed on as "system".
    s.ok(R"({"cmd":"window.set_theme","args":{"theme":null}})");
    s.ok(R"({"cmd":"window.close"})");
    // Only actions are recorded: the is_maximized queries do not appear.
    EXPECT_EQ(main.calls, (std::vector<std::string>{"toggle_maximize", "minimize", "start_dragging", "set_theme:dark",
                                                    "set_theme:system", "close"}));
    // Theme values are case-sensitive, so "Dark" is an invalid argument.
    EXPECT_NE(s.rejected(R"({"cmd":"window.set_theme","args":{"theme":"Dark"}})").find("invalid args `theme`"),
              std::string::npos);
}

// The calling window comes from the shell, never from the page's arguments.
TEST(Builtins, ThePagesArgumentsDoNotChooseTheWindow) {
    Started s;
    WindowSpec other;
    other.label = "plaid-link";
    // A second window is created and registered with events so that it could be targeted.
    ASSERT_TRUE(s.platform.create_window(other).ok());
    s.shell.events().add_window("plaid-link");
    auto& main = s.platform.fake("main");
    main.calls.clear();
    // The __window and window arguments are ignored; the minimize goes to the window that sent the
    // message.
    s.ok(R"({"cmd":"window.minimize","args":{"__window":"plaid-link","window":"plaid-link"}})");
    s.ok(R"({"cmd":"event.listen","args":{"event":"menu","__window":"plaid-link"}})");
    EXPECT_EQ(main.calls, std::vector<std::string>{"minimize"});
    EXPECT_TRUE(s.platform.fake("plaid-link").calls.empty());
    // The listen also counts under the sending window, despite its __window argument.
    EXPECT_EQ(s.shell.events().subscriber_count("main", "menu"), 1u);
    EXPECT_EQ(s.shell.events().subscriber_count("plaid-link", "menu"), 0u);
}

TEST(MainWindow, ShowsOnlyTheAppAndHandsWebAddressesToTheOpener) {
    Started s;
    const WindowSpec& spec = s.platform.main_spec;
    // The bridge origin is scheme and host only, with no trailing slash.
    EXPECT_EQ(spec.bridge_origin, "fenmor-app://localhost");
    ASSERT_TRUE(spec.allow_navigation && spec.popup);
    struct Case {
        const char* url;
        bool loads;
        bool opened;
    };
    // Only addresses on exactly the app's host, with no port, load. http, https and mailto
    // addresses are handed to the opener and refused, while file, about and javascript are simply
    // refused. A blob address loads only when its inner origin is exactly the app's and a path
    // follows.
    const Case cases[] = {
        {"fenmor-app://localhost/", true, false},
        {"fenmor-app://localhost/accounts?x=1#top", true, false},
        {"fenmor-app://localhost", true, false},
        {"fenmor-app://localhost.evil.test/", false, false},
        {"fenmor-app://localhost:81/", false, false},
        {"http://127.0.0.1:8787/", false, true},
        {"https://evil.test/fenmor-app://localhost/", false, true},
        {"mailto:support@fenmor.app", false, true},
        {"file:///etc/passwd", false, false},
        {"about:blank", false, false},
        {"javascript:alert(1)", false, false},
        // Object addresses load only when the app's page made them.
        {"blob:fenmor-app://localhost/6b1f0c3e-8d2a-4c1e-9f3b-2a7d5e0c9b14", true, false},
        {"blob:fenmor-app://localhost.evil.test/6b1f0c3e", false, false},
        {"blob:fenmor-app://localhost:81/6b1f0c3e", false, false},
        {"blob:fenmor-app://localhost", false, false},
        {"blob:https://evil.test/6b1f0c3e", false, false},
        {"blob:null/6b1f0c3e", false, false},
        {"xblob:fenmor-app://localhost/6b1f0c3e", false, false},
    };
    for (const auto& c : cases) {
        s.platform.opened.clear();
        EXPECT_EQ(spec.allow_navigation(c.url), c.loads) << c.url;
        EXPECT_EQ(s.platform.opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{})
            << c.url;
    }
    // A pop-up never loads, not even the app's own address; web addresses go to the opener.
    for (const auto& [url, opened] : {std::pair{"fenmor-app://localhost/accounts", false},
                                      std::pair{"https://fenmor.app/help", true},
                                      std::pair{"file:///etc/passwd", false}}) {
        s.platform.opened.clear();
        // A pop-up's return value is ignored; only what reached the opener is checked.
        spec.popup(url);
        EXPECT_EQ(s.platform.opened.size(), opened ? 1u : 0u) << url;
    }
}

TEST(MainWindow, SavesOnlyTheAppsOwnObjectAddresses) {
    Started s;
    const WindowSpec& spec = s.platform.main_spec;
    ASSERT_TRUE(spec.allow_download);
    // Only blob addresses of the app's exact origin may be saved; plain app addresses, data, web,
    // file and other blob origins may not.
    for (const auto& [url, saved] : {std::pair{"blob:fenmor-app://localhost/6b1f0c3e-8d2a", true},
                                     std::pair{"fenmor-app://localhost/report.pdf", false},
                                     std::pair{"blob:fenmor-app://localhost.evil.test/6b1f", false},
                                     std::pair{"blob:https://evil.test/6b1f", false},
                                     std::pair{"https://evil.test/report.pdf", false},
                                     std::pair{"data:application/pdf;base64,JVBERi0=", false},
                                     std::pair{"file:///etc/passwd", false}}) {
        EXPECT_EQ(spec.allow_download(url), saved) << url;
    }
}

TEST(Downloads, SuggestedNamesAreMadeSafe) {
    // Path separators, leading dots and spaces and control characters are removed, non-ASCII
    // letters are kept, and a name that ends up empty becomes "download".
    const std::pair<std::string, std::string> cases[] = {
        {"fenmor-march-2026.pdf", "fenmor-march-2026.pdf"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "etcpasswd"},
        {"..\\windows\\win.ini", "windowswin.ini"},
        {".hidden", "hidden"},
        {" . .profile ", "profile"},
        {"line\nbreak\t\x7f.csv", "linebreak.csv"},
        {"Überweisungen März.csv", "Überweisungen März.csv"},
        {"", "download"},
        {"...", "download"},
        {"/", "download"},
    };
    for (const auto& [suggested, saved] : cases) EXPECT_EQ(safe_download_name(suggested), saved) << suggested;

    // A long name is cut between characters and keeps its extension.
    std::string long_name = "a";
    // The name is 1 + 150 * 2 + 4 = 305 bytes, since each é is two bytes in UTF-8.
    for (int i = 0; i < 150; ++i) long_name += "é";
    std::string cut = safe_download_name(long_name + ".pdf");
    EXPECT_LE(cut.size(), max_download_name);
    EXPECT_EQ(cut.substr(cut.size() - 4), ".pdf");
    // The cut may drop only whole é pairs, so the part between "a" and ".pdf" has an even length.
    EXPECT_EQ(cut.substr(1, cut.size() - 5).size() % 2, 0u) << "a character was cut in two";
}

TEST(Downloads, ATakenNameIsNumberedBeforeTheExtension) {
    // The number goes before the last dot, or at the end when there is none, so "v1.2 notes.txt"
    // keeps "1.2".
    EXPECT_EQ(numbered_download_name("fenmor-march-2026.pdf", 1), "fenmor-march-2026 (1).pdf");
    EXPECT_EQ(numbered_download_name("transactions.csv", 12), "transactions (12).csv");
    EXPECT_EQ(numbered_download_name("README", 2), "README (2)");
    EXPECT_EQ(numbered_download_name("v1.2 notes.txt", 1), "v1.2 notes (1).txt");
}

TEST(Builtins, OpenerTakesOnlyWebMailAndPhoneAddresses) {
    Started s;
    // http, https, mailto and tel addresses are opened.
    for (const char* url :
         {"https://fenmor.example/help", "http://x.test", "mailto:help@fenmor.example", "tel:+15551234"}) {
        s.ok(Json{{"cmd", "opener.open_url"}, {"args", {{"url", url}}}}.dump());
    }
    // Every other scheme is refused, and so is an upper-case "HTTPS", so the scheme match is
    // case-sensitive.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "fenmor://plaid/complete", "HTTPS://x.test",
                            "ftp://x.test", "/usr/bin/xterm", "smb://host/share"}) {
        EXPECT_EQ(s.rejected(Json{{"cmd", "opener.open_url"}, {"args", {{"url", url}}}}.dump()),
                  std::string("not allowed to open ") + url);
    }
    // Naming a program with "with" is refused even for an allowed address.
    EXPECT_EQ(s.rejected(R"({"cmd":"opener.open_url","args":{"url":"https://x.test","with":"/bin/sh"}})"),
              "opening with a named program is not allowed");
    // Only the four allowed addresses reached the opener.
    EXPECT_EQ(s.platform.opened.size(), 4u);
    // Notification permission reports as granted.
    EXPECT_EQ(s.ok(R"({"cmd":"notification.is_permission_granted"})"), Json(true));
}

TEST(Events, SubscribersGetTheirEventsAndUnsubscribeRemovesThem) {
    Started s;
    auto& main = s.platform.fake("main");
    s.ok(R"({"cmd":"bridge.ready"})");
    Json a = s.ok(R"({"cmd":"event.listen","args":{"event":"menu"}})");
    Json b = s.ok(R"({"cmd":"event.listen","args":{"event":"menu","target":"main"}})");
    // A listen targeting another window is accepted, yet that window gets none of the scripts
    // below.
    s.ok(R"({"cmd":"event.listen","args":{"event":"menu","target":"plaid-link"}})");
    s.shell.events().emit("menu", Json{{"action", "reload"}});
    s.shell.events().emit("update-ready", Json{{"version", "1.0.0"}});  // nobody listens: nothing sent
    // Two main subscriptions to "menu" still produce a single script.
    ASSERT_EQ(main.scripts.size(), 1u);
    EXPECT_NE(main.scripts[0].find(R"("payload":{"action":"reload"})"), std::string::npos);

    s.shell.events().emit("menu", nullptr, std::string("main"));
    ASSERT_EQ(main.scripts.size(), 2u);
    // A targeted emit lists the receiving subscription ids in subscription order.
    EXPECT_NE(main.scripts[1].find("\"ids\":[" + a.dump() + "," + b.dump() + "]"), std::string::npos);

    s.ok(Json{{"cmd", "event.unlisten"}, {"args", {{"event", "menu"}, {"id", a}}}}.dump());
    // Two remain, b and the listen targeting the other window, so subscriptions count under the
    // window that made them.
    EXPECT_EQ(s.shell.events().subscriber_count("main", "menu"), 2u);
}

TEST(Events, ALoadingPageIsSentNothingAndTheFirstSubscriberHearsTheNextEvent) {
    Started s;
    auto& main = s.platform.fake("main");
    s.ok(R"({"cmd":"bridge.ready"})");
    s.ok(R"({"cmd":"event.listen","args":{"event":"menu"}})");
    // A reload: the old page's subscriptions go with it, and nothing is
    // evaluated into the loading page, nor kept for it.
    s.shell.events().page_started("main");
    s.shell.events().emit("menu", Json{{"action", "reload"}});
    // Nothing is evaluated into the loading page or kept for it.
    EXPECT_TRUE(main.scripts.empty());
    EXPECT_EQ(s.shell.events().subscriber_count("main", "menu"), 0u);
    // A page that subscribes before (or without) reporting ready hears the
    // next event at once; what was sent while it loaded is not replayed.
    s.ok(R"({"cmd":"event.listen","args":{"event":"menu"}})");
    s.shell.events().emit("menu", Json{{"action", "toggle-theme"}});
    // The new subscription hears the next event before the page reports ready.
    ASSERT_EQ(main.scripts.size(), 1u);
    EXPECT_NE(main.scripts[0].find("toggle-theme"), std::string::npos);
    s.ok(R"({"cmd":"bridge.ready"})");
    // bridge.ready replays nothing.
    EXPECT_EQ(main.scripts.size(), 1u);
}

TEST(Events, APayloadThatIsNotUtf8IsSentWithoutThrowing) {
    Started s;
    auto& main = s.platform.fake("main");
    s.ok(R"({"cmd":"event.listen","args":{"event":"deep-link.new-url"}})");
    // An invalid byte in the payload does not make emit throw.
    EXPECT_NO_THROW(s.shell.events().emit("deep-link.new-url", Json::array({"fenmor://x\377"})));
    ASSERT_EQ(main.scripts.size(), 1u);
    // The byte reaches the script as a replacement sequence, not as its raw value.
    EXPECT_NE(main.scripts[0].find("fenmor://x\xef\xbf\xbd"), std::string::npos);
}

}  // namespace
}  // namespace fenmor
