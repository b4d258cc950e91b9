/*
 * Tests the bank-link window. parse_absolute_url and is_link_completion are checked as plain
 * functions. LinkShell then drives a started Shell on the fake platform through open_link_window
 * and close_link_window messages, and reads back what the fake recorded. An open made while a
 * bank-link window exists asks that window to close and holds its reply. The open finishes only
 * when platform.destroy removes the old window, so the tests call destroy to let a waiting open
 * build its window or to produce the closed event.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "link_window.h"
#include "shell.h"
#include "url.h"

namespace fenmor {
namespace {

using testing::FakePlatform;

TEST(Url, AbsoluteAddressesParseAndFaultsCarryTheParsersText) {
    struct Case {
        const char* input;
        const char* error;  // nullptr: parses
    };
    // Rows with nullptr must parse. Every other row must fail with exactly that text, and the
    // empty string, a bare path, a scheme-less host and a scheme starting with a digit all fail as
    // relative.
    const Case cases[] = {
        {"https://link.example.com/hosted?token=abc", nullptr},
        {"  http://127.0.0.1:8787/link/x \n", nullptr},
        {"fenmor://plaid/complete", nullptr},
        {"about:blank", nullptr},
        {"file:///tmp/page.html", nullptr},
        {"https://[::1]:443/", nullptr},
        {"", "relative URL without a base"},
        {"/plaid/complete", "relative URL without a base"},
        {"link.example.com/hosted", "relative URL without a base"},
        {"1http://host/", "relative URL without a base"},
        {"https://", "empty host"},
        {"https://host:99999/", "invalid port number"},
        {"https://host:8a/", "invalid port number"},
        {"https://ho st/", "invalid domain character"},
        {"https://[::g]/", "invalid IPv6 address"},
    };
    for (const auto& c : cases) {
        auto r = parse_absolute_url(c.input);
        if (c.error == nullptr) {
            // error() is read only when r failed, so a passing row prints an empty reason.
            EXPECT_TRUE(r.ok()) << c.input << ": " << (r.ok() ? "" : r.error());
        } else {
            // ASSERT ends the row's checks before error() is read on a result that unexpectedly
            // succeeded.
            ASSERT_FALSE(r.ok()) << c.input;
            EXPECT_EQ(r.error(), c.error) << c.input;
        }
    }
    // Surrounding spaces are trimmed and the tab inside the path is dropped rather than encoded,
    // so the value joins "x" and "y" directly.
    EXPECT_EQ(parse_absolute_url(" https://a.example/x\ty ").value(), "https://a.example/xy");
}

TEST(Url, OnlyTheExactCompletionPathCounts) {
    // Only a path of exactly /plaid/complete counts, whatever the scheme, credentials, port, query
    // or fragment. A trailing slash, a longer last segment, an extra leading segment or a
    // percent-encoded slash does not count, and "fenmor:/plaid/complete" has no authority, so its
    // whole path matches.
    const std::pair<const char*, bool> cases[] = {
        {"https://link.example.com/plaid/complete", true},
        {"http://127.0.0.1:8787/plaid/complete?status=ok#done", true},
        {"fenmor-app://localhost/plaid/complete", true},
        {"https://user:pw@host:99/plaid/complete", true},
        {"https://host/plaid/complete/", false},
        {"https://host/plaid/completed", false},
        {"https://host/x/plaid/complete", false},
        {"https://host/plaid/complete%2F", false},
        {"fenmor://plaid/complete", false},  // host "plaid", path "/complete"
        {"fenmor:/plaid/complete", true},
        {"https://plaid/complete", false},
        {"about:blank", false},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(is_link_completion(url), expected) << url;
}

// A started shell whose main page listens for the two bank-link events.
struct LinkShell {
    // Declared before shell, so it is constructed first for shell to be built from and is
    // destroyed after it.
    FakePlatform platform;
    Shell shell{platform, embedded_assets()};
    // Subscribes the main page to both bank-link events and only then reports the bridge ready, so
    // every later emit of either event becomes a script evaluated in the main window.
    LinkShell() {
        shell.run();
        for (const char* event : {"plaid-link-complete", "plaid-link-closed"}) {
            // The event names contain no quotes, so plain concatenation yields valid JSON here.
            call(std::string(R"({"cmd":"event.listen","args":{"event":")") + event + "\"}}");
        }
        call(R"({"cmd":"bridge.ready"})");
    }
    // The reply, or nothing while the call is still open.
    std::optional<CommandResult> call(const std::string& message, const std::string& window = "main") {
        std::optional<CommandResult> out;
        // A finished command calls the callback before handle_message returns; an open still
        // waiting for an old window leaves out empty.
        shell.handle_message(window, message, [&](CommandResult r) { out.emplace(std::move(r)); });
        return out;
    }
    std::optional<CommandResult> open(const std::string& url) {
        // Json(url).dump() quotes and escapes the address, so any text, even empty or with spaces,
        // is sent as one JSON string.
        return call(R"({"cmd":"open_link_window","args":{"url":)" + Json(url).dump() + "}}");
    }
    // Bank-link events the main page has received, in order.
    std::vector<std::string> events() {
        std::vector<std::string> seen;
        // Scripts are scanned in the order they were evaluated, and a name is matched only with
        // its surrounding quotes so one event name cannot match inside another.
        for (const auto& script : platform.fake("main").scripts) {
            for (const char* e : {"plaid-link-complete", "plaid-link-closed"}) {
                if (script.find(std::string("\"") + e + "\"") != std::string::npos) seen.emplace_back(e);
            }
        }
        return seen;
    }
    // Bank-link windows built so far.
    std::vector<WindowSpec> built() {
        std::vector<WindowSpec> out;
        for (const auto& spec : platform.specs) {
            // platform.specs records every created window in creation order; only bank-link ones
            // are kept, so back() is the newest.
            if (spec.label == "plaid-link") out.push_back(spec);
        }
        return out;
    }
    std::size_t closes() {
        // These are close requests recorded on the fake window; the window stays until
        // platform.destroy is called.
        auto& calls = platform.fake("plaid-link").calls;
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "close"));
    }
};

TEST(LinkWindow, OpensTheFixedWindowWithoutBridgeOrMenu) {
    LinkShell s;
    auto r = s.open("https://link.example.com/hosted?token=t1");
    // r has a value because no earlier window blocks this open, and a successful open replies with
    // null.
    ASSERT_TRUE(r && r->ok());
    EXPECT_EQ(r->value(), Json(nullptr));
    const WindowSpec spec = s.built().back();
    EXPECT_EQ(spec.label, "plaid-link");
    EXPECT_EQ(spec.title, "Connect a bank");
    EXPECT_EQ(spec.url, "https://link.example.com/hosted?token=t1");
    EXPECT_EQ((std::vector<int>{spec.width, spec.height}), (std::vector<int>{460, 720}));
    EXPECT_FALSE(spec.resizable);
    EXPECT_TRUE(spec.always_on_top);
    EXPECT_TRUE(spec.centered);
    // With no bridge and no notice origin the page gets no shell access, which the call below
    // confirms.
    EXPECT_FALSE(spec.bridge);
    EXPECT_TRUE(spec.notice_origin.empty());
    // The new window gets exactly these two calls: the menu bar is hidden before it is shown.
    EXPECT_EQ(s.platform.fake("plaid-link").calls, (std::vector<std::string>{"hide_menu_bar", "show"}));
    // Its page cannot use the bridge at all.
    auto from_link = s.call(R"({"cmd":"read_session_token"})", "plaid-link");
    ASSERT_TRUE(from_link && !from_link->ok());
    EXPECT_EQ(from_link->error(), "window plaid-link has no access to the shell");
}

TEST(LinkWindow, InvalidAddressesRejectWithTheParsersTextAndOpenNothing) {
    LinkShell s;
    for (const char* url : {"", "not a url"}) {
        auto r = s.open(url);
        ASSERT_TRUE(r && !r->ok());
        // Both fail as relative: "not a url" has no scheme, and the empty string fails the same
        // way.
        EXPECT_EQ(r->error(), "relative URL without a base");
    }
    auto missing = s.call(R"({"cmd":"open_link_window"})");
    ASSERT_TRUE(missing && !missing->ok());
    EXPECT_EQ(missing->error(), "command open_link_window missing required key url");
    // No failed open, including the one missing its url key, built a window.
    EXPECT_TRUE(s.built().empty());
    // An invalid address still asks an open window to close.
    s.open("https://link.example.com/a");
    s.open("relative/path");
    // The first open built a window; the second, though its address is invalid, still asked that
    // window to close, giving one close.
    EXPECT_EQ(s.closes(), 1u);
}

TEST(LinkWindow, CompletionNavigationReportsClosesAndIsRefused) {
    LinkShell s;
    s.open("https://link.example.com/hosted");
    // allow_navigation returns whether the page may load an address; returning false refuses it.
    auto allow = s.built().back().allow_navigation;
    ASSERT_TRUE(allow);
    // None of these is exactly the completion path, so they load and nothing is reported or
    // closed.
    EXPECT_TRUE(allow("https://link.example.com/hosted/step2"));
    EXPECT_TRUE(allow("https://elsewhere.example/plaid/complete/"));
    EXPECT_TRUE(allow("fenmor://plaid/complete"));
    EXPECT_TRUE(s.events().empty());
    EXPECT_EQ(s.closes(), 0u);

    // The completion address is refused, the complete event is sent and one close is requested;
    // its query does not change the match.
    EXPECT_FALSE(allow("https://elsewhere.example/plaid/complete?public_token=x"));
    EXPECT_EQ(s.events(), std::vector<std::string>{"plaid-link-complete"});
    EXPECT_EQ(s.closes(), 1u);
    s.platform.destroy("plaid-link");
    // The closed event follows only once the platform actually destroys the window, so the order
    // is complete, then closed.
    EXPECT_EQ(s.events(), (std::vector<std::string>{"plaid-link-complete", "plaid-link-closed"}));
}

TEST(LinkWindow, ClosingByHandOrCommandSendsOnlyClosed) {
    LinkShell s;
    s.open("https://link.example.com/hosted");
    s.platform.destroy("plaid-link");
    // A window closed by the user sends only closed, never complete.
    EXPECT_EQ(s.events(), std::vector<std::string>{"plaid-link-closed"});

    // With no window the command does nothing and still resolves.
    auto r = s.call(R"({"cmd":"close_link_window"})");
    ASSERT_TRUE(r && r->ok());
    s.open("https://link.example.com/again");
    s.call(R"({"cmd":"close_link_window"})");
    // With a window open the command requests exactly one close.
    EXPECT_EQ(s.closes(), 1u);
}

TEST(LinkWindow, ReplacingWaitsForTheOldWindowToGo) {
    LinkShell s;
    s.open("https://link.example.com/first");
    auto second = s.open("https://link.example.com/second");
    // The old window still holds the bank-link label, so the second open waits with no reply
    // instead of building a window.
    EXPECT_FALSE(second.has_value()) << "built while the old window still held the label";
    EXPECT_EQ(s.closes(), 1u);
    EXPECT_EQ(s.built().size(), 1u);

    s.platform.destroy("plaid-link");
    // Destroying the old window lets the waiting open build its own window from the second
    // address.
    EXPECT_EQ(s.built().size(), 2u);
    EXPECT_EQ(s.built().back().url, "https://link.example.com/second");
    EXPECT_EQ(s.events(), std::vector<std::string>{"plaid-link-closed"});
    // The fake for the label is now the new window, and it got only the usual hide and show calls.
    EXPECT_EQ(s.platform.fake("plaid-link").calls, (std::vector<std::string>{"hide_menu_bar", "show"}));
}

TEST(LinkWindow, AnOpenStillWaitingIsOvertakenByANewerOne) {
    LinkShell s;
    s.open("https://link.example.com/first");
    std::optional<CommandResult> second;
    s.shell.handle_message("main", R"({"cmd":"open_link_window","args":{"url":"https://link.example.com/second"}})",
                           [&](CommandResult r) { second.emplace(std::move(r)); });
    auto third = s.open("https://link.example.com/third");
    // The third open overtook the second, which is rejected at once with the replacement text
    // while the third waits in its place.
    ASSERT_TRUE(second && !second->ok());
    EXPECT_EQ(second->error(), "replaced by a newer bank-link window");
    s.platform.destroy("plaid-link");
    // Once the old window is gone, the window built is the third's.
    EXPECT_EQ(s.built().back().url, "https://link.example.com/third");
}

TEST(LinkWindow, ClosingCancelsAnOpenStillWaiting) {
    LinkShell s;
    s.open("https://link.example.com/first");
    std::optional<CommandResult> waiting;
    s.shell.handle_message("main", R"({"cmd":"open_link_window","args":{"url":"https://link.example.com/second"}})",
                           [&](CommandResult r) { waiting.emplace(std::move(r)); });
    ASSERT_FALSE(waiting.has_value());
    auto closed = s.call(R"({"cmd":"close_link_window"})");
    ASSERT_TRUE(closed && closed->ok());
    // close_link_window resolves successfully and rejects the open that was still waiting.
    ASSERT_TRUE(waiting && !waiting->ok());
    EXPECT_EQ(waiting->error(), "the bank-link window was closed");
    s.platform.destroy("plaid-link");
    // The cancelled open builds nothing after the old window goes, and only that old window's
    // closed event is sent.
    EXPECT_EQ(s.built().size(), 1u) << "a window was built after the close";
    EXPECT_EQ(s.events(), std::vector<std::string>{"plaid-link-closed"});
}

}  // namespace
}  // namespace fenmor
