// GTK 3 + WebKitGTK backend of the platform interface.
#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>
#include <libsecret/secret.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "bridge_script.h"
#include "links.h"
#include "platform.h"

namespace fenmor {

namespace {

// Owns a GObject reference.
template <typename T>
struct GObjectPtr {
    T* ptr = nullptr;
    GObjectPtr() = default;
    explicit GObjectPtr(T* p) : ptr(p) {}
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    ~GObjectPtr() {
        if (ptr) g_object_unref(ptr);
    }
    T* get() const { return ptr; }
};

struct GErrorPtr {
    GError* error = nullptr;
    ~GErrorPtr() {
        if (error) g_error_free(error);
    }
    GError** out() { return &error; }
    explicit operator bool() const { return error != nullptr; }
    std::string message() const { return error ? error->message : "unknown error"; }
};

struct GCharPtr {
    gchar* p;
    explicit GCharPtr(gchar* v) : p(v) {}
    ~GCharPtr() { g_free(p); }
    GCharPtr(const GCharPtr&) = delete;
    GCharPtr& operator=(const GCharPtr&) = delete;
};

const SecretSchema* credential_schema() {
    static const SecretSchema schema = {
        "io.fenmor.desktop.Credential",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Secret Service through libsecret; attributes `service` and `account`.
class SecretServiceStore : public CredentialStore {
public:
    Result<CredentialMatch> read(std::string_view service, std::string_view account) override {
        std::string s(service), a(account);
        // A lookup alone answers one of several matches silently: count them first.
        GErrorPtr search_error;
        GList* matches = secret_password_search_sync(credential_schema(), SECRET_SEARCH_ALL, nullptr,
                                                     search_error.out(), "service", s.c_str(), "account", a.c_str(),
                                                     nullptr);
        if (search_error) return make_error(search_error.message());
        const std::size_t count = g_list_length(matches);
        g_list_free_full(matches, g_object_unref);
        if (count > 1) return CredentialMatch{count, std::nullopt};
        GErrorPtr error;
        gchar* secret = secret_password_lookup_sync(credential_schema(), nullptr, error.out(), "service", s.c_str(),
                                                    "account", a.c_str(), nullptr);
        if (error) return make_error(error.message());
        if (secret == nullptr) return CredentialMatch{};
        if (!g_utf8_validate(secret, -1, nullptr)) {
            secret_password_free(secret);
            return make_error("the stored secret is not valid UTF-8");
        }
        CredentialMatch out{1, std::string(secret)};
        secret_password_free(secret);
        return out;
    }

    Result<void> write(std::string_view service, std::string_view account, std::string_view secret) override {
        if (secret.find('\0') != std::string_view::npos) return make_error("the secret contains a NUL character");
        std::string s(service), a(account), value(secret);
        GErrorPtr error;
        secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, "Fenmor session", value.c_str(),
                                   nullptr, error.out(), "service", s.c_str(), "account", a.c_str(), nullptr);
        std::fill(value.begin(), value.end(), '\0');
        if (error) return make_error(error.message());
        return {};
    }

    Result<void> remove(std::string_view service, std::string_view account) override {
        std::string s(service), a(account);
        GErrorPtr error;
        secret_password_clear_sync(credential_schema(), nullptr, error.out(), "service", s.c_str(), "account",
                                   a.c_str(), nullptr);
        if (error) return make_error(error.message());
        return {};
    }
};

Theme system_theme() {
    const char* env = g_getenv("GTK_THEME");
    if (env != nullptr && g_str_has_suffix(env, ":dark")) return Theme::dark;
    GtkSettings* settings = gtk_settings_get_default();
    if (settings != nullptr) {
        gboolean prefer_dark = FALSE;
        gchar* name = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
        GCharPtr owned(name);
        if (prefer_dark) return Theme::dark;
        if (name != nullptr) {
            GCharPtr lower(g_ascii_strdown(name, -1));
            if (g_str_has_suffix(lower.p, "-dark") || g_str_has_suffix(lower.p, ":dark")) return Theme::dark;
        }
    }
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (schema != nullptr) {
        bool dark = false;
        if (g_settings_schema_has_key(schema, "color-scheme")) {
            GObjectPtr<GSettings> gs(g_settings_new("org.gnome.desktop.interface"));
            GCharPtr value(g_settings_get_string(gs.get(), "color-scheme"));
            dark = g_strcmp0(value.p, "prefer-dark") == 0;
        }
        g_settings_schema_unref(schema);
        if (dark) return Theme::dark;
    }
    return Theme::light;
}

GdkPixbuf* to_pixbuf(const Image& image) {
    GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

// "CmdOrCtrl+Shift+T" -> "<Primary><Shift>t"; nothing when it does not parse.
std::optional<std::string> gtk_accelerator(std::string_view accelerator) {
    std::string out;
    std::string_view rest = accelerator;
    while (true) {
        std::size_t plus = rest.find('+', 1);
        if (plus == std::string_view::npos) break;
        std::string_view modifier = rest.substr(0, plus);
        if (modifier == "CmdOrCtrl" || modifier == "Ctrl") {
            out += "<Primary>";
        } else if (modifier == "Shift") {
            out += "<Shift>";
        } else if (modifier == "Alt") {
            out += "<Alt>";
        } else {
            return std::nullopt;
        }
        rest = rest.substr(plus + 1);
    }
    if (rest == ",") {
        out += "comma";
    } else if (rest.size() == 1) {
        out += static_cast<char>(g_ascii_tolower(rest[0]));
    } else {
        out += rest;
    }
    guint key = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(out.c_str(), &key, &mods);
    if (key == 0) return std::nullopt;
    return out;
}

// "&" marks the mnemonic; GTK uses "_".
std::string gtk_label(std::string_view label) {
    std::string out;
    for (char c : label) {
        if (c == '_') {
            out += "__";
        } else if (c == '&') {
            out += '_';
        } else {
            out += c;
        }
    }
    return out;
}

struct StandardAction {
    StandardItem item;
    const char* name;
    const char* accel;
};

constexpr StandardAction standard_actions[] = {
    {StandardItem::close_window, "std-close-window", "<Primary>w"},
    {StandardItem::quit, "std-quit", "<Primary>q"},
    {StandardItem::undo, "std-undo", "<Primary>z"},
    {StandardItem::redo, "std-redo", "<Primary><Shift>z"},
    {StandardItem::cut, "std-cut", "<Primary>x"},
    {StandardItem::copy, "std-copy", "<Primary>c"},
    {StandardItem::paste, "std-paste", "<Primary>v"},
    {StandardItem::select_all, "std-select-all", "<Primary>a"},
    {StandardItem::minimize, "std-minimize", "<Primary>m"},
    {StandardItem::maximize, "std-maximize", nullptr},
};

GdkRGBA to_gdk(config::Rgba c) {
    return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
}

class GtkPlatform;

// A view's navigation check and pop-up handler (either may be empty).
struct NavigationPolicy {
    std::function<bool(const std::string&)> allow;
    std::function<void(const std::string&)> popup;
};

class GtkShellWindow : public PlatformWindow {
public:
    GtkShellWindow(std::string label, GtkWidget* window, WebKitWebView* view)
        : label_(std::move(label)), window_(window), view_(view) {}

    const std::string& label() const override { return label_; }
    void show() override { gtk_widget_show(window_); }
    void unminimize() override { gtk_window_deiconify(GTK_WINDOW(window_)); }
    void focus() override { gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME); }
    void minimize() override { gtk_window_iconify(GTK_WINDOW(window_)); }
    void toggle_maximize() override {
        if (gtk_window_is_maximized(GTK_WINDOW(window_))) {
            gtk_window_unmaximize(GTK_WINDOW(window_));
        } else {
            gtk_window_maximize(GTK_WINDOW(window_));
        }
    }
    void close() override { gtk_window_close(GTK_WINDOW(window_)); }
    bool is_maximized() const override { return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE; }
    void start_dragging() override {
        GdkDisplay* display = gtk_widget_get_display(window_);
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        gint x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
    }
    void set_theme(std::optional<Theme> theme) override {
        GtkSettings* settings = gtk_widget_get_settings(window_);
        if (!original_prefer_dark_) {
            gboolean prefer = FALSE;
            g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer, nullptr);
            original_prefer_dark_ = prefer != FALSE;
        }
        bool dark = theme ? *theme == Theme::dark : *original_prefer_dark_;
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
    }
    Theme theme() const override { return system_theme(); }
    Result<void> set_background(config::Rgba c) override {
        GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
        gchar* rule = g_strdup_printf("window { background-color: rgba(%d,%d,%d,%.3f); }", c.r, c.g, c.b, c.a / 255.0);
        GCharPtr owned(rule);
        GErrorPtr error;
        if (!gtk_css_provider_load_from_data(css.get(), rule, -1, error.out())) return make_error(error.message());
        gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css.get()),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return {};
    }
    Result<void> set_webview_background(config::Rgba c) override {
        GdkRGBA rgba = to_gdk(c);
        webkit_web_view_set_background_color(view_, &rgba);
        return {};
    }
    Result<void> set_decorations(bool on) override {
        gtk_window_set_decorated(GTK_WINDOW(window_), on ? TRUE : FALSE);
        return {};
    }
    // GTK 3 draws a drop shadow only around client-side decorations, which a
    // frameless window does not have; the compositor's own shadow applies.
    Result<void> set_shadow(bool) override { return {}; }
    Result<void> hide_menu_bar() override {
        if (GTK_IS_APPLICATION_WINDOW(window_)) {
            gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
        }
        return {};
    }
    Result<void> set_icon(const Image& icon) override {
        GdkPixbuf* pixbuf = to_pixbuf(icon);
        if (pixbuf == nullptr) return make_error("the window could not take the icon");
        gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
        g_object_unref(pixbuf);
        return {};
    }
    void evaluate_script(const std::string& script) override {
        webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }

    void on_destroyed(std::function<void()> handler) override { destroyed_handler = std::move(handler); }

    GtkWidget* widget() const { return window_; }
    WebKitWebView* view() const { return view_; }
    std::function<void()> destroyed_handler;
    int last_width = -1;
    int last_height = -1;

private:
    std::string label_;
    GtkWidget* window_;
    WebKitWebView* view_;
    std::optional<bool> original_prefer_dark_;
};

class GtkPlatform : public Platform {
public:
    GtkPlatform(int argc, char** argv) {
        for (int i = 0; i < argc; ++i) {
            std::string arg = argv[i];
#ifdef FENMOR_AUTOMATION
            if (arg == "--automation") {
                automation_ = true;
                continue;
            }
#endif
            args_.push_back(arg);
        }
        if (args_.empty()) args_.emplace_back("fenmor");
        g_set_prgname("fenmor");
        app_ = GTK_APPLICATION(g_object_new(GTK_TYPE_APPLICATION, "application-id",
                                            std::string(config::identifier).c_str(), "flags",
                                            G_APPLICATION_HANDLES_COMMAND_LINE, nullptr));
    }

    ~GtkPlatform() override {
        windows_.clear();
        if (context_) g_object_unref(context_);
        g_object_unref(app_);
    }

    InstanceRole claim_single_instance() override {
        GErrorPtr error;
        // Without a session bus registration fails and this copy runs alone.
        if (!g_application_register(G_APPLICATION(app_), nullptr, error.out())) return InstanceRole::primary;
        if (!g_application_get_is_remote(G_APPLICATION(app_))) return InstanceRole::primary;
        // Hands the command line to the running copy, which shows its window.
        std::vector<char*> argv;
        for (auto& a : args_) argv.push_back(a.data());
        int status = g_application_run(G_APPLICATION(app_), static_cast<int>(argv.size()), argv.data());
        return status == 0 ? InstanceRole::handed_over : InstanceRole::handover_failed;
    }

    std::vector<std::string> arguments() const override {
        return args_;
    }

    void configure_deep_links(std::vector<std::string> schemes) override {
        schemes_ = std::move(schemes);
    }

    Result<void> register_scheme(std::string_view scheme) override {
        std::string dir = std::string(g_get_user_data_dir()) + "/applications";
        if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return make_error("cannot create " + dir);
        GCharPtr exe(g_file_read_link("/proc/self/exe", nullptr));
        std::string mime;
        for (const auto& s : schemes_) mime += "x-scheme-handler/" + s + ";";
        auto program = desktop_entry_quote(exe.p ? exe.p : args_[0]);
        if (!program) return make_error(program.error());
        std::string entry = "[Desktop Entry]\nType=Application\nName=" + std::string(config::product_name) +
                            "\nExec=" + *program + " %u\nTerminal=false\nNoDisplay=true\nMimeType=" + mime + "\n";
        std::string path = dir + "/" + std::string(config::identifier) + ".desktop";
        GErrorPtr error;
        if (!g_file_set_contents(path.c_str(), entry.c_str(), static_cast<gssize>(entry.size()), error.out())) {
            return make_error(error.message());
        }
        GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.c_str()));
        if (!info.get()) return make_error("cannot read " + path);
        std::string type = "x-scheme-handler/" + std::string(scheme);
        GErrorPtr set_error;
        if (!g_app_info_set_as_default_for_type(G_APP_INFO(info.get()), type.c_str(), set_error.out())) {
            return make_error(set_error.message());
        }
        return {};
    }

    Result<void> open_url(const std::string& url) override {
        GErrorPtr error;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) return make_error(error.message());
        return {};
    }

    bool notification_permission_granted() override {
        return true;
    }

    Result<void> install_menu(const std::vector<Submenu>& menu,
                              std::function<void(const std::string& id)> on_item) override {
        on_menu_item_ = std::move(on_item);
        GActionMap* actions = G_ACTION_MAP(app_);
        // Every item with an id activates "app.menu" with the id as target.
        GSimpleAction* chosen = g_simple_action_new("menu", G_VARIANT_TYPE_STRING);
        g_signal_connect(chosen, "activate", G_CALLBACK(on_menu_action), this);
        g_action_map_add_action(actions, G_ACTION(chosen));
        g_object_unref(chosen);
        for (const auto& standard : standard_actions) {
            GSimpleAction* action = g_simple_action_new(standard.name, nullptr);
            g_object_set_data(G_OBJECT(action), "fenmor-item", GINT_TO_POINTER(static_cast<int>(standard.item)));
            g_signal_connect(action, "activate", G_CALLBACK(on_standard_action), this);
            g_action_map_add_action(actions, G_ACTION(action));
            g_object_unref(action);
        }

        GObjectPtr<GMenu> bar(g_menu_new());
        for (const Submenu& submenu : menu) {
            GObjectPtr<GMenu> items(g_menu_new());
            GObjectPtr<GMenu> section(g_menu_new());
            auto close_section = [&] {
                g_menu_append_section(items.get(), nullptr, G_MENU_MODEL(section.get()));
                g_object_unref(section.ptr);
                section.ptr = g_menu_new();
            };
            for (const MenuItem& entry : submenu.items) {
                if (entry.kind == MenuItem::Kind::separator) {
                    close_section();
                    continue;
                }
                std::string detailed;
                std::string accel;
                if (entry.kind == MenuItem::Kind::standard) {
                    const auto* found = std::find_if(std::begin(standard_actions), std::end(standard_actions),
                                                     [&](const StandardAction& a) { return a.item == entry.standard; });
                    if (found == std::end(standard_actions)) return make_error("no standard menu item " + entry.label);
                    detailed = std::string("app.") + found->name;
                    if (found->accel != nullptr) accel = found->accel;
                } else {
                    GCharPtr name(g_action_print_detailed_name("app.menu", g_variant_new_string(entry.id.c_str())));
                    detailed = name.p;
                    if (!entry.accelerator.empty()) {
                        auto parsed = gtk_accelerator(entry.accelerator);
                        if (!parsed) return make_error("invalid menu shortcut " + entry.accelerator);
                        accel = *parsed;
                    }
                }
                GMenuItem* item = g_menu_item_new(gtk_label(entry.label).c_str(), detailed.c_str());
                if (!accel.empty()) {
                    g_menu_item_set_attribute(item, "accel", "s", accel.c_str());
                    const char* accels[] = {accel.c_str(), nullptr};
                    gtk_application_set_accels_for_action(app_, detailed.c_str(), accels);
                }
                g_menu_append_item(section.get(), item);
                g_object_unref(item);
            }
            close_section();
            g_menu_append_submenu(bar.get(), gtk_label(submenu.label).c_str(), G_MENU_MODEL(items.get()));
        }
        // Installed for the application: every window has it, and its
        // shortcuts work while a window hides the bar.
        gtk_application_set_menubar(app_, G_MENU_MODEL(bar.get()));
        return {};
    }

    Result<Image> decode_png(std::string_view bytes) override {
        GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
        GErrorPtr error;
        if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                     error.out()) ||
            !gdk_pixbuf_loader_close(loader.get(), error.out())) {
            return make_error(error.message());
        }
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
        if (pixbuf == nullptr) return make_error("the image could not be decoded");
        GObjectPtr<GdkPixbuf> rgba(gdk_pixbuf_get_has_alpha(pixbuf) ? GDK_PIXBUF(g_object_ref(pixbuf))
                                                                    : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
        Image image;
        image.width = gdk_pixbuf_get_width(rgba.get());
        image.height = gdk_pixbuf_get_height(rgba.get());
        const int stride = gdk_pixbuf_get_rowstride(rgba.get());
        const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
        image.rgba.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
        for (int y = 0; y < image.height; ++y) {
            const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            image.rgba.insert(image.rgba.end(), row, row + static_cast<std::ptrdiff_t>(image.width) * 4);
        }
        return image;
    }

    Result<void> run_on_thread(std::size_t stack_size, std::function<void()> work) override {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) return make_error("cannot create thread attributes");
        int rc = pthread_attr_setstacksize(&attr, stack_size);
        pthread_t thread{};
        if (rc == 0) {
            rc = pthread_create(
                &thread, &attr,
                [](void* p) -> void* {
                    (*static_cast<std::function<void()>*>(p))();
                    return nullptr;
                },
                &work);
        }
        pthread_attr_destroy(&attr);
        if (rc != 0) return make_error(std::string("cannot start the context thread: ") + std::strerror(rc));
        pthread_join(thread, nullptr);
        return {};
    }

    Result<PlatformWindow*> create_window(const WindowSpec& spec) override {
        if (windows_.count(spec.label)) return make_error("a window labelled " + spec.label + " already exists");
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        if (spec.bridge) {
            // Only documents of the app's own origin get the bridge's script.
            std::string pattern = spec.bridge_origin + "/*";
            const gchar* allowed[] = {pattern.c_str(), nullptr};
            WebKitUserScript* script = webkit_user_script_new(
                bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                spec.bridge_origin.empty() ? nullptr : allowed, nullptr);
            webkit_user_content_manager_add_script(content, script);
            webkit_user_script_unref(script);
            webkit_user_content_manager_register_script_message_handler_with_reply(content, "fenmor", nullptr);
#ifdef FENMOR_AUTOMATION
            // Test builds: end-to-end tests run the finance service on a port of their choosing.
            if (const char* origin = g_getenv("FENMOR_TEST_API_ORIGIN"); automation_ && origin != nullptr) {
                std::string set_origin = "window.__FENMOR_API_ORIGIN__ = " + Json(origin).dump() + ";";
                WebKitUserScript* api = webkit_user_script_new(set_origin.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                               nullptr);
                webkit_user_content_manager_add_script(content, api);
                webkit_user_script_unref(api);
            }
#endif
        }
        auto* view =
            WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                                         "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
        g_object_unref(content);

        GtkWidget* window = gtk_application_window_new(app_);
        gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
        if (spec.min_width > 0 || spec.min_height > 0) {
            GdkGeometry hints{};
            hints.min_width = spec.min_width;
            hints.min_height = spec.min_height;
            gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
        }
        gtk_window_set_resizable(GTK_WINDOW(window), spec.resizable ? TRUE : FALSE);
        // A window that cannot be resized takes its content's size, not the default size.
        if (!spec.resizable) gtk_widget_set_size_request(GTK_WIDGET(view), spec.width, spec.height);
        gtk_window_set_keep_above(GTK_WINDOW(window), spec.always_on_top ? TRUE : FALSE);
        if (spec.centered) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

        auto shell_window = std::make_unique<GtkShellWindow>(spec.label, window, view);
        if (spec.icon) (void)shell_window->set_icon(*spec.icon);
        auto* handle = new std::pair<GtkPlatform*, std::string>(this, spec.label);
        g_object_set_data_full(G_OBJECT(window), "fenmor-label", handle,
                               [](gpointer p) { delete static_cast<std::pair<GtkPlatform*, std::string>*>(p); });
        g_object_set_data_full(G_OBJECT(view), "fenmor-label", g_strdup(spec.label.c_str()), g_free);
        g_object_set_data(G_OBJECT(view), "fenmor-platform", this);

        if (spec.bridge) {
            g_object_set_data_full(G_OBJECT(view), "fenmor-bridge-origin", g_strdup(spec.bridge_origin.c_str()),
                                   g_free);
            g_signal_connect(webkit_web_view_get_user_content_manager(view),
                             "script-message-with-reply-received::fenmor", G_CALLBACK(on_script_message), view);
        }
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
        {
            // Owned by the view, so it lives as long as the signal can fire.
            auto* policy = new NavigationPolicy{spec.allow_navigation, spec.popup};
            g_object_set_data_full(G_OBJECT(view), "fenmor-navigation-policy", policy,
                                   [](gpointer p) { delete static_cast<NavigationPolicy*>(p); });
            g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), policy);
        }
        g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
        g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
        g_signal_connect(window, "size-allocate", G_CALLBACK(on_size_allocate), this);
        g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);

        PlatformWindow* result = shell_window.get();
        windows_[spec.label] = std::move(shell_window);
        webkit_web_view_load_uri(view, spec.url.c_str());
        gtk_widget_show(GTK_WIDGET(view));
        return result;
    }

    PlatformWindow* window(std::string_view label) override {
        auto it = windows_.find(std::string(label));
        return it == windows_.end() ? nullptr : it->second.get();
    }

    CredentialStore& credentials() override {
        return credentials_;
    }

    void post_to_ui(std::function<void()> task) override {
        auto* boxed = new std::function<void()>(std::move(task));
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer p) -> gboolean {
                (*static_cast<std::function<void()>*>(p))();
                return G_SOURCE_REMOVE;
            },
            boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    }

    Result<int> run(const WindowSpec& main, PlatformHooks hooks) override {
        hooks_ = std::move(hooks);
        main_spec_ = main;
        g_signal_connect(app_, "command-line", G_CALLBACK(on_command_line), this);
        std::vector<char*> argv;
        for (auto& a : args_) argv.push_back(a.data());
        int status = g_application_run(G_APPLICATION(app_), static_cast<int>(argv.size()), argv.data());
        if (!startup_error_.empty()) return make_error(startup_error_);
        return status;
    }

private:
    void start_primary() {
        // Connect to the Secret Service while the web process starts, so the
        // page's first token read does not pay for opening the session.
        secret_service_get(
            SECRET_SERVICE_OPEN_SESSION, nullptr,
            [](GObject*, GAsyncResult* result, gpointer) {
                GError* error = nullptr;
                SecretService* service = secret_service_get_finish(result, &error);
                if (service != nullptr) g_object_unref(service);
                if (error != nullptr) g_error_free(error);
            },
            nullptr);
        context_ = webkit_web_context_new();
        std::string scheme(config::app_scheme);
        webkit_web_context_register_uri_scheme(context_, scheme.c_str(), on_scheme_request, this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
        WebKitSecurityOrigin* origin =
            webkit_security_origin_new_for_uri((std::string(config::app_origin) + "/").c_str());
        GList* allowed = g_list_append(nullptr, origin);
        webkit_web_context_initialize_notification_permissions(context_, allowed, nullptr);
        g_list_free(allowed);
        webkit_security_origin_unref(origin);
#ifdef FENMOR_AUTOMATION
        if (automation_) {
            webkit_web_context_set_automation_allowed(context_, TRUE);
            g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
        }
#endif
        auto created = create_window(main_spec_);
        if (!created) {
            fail(created.error());
            return;
        }
        if (auto r = hooks_.setup(); !r) {
            fail(r.error());
            return;
        }
        gtk_widget_show(static_cast<GtkShellWindow*>(*created)->widget());
    }

    void fail(const std::string& message) {
        startup_error_ = message;
        g_application_quit(G_APPLICATION(app_));
    }

    static gint on_command_line(GApplication*, GApplicationCommandLine* line, gpointer self_ptr) {
        auto* self = static_cast<GtkPlatform*>(self_ptr);
        if (!g_application_command_line_get_is_remote(line)) {
            self->start_primary();
            return 0;
        }
        gint argc = 0;
        gchar** argv = g_application_command_line_get_arguments(line, &argc);
        std::vector<std::string> args(argv, argv + argc);
        g_strfreev(argv);
        const gchar* cwd = g_application_command_line_get_cwd(line);
        self->hooks_.second_instance(std::move(args), cwd ? cwd : "");
        return 0;
    }

    static void on_menu_action(GSimpleAction*, GVariant* parameter, gpointer self_ptr) {
        auto* self = static_cast<GtkPlatform*>(self_ptr);
        if (self->on_menu_item_ && parameter != nullptr) self->on_menu_item_(g_variant_get_string(parameter, nullptr));
    }

    // Standard items act on the focused window the way the toolkit's own would.
    static void on_standard_action(GSimpleAction* action, GVariant*, gpointer self_ptr) {
        auto* self = static_cast<GtkPlatform*>(self_ptr);
        auto item = static_cast<StandardItem>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(action), "fenmor-item")));
        if (item == StandardItem::quit) {
            for (auto& [label, window] : self->windows_) gtk_window_close(GTK_WINDOW(window->widget()));
            g_application_quit(G_APPLICATION(self->app_));
            return;
        }
        GtkWindow* active = gtk_application_get_active_window(self->app_);
        if (active == nullptr) return;
        auto it = self->windows_.find(window_label(GTK_WIDGET(active)));
        if (it == self->windows_.end()) return;
        GtkShellWindow& window = *it->second;
        const char* editing = nullptr;
        switch (item) {
            case StandardItem::close_window: window.close(); return;
            case StandardItem::minimize: window.minimize(); return;
            case StandardItem::maximize: gtk_window_maximize(GTK_WINDOW(window.widget())); return;
            case StandardItem::undo: editing = WEBKIT_EDITING_COMMAND_UNDO; break;
            case StandardItem::redo: editing = WEBKIT_EDITING_COMMAND_REDO; break;
            case StandardItem::cut: editing = WEBKIT_EDITING_COMMAND_CUT; break;
            case StandardItem::copy: editing = WEBKIT_EDITING_COMMAND_COPY; break;
            case StandardItem::paste: editing = WEBKIT_EDITING_COMMAND_PASTE; break;
            case StandardItem::select_all: editing = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
            default: return;
        }
        webkit_web_view_execute_editing_command(window.view(), editing);
    }

    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      gpointer view_ptr) {
        auto* view = WEBKIT_WEB_VIEW(view_ptr);
        auto* self = static_cast<GtkPlatform*>(g_object_get_data(G_OBJECT(view), "fenmor-platform"));
        const char* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), "fenmor-label"));
        GCharPtr json(jsc_value_to_json(value, 0));
        webkit_script_message_reply_ref(reply);
        JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
        auto answered = std::make_shared<bool>(false);
        Reply respond = [reply, js, answered](CommandResult result) {
            if (*answered) return;
            *answered = true;
            Json body = result.ok() ? Json{{"ok", true}, {"value", result.value()}}
                                    : Json{{"ok", false}, {"error", result.error()}};
            std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
            JSCValue* out = jsc_value_new_from_json(js, text.c_str());
            webkit_script_message_reply_return_value(reply, out);
            g_object_unref(out);
            g_object_unref(js);
            webkit_script_message_reply_unref(reply);
        };
        if (self == nullptr || label == nullptr || json.p == nullptr) {
            respond(make_error("malformed bridge message"));
            return TRUE;
        }
        // Only the app's own document may call the shell.
        const char* origin = static_cast<const char*>(g_object_get_data(G_OBJECT(view), "fenmor-bridge-origin"));
        const char* uri = webkit_web_view_get_uri(view);
        if (origin != nullptr && *origin != '\0' && (uri == nullptr || !same_origin(uri, origin))) {
            respond(make_error("this page has no access to the shell"));
            return TRUE;
        }
        self->hooks_.message(label, json.p, respond);
        return TRUE;
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self_ptr) {
        if (event != WEBKIT_LOAD_COMMITTED) return;
        auto* self = static_cast<GtkPlatform*>(self_ptr);
        const char* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), "fenmor-label"));
        if (label) self->hooks_.page_started(label);
    }

    static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
        if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
            webkit_permission_request_allow(request);
            return TRUE;
        }
        return FALSE;
    }

    static void on_size_allocate(GtkWidget* widget, GdkRectangle*, gpointer self_ptr) {
        auto* self = static_cast<GtkPlatform*>(self_ptr);
        const std::string label = window_label(widget);
        auto it = self->windows_.find(label);
        if (it == self->windows_.end()) return;
        auto* w = static_cast<GtkShellWindow*>(it->second.get());
        int width = gtk_widget_get_allocated_width(widget);
        int height = gtk_widget_get_allocated_height(widget);
        if (width == w->last_width && height == w->last_height) return;
        bool first = w->last_width < 0;
        w->last_width = width;
        w->last_height = height;
        if (!first) self->hooks_.window_resized(label);
    }

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer policy_ptr) {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE;
        }
        auto& policy = *static_cast<NavigationPolicy*>(policy_ptr);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string url = uri ? uri : "";
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // No page opens a window of its own; the shell decides what happens to the address.
            if (policy.popup) policy.popup(url);
        } else if (!policy.allow || policy.allow(url)) {
            return FALSE;
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    static void on_destroy(GtkWidget* widget, gpointer self_ptr) {
        auto* self = static_cast<GtkPlatform*>(self_ptr);
        const std::string label = window_label(widget);
        // The label is free before anyone hears of the window going.
        std::unique_ptr<GtkShellWindow> gone;
        if (auto it = self->windows_.find(label); it != self->windows_.end()) {
            gone = std::move(it->second);
            self->windows_.erase(it);
        }
        self->hooks_.window_destroyed(label);
        if (gone && gone->destroyed_handler) gone->destroyed_handler();
        // Closing the main window ends the program.
        if (label == config::main_label) g_application_quit(G_APPLICATION(self->app_));
    }

    static std::string window_label(GtkWidget* widget) {
        auto* handle =
            static_cast<std::pair<GtkPlatform*, std::string>*>(g_object_get_data(G_OBJECT(widget), "fenmor-label"));
        return handle ? handle->second : std::string();
    }

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
        auto* self = static_cast<GtkPlatform*>(self_ptr);
        const char* path = webkit_uri_scheme_request_get_path(request);
        auto [body, type] = self->hooks_.serve(path ? path : "/");
        GBytes* bytes = g_bytes_new(body.data(), body.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
        webkit_uri_scheme_response_set_content_type(response, type.c_str());
        // Without explicit headers the page's fetch() sees no Content-Type.
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", type.c_str());
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_response_set_status(response, 200, nullptr);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

#ifdef FENMOR_AUTOMATION
    // Test builds only: WebKit's WebDriver drives the shell's own web views.
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self_ptr) {
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, "fenmor");
        webkit_application_info_set_version(info, 0, 2, 0);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self_ptr);
    }

    static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self_ptr) {
        auto* self = static_cast<GtkPlatform*>(self_ptr);
        if (!self->automation_main_handed_out_) {
            self->automation_main_handed_out_ = true;
            if (auto* main = static_cast<GtkShellWindow*>(self->window(config::main_label))) return main->view();
        }
        // Further windows the driver asks for are plain windows without the bridge.
        WindowSpec spec;
        spec.label = "automation-" + std::to_string(++self->automation_windows_);
        spec.title = "Fenmor";
        spec.url = "about:blank";
        auto created = self->create_window(spec);
        if (!created) return nullptr;
        auto* window = static_cast<GtkShellWindow*>(*created);
        gtk_widget_show(window->widget());
        return window->view();
    }
    bool automation_main_handed_out_ = false;
    int automation_windows_ = 0;
#endif

    std::vector<std::string> args_;
    std::vector<std::string> schemes_;
    std::function<void(const std::string&)> on_menu_item_;
    bool automation_ = false;
    GtkApplication* app_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    std::map<std::string, std::unique_ptr<GtkShellWindow>> windows_;
    SecretServiceStore credentials_;
    PlatformHooks hooks_;
    WindowSpec main_spec_;
    std::string startup_error_;
};

}  // namespace

std::unique_ptr<Platform> make_platform(int argc, char** argv) {
    return std::make_unique<GtkPlatform>(argc, argv);
}

}  // namespace fenmor
