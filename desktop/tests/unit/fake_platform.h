/*
 * Test doubles for the Platform, PlatformWindow and CredentialStore interfaces that record each
 * request and let a test choose the answers. FakePlatform runs UI posts and thread work
 * immediately on the caller's thread, but holds background work and timers until the test calls
 * run_background or advance_clock. It owns its FakeWindows by label. run() stores the hooks,
 * creates the main window and calls the setup hook, so the other hooks are usable only after
 * run().
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform.h"

namespace fenmor::testing {

// Records what the shell asks of a window.
class FakeWindow : public PlatformWindow {
public:
    explicit FakeWindow(std::string label) : label_(std::move(label)) {}
    const std::string& label() const override { return label_; }
    void show() override { calls.push_back("show"); }
    void unminimize() override { calls.push_back("unminimize"); }
    void focus() override { calls.push_back("focus"); }
    void minimize() override { calls.push_back("minimize"); }
    // Flips the flag read by is_maximized, so two toggles return to the starting state.
    void toggle_maximize() override {
        maximized = !maximized;
        calls.push_back("toggle_maximize");
    }
    void close() override { calls.push_back("close"); }
    bool is_maximized() const override { return maximized; }
    void start_dragging() override { calls.push_back("start_dragging"); }
    void set_theme(std::optional<Theme> t) override {
        // A request with no theme means follow the system and is logged as "set_theme:system".
        calls.push_back(t ? (*t == Theme::dark ? "set_theme:dark" : "set_theme:light") : "set_theme:system");
    }
    // Returns the test-set system_theme, not the last set_theme request.
    Theme theme() const override { return system_theme; }
    Result<void> set_background(config::Rgba c) override {
        background = c;
        calls.push_back("set_background");
        return {};
    }
    Result<void> set_webview_background(config::Rgba c) override {
        webview_background = c;
        calls.push_back("set_webview_background");
        return {};
    }
    Result<void> set_decorations(bool on) override {
        calls.push_back(on ? "decorations:on" : "decorations:off");
        // The call is recorded even when fail_decorations makes it fail, so a test can check the
        // attempt.
        if (fail_decorations) return make_error("decorations failed");
        return {};
    }
    Result<void> set_shadow(bool on) override {
        calls.push_back(on ? "shadow:on" : "shadow:off");
        return {};
    }
    Result<void> hide_menu_bar() override {
        calls.push_back("hide_menu_bar");
        return {};
    }
    Result<void> set_icon(const Image& image) override {
        icon = image;
        return {};
    }
    void evaluate_script(const std::string& script) override { scripts.push_back(script); }
    void on_destroyed(std::function<void()> handler) override { destroyed_handler = std::move(handler); }

    // Each recorded request in order, as a label such as "show" or "shadow:off"; set_icon and
    // evaluate_script are kept in their own fields instead.
    std::vector<std::string> calls;
    std::vector<std::string> scripts;
    bool maximized = false;
    bool fail_decorations = false;
    Theme system_theme = Theme::light;
    std::optional<Image> icon;
    // Set by on_destroyed and called by FakePlatform::destroy.
    std::function<void()> destroyed_handler;
    config::Rgba background{};
    config::Rgba webview_background{};

private:
    std::string label_;
};

class FakeCredentials : public CredentialStore {
public:
    // unreachable takes precedence over everything, and a missing pair gives a default
    // CredentialMatch. With duplicates set, a found pair gives CredentialMatch{1 + duplicates,
    // nullopt} and withholds the secret, e.g. duplicates 2 gives {3, nullopt}.
    Result<CredentialMatch> read(std::string_view s, std::string_view a) override {
        if (unreachable) return make_error("Cannot reach the secret service");
        auto it = items.find(key(s, a));
        if (it == items.end()) return CredentialMatch{};
        if (duplicates > 0) return CredentialMatch{1 + duplicates, std::nullopt};
        return CredentialMatch{1, it->second};
    }
    Result<void> write(std::string_view s, std::string_view a, std::string_view secret) override {
        if (unreachable) return make_error("Cannot reach the secret service");
        items[key(s, a)] = std::string(secret);
        return {};
    }
    Result<void> remove(std::string_view s, std::string_view a) override {
        if (unreachable) return make_error("Cannot reach the secret service");
        items.erase(key(s, a));
        return {};
    }
    // Joins the two strings with "|", so ("x", "y") is stored as "x|y".
    static std::string key(std::string_view s, std::string_view a) { return std::string(s) + "|" + std::string(a); }

    std::map<std::string, std::string> items;
    // Further credentials that match every pair stored in `items`.
    std::size_t duplicates = 0;
    bool unreachable = false;
};

class FakePlatform : public Platform {
public:
    InstanceRole claim_single_instance() override { return role; }
    std::vector<std::string> arguments() const override { return args; }
    void configure_deep_links(std::vector<std::string> s) override { schemes = std::move(s); }
    Result<void> register_scheme(std::string_view scheme) override {
        registered.emplace_back(scheme);
        return {};
    }
    Result<void> open_url(const std::string& url) override {
        opened.push_back(url);
        return {};
    }
    bool notification_permission_granted() override { return true; }
    Result<void> install_menu(const std::vector<Submenu>& m, std::function<void(const std::string&)> on_item) override {
        menu = m;
        menu_handler = std::move(on_item);
        return {};
    }
    // Reads the PNG header only; the "pixels" are the file's bytes, so a test
    // can tell which file was decoded.
    Result<Image> decode_png(std::string_view bytes) override {
        // The PNG standard fixes 33 bytes as the minimum: the 8-byte signature, then the IHDR
        // chunk's length, type, 13 data bytes and CRC. Width and height are big-endian at offsets
        // 16 and 20, bit depth and colour type at 24 and 25.
        if (bytes.size() < 33 || bytes.substr(0, 8) != "\x89PNG\r\n\x1a\n" || bytes.substr(12, 4) != "IHDR") {
            return make_error("not a PNG image");
        }
        auto be32 = [&](std::size_t at) {
            return static_cast<int>((static_cast<unsigned char>(bytes[at]) << 24) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 16) |
                                    (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]));
        };
        Image image{be32(16), be32(20), std::vector<unsigned char>(bytes.begin(), bytes.end())};
        png_depth_and_colour = {static_cast<unsigned char>(bytes[24]), static_cast<unsigned char>(bytes[25])};
        return image;
    }
    // Records the requested stack size and runs the work at once on the calling thread.
    Result<void> run_on_thread(std::size_t stack, std::function<void()> work) override {
        thread_stack = stack;
        work();
        return {};
    }
    Result<PlatformWindow*> create_window(const WindowSpec& spec) override {
        // Labels are unique: a window with a label still in use is refused until destroy frees it.
        if (windows.count(spec.label)) return make_error("a window labelled " + spec.label + " already exists");
        specs.push_back(spec);
        auto& w = windows[spec.label];
        w = std::make_unique<FakeWindow>(spec.label);
        return w.get();
    }
    // The toolkit has destroyed the window: its label is free, then it reports.
    void destroy(const std::string& label) {
        // The window is moved out before erasing, so it stays alive while both handlers run. Its
        // label is already free by then, so a handler may create a window with the same label.
        auto window = std::move(windows.at(label));
        windows.erase(label);
        if (hooks.window_destroyed) hooks.window_destroyed(label);
        if (window->destroyed_handler) window->destroyed_handler();
    }
    PlatformWindow* window(std::string_view label) override {
        auto it = windows.find(std::string(label));
        return it == windows.end() ? nullptr : it->second.get();
    }
    FakeWindow& fake(const std::string& label) { return *windows.at(label); }
    CredentialStore& credentials() override { return store; }
    // Runs the task immediately, so code that posts to the UI thread finishes within the call.
    void post_to_ui(std::function<void()> task) override { task(); }
    // Background work waits in `background` until the test runs it; timers
    // wait in `timers` with their delay.
    void run_in_background(std::function<void()> work) override { background.push_back(std::move(work)); }
    void run_after(std::chrono::seconds delay, std::function<void()> task) override {
        timers.emplace_back(delay, std::move(task));
    }
    // The queue is taken first, so work queued while this runs waits for the next call instead of
    // running now or invalidating the loop.
    void run_background() {
        auto work = std::move(background);
        background.clear();
        for (auto& w : work) w();
    }
    // Fires the timers set so far.
    void advance_clock() {
        // The delay is ignored: every timer set so far fires, whatever its length; timers set by
        // these tasks wait for the next call.
        auto due = std::move(timers);
        timers.clear();
        for (auto& [delay, task] : due) task();
    }
    // Answers by address; an address without an answer is unreachable.
    Result<HttpAnswer> http_get(const std::string& url, std::size_t max_bytes, const std::string& agent) override {
        // Each request and the last user agent are recorded, even when the address has no answer.
        requests.push_back(url);
        user_agent = agent;
        auto it = http.find(url);
        if (it == http.end()) return make_error("could not connect to " + url);
        if (it->second.body.size() > max_bytes) return make_error("the answer is larger than the limit");
        return it->second;
    }
    Result<void> install_update(const std::string& package) override {
        // The package is recorded before install_error is checked, so a failed install still shows
        // what was attempted.
        installed.push_back(package);
        if (install_error) return make_error(*install_error);
        return {};
    }
    void quit() override { ++quits; }
    // Stores the spec and hooks, creates the main window, then calls hooks.setup and returns its
    // error or 0, with no event loop.
    Result<int> run(const WindowSpec& main, PlatformHooks h) override {
        main_spec = main;
        hooks = std::move(h);
        create_window(main);
        if (auto r = hooks.setup(); !r) return make_error(r.error());
        return 0;
    }

    std::vector<std::function<void()>> background;
    std::vector<std::pair<std::chrono::seconds, std::function<void()>>> timers;
    std::map<std::string, HttpAnswer> http;
    std::vector<std::string> requests;
    std::string user_agent;
    std::vector<std::string> installed;
    std::optional<std::string> install_error;
    int quits = 0;
    InstanceRole role = InstanceRole::primary;
    std::vector<std::string> args{"/usr/bin/fenmor"};
    std::vector<std::string> schemes;
    std::vector<std::string> registered;
    std::vector<std::string> opened;
    std::size_t thread_stack = 0;
    std::vector<Submenu> menu;
    std::function<void(const std::string&)> menu_handler;
    std::pair<int, int> png_depth_and_colour{};
    std::map<std::string, std::unique_ptr<FakeWindow>> windows;
    std::vector<WindowSpec> specs;
    FakeCredentials store;
    WindowSpec main_spec;
    PlatformHooks hooks;
};

}  // namespace fenmor::testing
