#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_config.h"
#include "commands.h"
#include "menu.h"
#include "result.h"
#include "updater.h"

// The seam between the shell's own logic and the window toolkit. Nothing in
// src/lib knows which toolkit sits behind it.
namespace fenmor {

enum class Theme { light, dark };

// A decoded image, 8-bit RGBA, rows without padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

struct WindowSpec {
    std::string label;
    std::string title;
    std::string url;
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
    bool resizable = true;
    bool always_on_top = false;
    bool centered = true;
    // Whether the page gets the script bridge. Only the main window has it.
    bool bridge = false;
    // The window's icon until set_icon replaces it.
    std::optional<Image> icon;
    // Asked before each top-level navigation of the window, the first page
    // included; false refuses the navigation. None: everything is allowed.
    std::function<bool(const std::string& url)> allow_navigation;
    // Whether what `url` holds may be saved as a download into the user's
    // Downloads folder. Asked for each download the page starts (any other is
    // cancelled), and for the top frame's page: an address it admits is saved
    // rather than shown. None: nothing is saved.
    std::function<bool(const std::string& url)> allow_download;
    // Called when the page asks for a new window (target=_blank,
    // window.open); no window is ever created for it. None: refused quietly.
    std::function<void(const std::string& url)> popup;
    // Where the bridge's script is injected and its messages are taken from
    // (top frame only); empty: any origin.
    std::string bridge_origin;
    // The origin whose pages may show desktop notices, in this window only;
    // every other window's, origin's and frame's notices are refused. Empty:
    // none. Only the main window has one.
    std::string notice_origin;
};

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;

    [[nodiscard]] virtual const std::string& label() const = 0;
    virtual void show() = 0;
    virtual void unminimize() = 0;
    virtual void focus() = 0;
    virtual void minimize() = 0;
    virtual void toggle_maximize() = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual bool is_maximized() const = 0;
    virtual void start_dragging() = 0;
    // Light or dark appearance; nothing follows the system.
    virtual void set_theme(std::optional<Theme> theme) = 0;
    // The system's light or dark setting as applied to this window.
    [[nodiscard]] virtual Theme theme() const = 0;
    virtual Result<void> set_background(config::Rgba colour) = 0;
    virtual Result<void> set_webview_background(config::Rgba colour) = 0;
    virtual Result<void> set_decorations(bool on) = 0;
    virtual Result<void> set_shadow(bool on) = 0;
    virtual Result<void> hide_menu_bar() = 0;
    virtual Result<void> set_icon(const Image& icon) = 0;
    // Runs a script in the window's page; the page must have loaded.
    virtual void evaluate_script(const std::string& script) = 0;
    // Called once the window has been destroyed and its label is free again.
    virtual void on_destroyed(std::function<void()> handler) = 0;
};

// What a lookup of a pair found: how many credentials match it, and the secret
// when exactly one does.
struct CredentialMatch {
    std::size_t count = 0;
    std::optional<std::string> secret;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // A count of 0 when no credential exists for the pair.
    virtual Result<CredentialMatch> read(std::string_view service, std::string_view account) = 0;
    // Creates or replaces the single credential of the pair.
    virtual Result<void> write(std::string_view service, std::string_view account, std::string_view secret) = 0;
    // Succeeds also when no credential exists.
    virtual Result<void> remove(std::string_view service, std::string_view account) = 0;
};

// What the toolkit calls back into. All of it runs on the UI thread.
struct PlatformHooks {
    // The main window exists; an error stops start-up.
    std::function<Result<void>()> setup;
    // Arguments (program path first) and working directory of a second start.
    std::function<void(const std::vector<std::string>& args, const std::string& cwd)> second_instance;
    // A message from the page of a window that has the bridge.
    std::function<void(const std::string& window, const std::string& message, const Reply& reply)> message;
    std::function<void(const std::string& window)> page_started;
    std::function<void(const std::string& window)> window_resized;
    std::function<void(const std::string& window)> window_destroyed;
    // Bytes and content type for a path of the private scheme.
    std::function<std::pair<std::string, std::string>(std::string_view path)> serve;
};

// handover_failed: another copy runs, but it did not take the arguments.
enum class InstanceRole { primary, handed_over, handover_failed };

class Platform {
public:
    virtual ~Platform() = default;

    // Claims the single instance. A second copy hands its arguments to the
    // running one and gets handed_over back, or handover_failed when the
    // running copy did not take them.
    virtual InstanceRole claim_single_instance() = 0;
    // The command line, program path first, without the backend's own flags.
    [[nodiscard]] virtual std::vector<std::string> arguments() const = 0;
    // Lets the deep-link facility know the schemes; nothing is registered yet.
    virtual void configure_deep_links(std::vector<std::string> schemes) = 0;
    // Registers a scheme with the desktop for the current user.
    virtual Result<void> register_scheme(std::string_view scheme) = 0;
    virtual Result<void> open_url(const std::string& url) = 0;
    virtual bool notification_permission_granted() = 0;
    // Installs the menu for the whole application; `on_item` gets the id of
    // every chosen item that is not a standard item.
    virtual Result<void> install_menu(const std::vector<Submenu>& menu,
                                      std::function<void(const std::string& id)> on_item) = 0;
    virtual Result<Image> decode_png(std::string_view bytes) = 0;

    // Runs `work` on a new thread with the given stack size and waits for it.
    virtual Result<void> run_on_thread(std::size_t stack_size, std::function<void()> work) = 0;

    virtual Result<PlatformWindow*> create_window(const WindowSpec& spec) = 0;
    virtual PlatformWindow* window(std::string_view label) = 0;
    virtual CredentialStore& credentials() = 0;
    // Runs `task` on the UI thread (at once when already there).
    virtual void post_to_ui(std::function<void()> task) = 0;
    // Runs `work` on a worker thread of its own, never on the UI thread.
    virtual void run_in_background(std::function<void()> work) = 0;
    // Runs `task` on the UI thread once `delay` has passed.
    virtual void run_after(std::chrono::seconds delay, std::function<void()> task) = 0;

    // The update facility. One GET whose body holds at most `max_bytes`,
    // into memory; blocking, so only for workers.
    virtual Result<HttpAnswer> http_get(const std::string& url, std::size_t max_bytes,
                                        const std::string& user_agent) = 0;
    // Puts `package`, a verified new build of the program, in place of the
    // running program and starts it with this run's arguments. On success the
    // new program runs and this one should end; on failure the old program is
    // still in place.
    virtual Result<void> install_update(const std::string& package) = 0;
    // Ends the event loop, and with it the program.
    virtual void quit() = 0;

    // Creates the main window from `main`, calls hooks.setup and runs the
    // event loop until the application ends. Returns the exit status.
    virtual Result<int> run(const WindowSpec& main, PlatformHooks hooks) = 0;
};

// The backend for this build's platform.
std::unique_ptr<Platform> make_platform(int argc, char** argv);

}  // namespace fenmor
