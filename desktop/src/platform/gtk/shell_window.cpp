/*
 * Wraps one GTK window and its WebKit web view behind the platform's window interface, passing
 * each call to the matching GTK or WebKit function. The constructor tags both toolkit objects with
 * the window's label under one data key, and window_label reads that tag back, so a signal handler
 * given only a widget or view can find its window. Per-window state kept here is the dark
 * preference seen before the first set_theme call, the last size passed to resized, and the
 * handler that destroyed calls.
 */
#include "shell_window.h"

#include "glib_ptr.h"
#include "images.h"
#include "system_theme.h"

namespace fenmor::gtk {

namespace {

// The key under which both the window and its web view hold their own copy of the label;
// window_label reads the same key.
constexpr const char* label_key = "fenmor-label";

// Scales each 0–255 channel to GDK's 0.0–1.0 range, e.g. r = 255 becomes 1.0 and a = 128 becomes
// about 0.502.
GdkRGBA to_gdk(config::Rgba c) {
    return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
}

}  // namespace

GtkShellWindow::GtkShellWindow(std::string label, GtkWidget* window, WebKitWebView* view)
    : label_(std::move(label)), window_(window), view_(view) {
    // Each object gets its own g_strdup copy, freed by g_free when the object is finalized, so the
    // tag does not depend on this wrapper's lifetime.
    g_object_set_data_full(G_OBJECT(window_), label_key, g_strdup(label_.c_str()), g_free);
    g_object_set_data_full(G_OBJECT(view_), label_key, g_strdup(label_.c_str()), g_free);
}

std::string window_label(gpointer object) {
    // An object that was never tagged gives null here, which becomes an empty label.
    const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(object), label_key));
    return label ? label : std::string();
}

void GtkShellWindow::show() {
    gtk_widget_show(window_);
}

void GtkShellWindow::unminimize() {
    gtk_window_deiconify(GTK_WINDOW(window_));
}

void GtkShellWindow::focus() {
    // Raises and focuses the window; GDK_CURRENT_TIME is passed because no input event timestamp
    // is at hand.
    gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME);
}

void GtkShellWindow::minimize() {
    gtk_window_iconify(GTK_WINDOW(window_));
}

void GtkShellWindow::toggle_maximize() {
    if (gtk_window_is_maximized(GTK_WINDOW(window_))) {
        gtk_window_unmaximize(GTK_WINDOW(window_));
    } else {
        gtk_window_maximize(GTK_WINDOW(window_));
    }
}

void GtkShellWindow::close() {
    gtk_window_close(GTK_WINDOW(window_));
}

bool GtkShellWindow::is_maximized() const {
    return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE;
}

void GtkShellWindow::start_dragging() {
    GdkDisplay* display = gtk_widget_get_display(window_);
    // The drag starts from where the default seat's pointer is now, since no button-press event is
    // available here.
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // Button 1 is given as the button that started the move, with the pointer position in screen
    // coordinates read just above.
    gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
}

void GtkShellWindow::set_theme(std::optional<Theme> theme) {
    GtkSettings* settings = gtk_widget_get_settings(window_);
    gboolean current = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
    // Records the toolkit's preference from before the first call, once only, so a later nullopt
    // theme restores it rather than whatever an earlier call set.
    if (!original_prefer_dark_) original_prefer_dark_ = current != FALSE;
    // Example: with an original preference of false, set_theme(dark) sets true, and
    // set_theme(nullopt) afterwards sets false again.
    bool dark = theme ? *theme == Theme::dark : *original_prefer_dark_;
    // Setting the preference reloads the whole toolkit theme (tens of milliseconds on the UI
    // thread), even to the value it already has; the page sets it at every start.
    if ((current != FALSE) == dark) return;
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

Theme GtkShellWindow::theme() const {
    // Reports the desktop's setting through system_theme, not the value set_theme last applied.
    return system_theme();
}

Result<void> GtkShellWindow::set_background(config::Rgba c) {
    GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
    // Alpha is written as a fraction for CSS, e.g. a = 128 gives 0.502, while the colour channels
    // stay integers from 0 to 255.
    GCharPtr rule(g_strdup_printf("window { background-color: rgba(%d,%d,%d,%.3f); }", c.r, c.g, c.b, c.a / 255.0));
    GErrorPtr error;
    // A CSS parse failure returns the GError's message and leaves the window's style unchanged.
    if (!gtk_css_provider_load_from_data(css.get(), rule.get(), -1, error.out())) return make_error(error.message());
    // Application priority places this rule above the theme's own window background.
    gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return {};
}

Result<void> GtkShellWindow::set_webview_background(config::Rgba c) {
    GdkRGBA rgba = to_gdk(c);
    // The web view fills its area with this colour behind the page content.
    webkit_web_view_set_background_color(view_, &rgba);
    return {};
}

Result<void> GtkShellWindow::set_decorations(bool on) {
    gtk_window_set_decorated(GTK_WINDOW(window_), on ? TRUE : FALSE);
    return {};
}

// GTK 3 draws a drop shadow only around client-side decorations, which a
// frameless window does not have; the compositor's own shadow applies.
Result<void> GtkShellWindow::set_shadow(bool) {
    return {};
}

Result<void> GtkShellWindow::hide_menu_bar() {
    // Only a GtkApplicationWindow has a menubar setting; for any other window this does nothing
    // and still succeeds.
    if (GTK_IS_APPLICATION_WINDOW(window_)) {
        gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
    }
    return {};
}

Result<void> GtkShellWindow::set_icon(const Image& icon) {
    // to_pixbuf yields null when the image cannot be converted, which becomes the error below.
    GObjectPtr<GdkPixbuf> pixbuf = to_pixbuf(icon);
    if (pixbuf == nullptr) return make_error("the window could not take the icon");
    gtk_window_set_icon(GTK_WINDOW(window_), pixbuf.get());
    return {};
}

void GtkShellWindow::evaluate_script(const std::string& script) {
    // Runs the script with no cancellable and no callback, so its result and any error are not
    // observed.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void GtkShellWindow::standard_item(StandardItem item) {
    // Window items act and return at once; editing items set this command name and reach the
    // single execute call below.
    const char* editing = nullptr;
    switch (item) {
        case StandardItem::close_window: close(); return;
        case StandardItem::minimize: minimize(); return;
        // Unlike toggle_maximize this only maximizes, so choosing it on a maximized window leaves
        // it maximized.
        case StandardItem::maximize: gtk_window_maximize(GTK_WINDOW(window_)); return;
        case StandardItem::undo: editing = WEBKIT_EDITING_COMMAND_UNDO; break;
        case StandardItem::redo: editing = WEBKIT_EDITING_COMMAND_REDO; break;
        case StandardItem::cut: editing = WEBKIT_EDITING_COMMAND_CUT; break;
        case StandardItem::copy: editing = WEBKIT_EDITING_COMMAND_COPY; break;
        case StandardItem::paste: editing = WEBKIT_EDITING_COMMAND_PASTE; break;
        case StandardItem::select_all: editing = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
        // Items without a case here are ignored.
        default: return;
    }
    webkit_web_view_execute_editing_command(view_, editing);
}

bool GtkShellWindow::resized(int width, int height) {
    // An unchanged size reports false without touching the stored size.
    if (width == last_width_ && height == last_height_) return false;
    // The stored width starts at -1, so the first size is only recorded. Example: 800x600 first
    // returns false, 800x600 again false, then 1024x600 true.
    const bool first = last_width_ < 0;
    last_width_ = width;
    last_height_ = height;
    return !first;
}

void GtkShellWindow::destroyed() const {
    // Without a registered on_destroyed handler this does nothing.
    if (destroyed_handler_) destroyed_handler_();
}

}  // namespace fenmor::gtk
