// GTK 3 + WebKitGTK backend of the platform interface: the application, its
// windows and their web views, and the event loop. The other files of this
// folder hold one concern each.
#include <gtk/gtk.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "app_menu.h"
#include "app_scheme.h"
#include "bridge.h"
#include "downloads.h"
#include "glib_ptr.h"
#include "http_fetch.h"
#include "images.h"
#include "installer.h"
#include "navigation.h"
#include "notices.h"
#include "platform.h"
#include "scheme_registration.h"
#include "secret_store.h"
#include "shell_window.h"
#include "single_instance.h"
#ifdef FENMOR_AUTOMATION
#include "automation.h"
#endif

namespace fenmor {

namespace {

using namespace gtk;

// Implements Platform on GTK and WebKitGTK. The constructor sets up the application and the
// callbacks GTK code calls back through. run starts the GLib application, and its primary command
// line calls start_primary, which builds the web context and the main window. Each window lives in
// windows_ under its label until GTK destroys it.
class GtkPlatform : public Platform {
public:
    // raw_args_ keeps the exact command line, --automation included, for restarting after an
    // update; args_ holds what the rest of the program sees.
    GtkPlatform(int argc, char** argv) : raw_args_(argv, argv + argc) {
        init_http();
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
        // register_scheme reads args_[0] as the program, so an empty argv still yields one entry.
        if (args_.empty()) args_.emplace_back("fenmor");
        g_set_prgname("fenmor");
        // The command-line flag makes each launch reach the application as a command line instead
        // of a plain activation.
        app_.reset(GTK_APPLICATION(g_object_new(GTK_TYPE_APPLICATION, "application-id",
                                                std::string(config::identifier).c_str(), "flags",
                                                G_APPLICATION_HANDLES_COMMAND_LINE, nullptr)));
        // These handlers capture this and are members whose addresses are passed to GTK-side code,
        // so the platform must outlive the application and its windows.
        menu_handlers_.item = [this](const std::string& id) {
            if (on_menu_item_) on_menu_item_(id);
        };
        menu_handlers_.standard = [this](StandardItem item) { standard_item(item); };
        // Routes a page's message to the hooks under the label of the window that holds the view.
        bridge_message_ = [this](WebKitWebView* view, const std::string& message, const Reply& reply) {
            hooks_.message(window_label(view), message, reply);
        };
        command_lines_.primary = [this] { start_primary(); };
        command_lines_.second_instance = [this](std::vector<std::string> args, std::string cwd) {
            hooks_.second_instance(args, cwd);
        };
    }

    InstanceRole claim_single_instance() override {
        // After an update, the previous copy gives way first.
        take_over_from_previous_copy(std::string(config::identifier).c_str());
        return gtk::claim_single_instance(G_APPLICATION(app_.get()), args_);
    }

    std::vector<std::string> arguments() const override {
        return args_;
    }

    void configure_deep_links(std::vector<std::string> schemes) override {
        schemes_ = std::move(schemes);
    }

    Result<void> register_scheme(std::string_view scheme) override {
        return gtk::register_scheme(scheme, schemes_, args_[0]);
    }

    Result<void> open_url(const std::string& url) override {
        GErrorPtr error;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) return make_error(error.message());
        return {};
    }

    // Reports granted unconditionally; nothing asks the user here.
    bool notification_permission_granted() override {
        return true;
    }

    Result<void> install_menu(const std::vector<Submenu>& menu,
                              std::function<void(const std::string& id)> on_item) override {
        on_menu_item_ = std::move(on_item);
        return install_app_menu(app_.get(), menu, &menu_handlers_);
    }

    Result<Image> decode_png(std::string_view bytes) override {
        return gtk::decode_png(bytes);
    }

    // Runs work on a new thread with the requested stack size and waits for it. Because of the
    // join, passing the address of the local `work` stays valid for the thread's whole life.
    Result<void> run_on_thread(std::size_t stack_size, std::function<void()> work) override {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) return make_error("cannot create thread attributes");
        int rc = pthread_attr_setstacksize(&attr, stack_size);
        pthread_t thread{};
        // A refused stack size leaves rc non-zero, so no thread is started and the error is
        // reported below.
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
        // Blocks the calling thread until work returns.
        pthread_join(thread, nullptr);
        return {};
    }

    Result<PlatformWindow*> create_window(const WindowSpec& spec) override {
        // Labels are the keys of windows_, so a second window with the same label is refused
        // before anything is made.
        if (windows_.count(spec.label)) return make_error("a window labelled " + spec.label + " already exists");
        GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
        // Only bridged windows get the key script, and in automation runs the test API origin as
        // well.
        if (spec.bridge) {
            if (!add_bridge(content.get(), spec.bridge_origin)) return make_error("no random bytes for the bridge key");
#ifdef FENMOR_AUTOMATION
            if (automation_) add_test_api_origin(content.get());
#endif
        }
        // Every view shares context_, which start_primary creates before the first window. The
        // view keeps its own reference to the content manager, so the local one may drop at the
        // end of this function.
        auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                                  "user-content-manager", content.get(), "is-controlled-by-automation",
                                                  automation_ ? TRUE : FALSE, nullptr));

        GtkWidget* window = gtk_application_window_new(app_.get());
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
        if (spec.bridge) connect_bridge(view, spec.bridge_origin, &bridge_message_);
        // The static handlers receive this as user data and cast it back to reach hooks_ and
        // windows_.
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
        connect_navigation(view, spec.allow_navigation, spec.popup);
        set_download_policy(view, spec.allow_download);
        connect_notices(view, G_APPLICATION(app_.get()), !spec.notice_origin.empty());
        // A page's window.close() destroys the GTK window, which in turn runs on_destroy.
        g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
        g_signal_connect(window, "size-allocate", G_CALLBACK(on_size_allocate), this);
        g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);

        // The raw pointer is taken before the move; from here on the map entry owns the shell
        // window.
        PlatformWindow* result = shell_window.get();
        windows_[spec.label] = std::move(shell_window);
        webkit_web_view_load_uri(view, spec.url.c_str());
        // Only the view is shown here; callers show the window, start_primary doing so only after
        // setup succeeds.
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

    // Boxes the task on the heap. The default main context runs it once (at once when the caller
    // already owns that context), and the destroy notify frees the box afterwards.
    void post_to_ui(std::function<void()> task) override {
        auto* boxed = new std::function<void()>(std::move(task));
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer p) -> gboolean {
                (*static_cast<std::function<void()>*>(p))();
                return G_SOURCE_REMOVE;
            },
            boxed, delete_as<std::function<void()>>);
    }

    void run_in_background(std::function<void()> work) override {
        // Detached, so nothing waits for the work or stops it; it must not depend on objects that
        // may end first.
        std::thread(std::move(work)).detach();
    }

    void run_after(std::chrono::seconds delay, std::function<void()> task) override {
        auto* boxed = new std::function<void()>(std::move(task));
        // Fires once after the delay in whole seconds. G_SOURCE_REMOVE ends the timer, and its
        // destroy notify then frees the box.
        g_timeout_add_seconds_full(
            G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
            [](gpointer p) -> gboolean {
                (*static_cast<std::function<void()>*>(p))();
                return G_SOURCE_REMOVE;
            },
            boxed, delete_as<std::function<void()>>);
    }

    Result<HttpAnswer> http_get(const std::string& url, std::size_t max_bytes, const std::string& user_agent) override {
#ifdef FENMOR_AUTOMATION
        // The test build's update host is a plain HTTP server on this machine.
        constexpr const char* protocols = "http,https";
#else
        // Release builds fetch over HTTPS only.
        constexpr const char* protocols = "https";
#endif
        return gtk::http_get(url, max_bytes, user_agent, protocols);
    }

    Result<void> install_update(const std::string& package) override {
        // The new program gets this run's own command line, backend flags included.
        return install_and_restart(package, raw_args_);
    }

    void quit() override {
        standard_item(StandardItem::quit);
    }

    // Stores the hooks and the main spec before the loop starts, because start_primary reads both.
    // A failure recorded by fail takes precedence over the exit status.
    Result<int> run(const WindowSpec& main, PlatformHooks hooks) override {
        hooks_ = std::move(hooks);
        main_spec_ = main;
        int status = run_application(G_APPLICATION(app_.get()), args_, &command_lines_);
        if (!startup_error_.empty()) return make_error(startup_error_);
        return status;
    }

private:
    // The shell window that `object`, a GtkWindow or a web view, belongs to.
    GtkShellWindow* window_of(gpointer object) {
        // Uses the label stored with the GTK object. Objects without one, or whose window is
        // already gone, give nullptr.
        auto it = windows_.find(window_label(object));
        return it == windows_.end() ? nullptr : it->second.get();
    }

    void start_primary() {
        // Connects to the Secret Service while the web process starts, so the
        // page's first token read does not pay for opening the session.
        connect_secret_service();
        // Order matters: the scheme, downloads, notices and automation are set on the context
        // before create_window makes the first view on it.
        context_.reset(webkit_web_context_new());
        register_app_scheme(context_.get(), [this](std::string_view path) { return hooks_.serve(path); });
        connect_downloads(context_.get());
        if (!main_spec_.notice_origin.empty()) grant_notices(context_.get(), main_spec_.notice_origin);
#ifdef FENMOR_AUTOMATION
        if (automation_) allow_automation(context_.get(), *this);
#endif
        auto created = create_window(main_spec_);
        if (!created) {
            fail(created.error());
            return;
        }
        // setup runs once the main window exists but before it is shown. On failure the window
        // stays hidden and the application quits.
        if (auto r = hooks_.setup(); !r) {
            fail(r.error());
            return;
        }
        (*created)->show();
    }

    void fail(const std::string& message) {
        // Kept for run to return after the main loop ends.
        startup_error_ = message;
        g_application_quit(G_APPLICATION(app_.get()));
    }

    // Standard menu items act on the focused window the way the toolkit's own would.
    void standard_item(StandardItem item) {
        if (item == StandardItem::quit) {
            for (auto& [label, window] : windows_) window->close();
            g_application_quit(G_APPLICATION(app_.get()));
            return;
        }
        // Every other item goes to the focused window; when no window is focused, nothing happens.
        GtkWindow* active = gtk_application_get_active_window(app_.get());
        if (active == nullptr) return;
        if (GtkShellWindow* window = window_of(active)) window->standard_item(item);
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self_ptr) {
        // Only the committed stage counts, so hooks hear once per navigation that the new document
        // has begun, not at every load stage.
        if (event != WEBKIT_LOAD_COMMITTED) return;
        auto* self = static_cast<GtkPlatform*>(self_ptr);
        const std::string label = window_label(view);
        if (!label.empty()) self->hooks_.page_started(label);
    }

    static void on_size_allocate(GtkWidget* widget, GdkRectangle*, gpointer self_ptr) {
        auto* self = static_cast<GtkPlatform*>(self_ptr);
        GtkShellWindow* window = self->window_of(widget);
        if (window == nullptr) return;
        // Hooks are told only when resized returns true, not on every allocation GTK sends.
        if (window->resized(gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget))) {
            self->hooks_.window_resized(window->label());
        }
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
        // gone is freed when this handler returns, after the hooks and destroyed() have run.
        if (gone) gone->destroyed();
        // Closing the main window ends the program.
        if (label == config::main_label) g_application_quit(G_APPLICATION(self->app_.get()));
    }

    std::vector<std::string> raw_args_;
    std::vector<std::string> args_;
    std::vector<std::string> schemes_;
    // Set only by --automation, and only in builds with FENMOR_AUTOMATION.
    bool automation_ = false;
    PlatformHooks hooks_;
    WindowSpec main_spec_;
    // Non-empty once fail has run during startup.
    std::string startup_error_;
    std::function<void(const std::string&)> on_menu_item_;
    MenuHandlers menu_handlers_;
    BridgeMessage bridge_message_;
    CommandLines command_lines_;
    SecretServiceStore credentials_;
    // Released in reverse order: the windows, the web context, the application.
    GObjectPtr<GtkApplication> app_;
    GObjectPtr<WebKitWebContext> context_;
    // Keyed by window label. An entry is removed in on_destroy, before the hooks hear that the
    // window is gone.
    std::map<std::string, std::unique_ptr<GtkShellWindow>> windows_;
};

}  // namespace

std::unique_ptr<Platform> make_platform(int argc, char** argv) {
    return std::make_unique<GtkPlatform>(argc, argv);
}

}  // namespace fenmor
