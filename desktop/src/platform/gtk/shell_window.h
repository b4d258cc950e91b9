#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "menu.h"
#include "platform.h"

namespace fenmor::gtk {

// A shell window: a GtkApplicationWindow holding one web view. Created and
// owned by the platform, which drops it when the toolkit destroys the window.
class GtkShellWindow : public PlatformWindow {
public:
    // Tags `window` and `view` with `label` (see window_label).
    GtkShellWindow(std::string label, GtkWidget* window, WebKitWebView* view);

    const std::string& label() const override { return label_; }
    void show() override;
    void unminimize() override;
    void focus() override;
    void minimize() override;
    void toggle_maximize() override;
    void close() override;
    bool is_maximized() const override;
    void start_dragging() override;
    void set_theme(std::optional<Theme> theme) override;
    Theme theme() const override;
    Result<void> set_background(config::Rgba colour) override;
    Result<void> set_webview_background(config::Rgba colour) override;
    Result<void> set_decorations(bool on) override;
    Result<void> set_shadow(bool on) override;
    Result<void> hide_menu_bar() override;
    Result<void> set_icon(const Image& icon) override;
    void evaluate_script(const std::string& script) override;
    void on_destroyed(std::function<void()> handler) override { destroyed_handler_ = std::move(handler); }

    // A standard menu item (other than quit) acting on this window: window
    // items on the window, editing items on the page.
    void standard_item(StandardItem item);
    // The window's size changed since the last call; false for the first size.
    bool resized(int width, int height);
    // Tells the on_destroyed handler, if any.
    void destroyed() const;

    GtkWidget* widget() const { return window_; }
    WebKitWebView* view() const { return view_; }

private:
    std::string label_;
    GtkWidget* window_;
    WebKitWebView* view_;
    std::function<void()> destroyed_handler_;
    std::optional<bool> original_prefer_dark_;
    int last_width_ = -1;
    int last_height_ = -1;
};

// The label of the shell window that `object`, its GtkWindow or its web view,
// belongs to; empty for anything else. The one way from a toolkit object to
// its window.
std::string window_label(gpointer object);

}  // namespace fenmor::gtk
