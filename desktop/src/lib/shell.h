#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "asset_table.h"
#include "commands.h"
#include "events.h"
#include "link_window.h"
#include "pending_slot.h"
#include "platform.h"
#include "updater.h"

namespace fenmor {

// Built-in event names of the bridge.
inline constexpr std::string_view event_deep_link = "deep-link.new-url";
inline constexpr std::string_view event_window_resized = "window.resized";

// The shell assembled on a platform: start-up order, the command handler,
// the built-in operations of the bridge, deep links and the main window's
// chrome.
class Shell {
public:
    // An empty endpoint in `updates` means no update checks.
    Shell(Platform& platform, const AssetTable& assets, UpdateSettings updates = {});

    // Builds the shell and runs until the application ends; the exit status.
    int run();

    // Entry points the platform calls (public for tests).
    void handle_message(const std::string& window, const std::string& message, const Reply& reply);
    void second_instance(const std::vector<std::string>& args);
    Result<void> setup();
    // A chosen menu item.
    void menu_item(const std::string& id);
    std::pair<std::string, std::string> serve(std::string_view path) const;

    EventHub& events() { return events_; }
    PendingSlot& pending() { return pending_; }
    [[nodiscard]] const UpdateTask& update_task() const { return update_task_; }
    LinkWindow& link_window() { return link_window_; }
    [[nodiscard]] const std::optional<std::vector<std::string>>& current_urls() const { return current_urls_; }
    [[nodiscard]] WindowSpec main_window_spec() const;

private:
    void install_commands();
    void install_update(const Reply& reply);
    void install_builtins();
    Result<void> apply_main_chrome();
    void new_urls(const std::vector<std::string>& urls);
    void bring_forward();
    CommandResult set_theme_icon(const Json& args);
    Result<Image> theme_icon(std::string_view name) const;

    Platform& platform_;
    const AssetTable& assets_;
    CommandTable commands_;
    CommandTable builtins_;
    EventHub events_;
    LinkWindow link_window_;
    PendingSlot pending_;
    UpdateTask update_task_;
    std::optional<std::vector<std::string>> current_urls_;
    std::vector<std::function<void(const std::vector<std::string>&)>> url_listeners_;
    // Windows whose pages may use the bridge.
    std::set<std::string, std::less<>> bridge_windows_{std::string(config::main_label)};
};

// Program entry: builds the platform and the shell and runs them.
int run(int argc, char** argv);

}  // namespace fenmor
