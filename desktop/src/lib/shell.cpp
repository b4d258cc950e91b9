/*
 * Shell joins the platform, the embedded assets and the update task into the running application.
 * The constructor wires events_ to run scripts in windows, link_window_ to report to the main
 * window, and update_task_ to the platform's HTTP, threads and timers. run() claims the single
 * instance, records a start deep link, fills commands_ and builtins_, checks the entry page, then
 * hands hooks to the platform loop. setup() runs from inside the loop and starts the update
 * checks. Page messages come through handle_message. The update task and the pending_update and
 * install_update commands share pending_.
 */
#include "shell.h"

#include <iostream>

#include "assets.h"
#include "links.h"
#include "menu.h"
#include "session_token.h"

namespace fenmor {

namespace {

// Every command that succeeds without a value answers JSON null.
CommandResult null_result() {
    return Json(nullptr);
}

}  // namespace

// The lambdas capture this or platform and run later, so both must outlive the loop. The user
// agent is built once, e.g. running_version 1.4.0 and platform x give "Fenmor/1.4.0 (x)".
Shell::Shell(Platform& platform, const AssetTable& assets, UpdateSettings updates)
    : platform_(platform), assets_(assets), events_([&platform](const std::string& window, const std::string& script) {
          // A script for a window that no longer exists is dropped.
          if (PlatformWindow* w = platform.window(window)) w->evaluate_script(script);
      }),
      link_window_(platform, [this](std::string_view event) {
          // Events from the link window are sent only to the main window.
          events_.emit(std::string(event), nullptr, std::string(config::main_label));
      }),
      update_task_(updates, pending_, UpdateEnvironment{
          [&platform, agent = "Fenmor/" + updates.running_version + " (" + updates.platform + ")"](
              const std::string& url, std::size_t max_bytes) { return platform.http_get(url, max_bytes, agent); },
          [&platform](std::function<void()> work) { platform.run_in_background(std::move(work)); },
          [&platform](std::function<void()> task) { platform.post_to_ui(std::move(task)); },
          [&platform](std::chrono::seconds delay, std::function<void()> task) {
              platform.run_after(delay, std::move(task));
          },
          [this](const std::string& version) { events_.emit("update-ready", Json{{"version", version}}); },
          [](const std::string& line) { std::cerr << line << std::endl; },
      }) {}

// The dev-server build loads the page and takes the bridge origin from the dev server; the other
// build uses the app's own entry URL and origin.
WindowSpec Shell::main_window_spec() const {
    WindowSpec spec;
    spec.label = config::main_label;
    spec.title = config::main_title;
#ifdef FENMOR_DEV_SERVER
    spec.url = config::dev_server_url;
    spec.bridge_origin = config::dev_server_origin;
#else
    spec.url = config::app_entry_url;
    spec.bridge_origin = config::app_origin;
#endif
    // The main window shows only the app. Other web, mail and phone addresses
    // go to the system's handler; pop-ups never open a window of their own.
    auto route = [this, origin = spec.bridge_origin](const std::string& url, bool popup) {
        // main_navigation chooses from the URL, the bridge origin and whether the request is a
        // pop-up; true lets the webview load the URL.
        switch (main_navigation(url, origin, popup)) {
            case MainNavigation::load: return true;
            case MainNavigation::open_externally: (void)platform_.open_url(url); return false;
            case MainNavigation::refuse: return false;
        }
        // Any value not listed in the switch refuses.
        return false;
    };
    spec.allow_navigation = [route](const std::string& url) { return route(url, false); };
    // A pop-up never gets a window of its own; at most its URL goes to the system handler.
    spec.popup = [route](const std::string& url) { (void)route(url, true); };
    // Object addresses the page made (a report, an export) are saved as downloads.
    spec.allow_download = [origin = spec.bridge_origin](const std::string& url) {
        return is_app_object_url(url, origin);
    };
    spec.width = config::main_width;
    spec.height = config::main_height;
    spec.min_width = config::main_min_width;
    spec.min_height = config::main_min_height;
    // Messages are still answered only for windows listed in bridge_windows_; handle_message
    // checks that first.
    spec.bridge = true;
    spec.notice_origin = spec.bridge_origin;
    // A missing or undecodable light icon leaves spec.icon unset instead of failing start-up.
    if (auto icon = theme_icon("/light.png")) spec.icon = std::move(*icon);
    return spec;
}

// The exit code is 0 after a handover, 1 on any failure before or from the loop, and otherwise the
// loop's own status.
int Shell::run() {
    auto fatal = [](const std::string& message) {
        std::cerr << "fenmor: fatal error: " << message << "\n";
        return 1;
    };

    // Single instance first: a second copy hands over before anything else.
    switch (platform_.claim_single_instance()) {
        case InstanceRole::primary: break;
        // The running copy gets these arguments through its second_instance hook.
        case InstanceRole::handed_over: return 0;
        case InstanceRole::handover_failed:
            std::cerr << "fenmor: the running copy of Fenmor did not take the arguments\n";
            return 1;
    }

    // Deep links: the start URL, if the program was opened with one.
    std::vector<std::string> schemes(config::deep_link_schemes.begin(), config::deep_link_schemes.end());
    platform_.configure_deep_links(schemes);
    // The start link is kept in current_urls_ for deep_link.get_current; later links replace it
    // through new_urls.
    if (auto url = deep_link_from_args(platform_.arguments(), config::deep_link_schemes)) {
        current_urls_ = std::vector<std::string>{*url};
    }

    // The built-in operations (events, window controls, deep links, the URL
    // opener, notifications) and the shell's own commands.
    install_builtins();
    // Both tables are filled before platform_.run, so the first page's messages find them.
    install_commands();

    // What the platform calls back into.
    PlatformHooks hooks;
    // Every hook captures this, so the Shell must outlive platform_.run.
    hooks.setup = [this] { return setup(); };
    hooks.second_instance = [this](const std::vector<std::string>& args, const std::string&) { second_instance(args); };
    hooks.message = [this](const std::string& window, const std::string& message, const Reply& reply) {
        handle_message(window, message, reply);
    };
    hooks.page_started = [this](const std::string& window) { events_.page_started(window); };
    hooks.window_resized = [this](const std::string& window) {
        events_.emit(std::string(event_window_resized), nullptr, window);
    };
    hooks.window_destroyed = [this](const std::string& window) { events_.remove_window(window); };
    hooks.serve = [this](std::string_view path) { return serve(path); };

    // The entry page is decompressed once on a thread with a large stack: a
    // table that cannot give it stops start-up here.
    Result<void> context;
    // started reports a failure to run the thread; context reports a failure of the asset table to
    // yield the entry page.
    auto started = platform_.run_on_thread(config::context_thread_stack, [&] {
        const Asset* entry = find_asset(assets_, "/index.html");
        if (entry == nullptr) {
            context = make_error("the embedded asset table has no /index.html");
            return;
        }
        // The decompressed bytes are dropped; only whether decompression succeeded matters here.
        if (auto bytes = decompress_asset(*entry); !bytes) context = make_error(bytes.error());
    });
    if (!started) return fatal(started.error());
    if (!context) return fatal(context.error());

    // The main window, then the event loop until the application ends.
    events_.add_window(std::string(config::main_label));
    // The spec is built here, and its navigation lambdas capture this.
    auto status = platform_.run(main_window_spec(), std::move(hooks));
    if (!status) return fatal(status.error());
    return *status;
}

// The platform calls this through hooks.setup. The first failure is returned and later steps never
// run, so a failed scheme registration leaves out the menu, the window chrome and the update task.
Result<void> Shell::setup() {
    for (std::string_view scheme : config::deep_link_schemes) {
        if (auto r = platform_.register_scheme(scheme); !r) return r;
    }
    // Each non-empty batch of URLs brings the main window forward; an empty batch does not.
    url_listeners_.emplace_back([this](const std::vector<std::string>& urls) {
        if (!urls.empty()) bring_forward();
    });
    if (auto r = platform_.install_menu(application_menu(), [this](const std::string& id) { menu_item(id); }); !r) {
        return r;
    }
    if (auto r = apply_main_chrome(); !r) return r;
    // Update checks start only after every earlier step succeeded.
    update_task_.start();
    return {};
}

Result<void> Shell::apply_main_chrome() {
    PlatformWindow* main = platform_.window(config::main_label);
    if (main == nullptr) return make_error("window not found");
    // The colour follows the window's theme at setup time; the window and the webview get the same
    // colour.
    config::Rgba colour = main->theme() == Theme::dark ? config::background_dark : config::background_light;
    if (auto r = main->set_background(colour); !r) return r;
    if (auto r = main->set_webview_background(colour); !r) return r;
    // With decorations off, the page's window.* built-ins minimize, maximize, close and drag the
    // window.
    if (auto r = main->set_decorations(false); !r) return r;
    if (auto r = main->set_shadow(true); !r) return r;
    return main->hide_menu_bar();
}

void Shell::menu_item(const std::string& id) {
    // Ids that menu_action maps go to the page as a "menu" event carrying the action; ids that
    // neither branch knows are ignored.
    if (auto action = menu_action(id)) {
        events_.emit("menu", *action);
        return;
    }
    // Help items act natively; a failure to open is not reported.
    if (id == "help") {
        (void)platform_.open_url(std::string(config::help_url));
    } else if (id == "report") {
        (void)platform_.open_url(std::string(config::report_url));
    }
}

// The icon is looked up, decompressed and decoded, and each failure is returned as error text.
Result<Image> Shell::theme_icon(std::string_view name) const {
    const Asset* asset = find_asset(theme_icons(), name);
    if (asset == nullptr) return make_error("theme icon " + std::string(name) + " is missing");
    auto bytes = decompress_asset(*asset);
    if (!bytes) return make_error(bytes.error());
    return platform_.decode_png(*bytes);
}

CommandResult Shell::set_theme_icon(const Json& args) {
    auto theme = string_arg(args, "theme", "set_theme_icon");
    if (!theme) return make_error(theme.error());
    // Any theme other than "dark" selects the light icon.
    auto icon = theme_icon(*theme == "dark" ? "/dark.png" : "/light.png");
    if (!icon) return make_error(icon.error());
    PlatformWindow* main = platform_.window(config::main_label);
    if (main == nullptr) return make_error("no main window");
    if (auto r = main->set_icon(*icon); !r) return make_error(r.error());
    return null_result();
}

// Show, unminimize, then focus; without a main window nothing happens.
void Shell::bring_forward() {
    PlatformWindow* main = platform_.window(config::main_label);
    if (main == nullptr) return;
    main->show();
    main->unminimize();
    main->focus();
}

// current_urls_ is replaced first, so deep_link.get_current returns the newest batch, then pages
// and listeners are told.
void Shell::new_urls(const std::vector<std::string>& urls) {
    current_urls_ = urls;
    events_.emit(std::string(event_deep_link), urls);
    for (const auto& listener : url_listeners_) listener(urls);
}

void Shell::second_instance(const std::vector<std::string>& args) {
    // Arguments without a deep link still bring the window forward.
    if (auto url = deep_link_from_args(args, config::deep_link_schemes)) new_urls({*url});
    bring_forward();
}

// Returns the body and the content type. A missing or undecompressable asset answers an empty
// text/plain body, which the caller cannot tell from an empty file.
std::pair<std::string, std::string> Shell::serve(std::string_view path) const {
    const Asset* asset = resolve_asset(assets_, path);
    if (asset == nullptr) return {"", "text/plain; charset=utf-8"};
    auto bytes = decompress_asset(*asset);
    if (!bytes) return {"", "text/plain; charset=utf-8"};
    return {std::move(*bytes), std::string(content_type_for(asset->path))};
}

void Shell::handle_message(const std::string& window, const std::string& message, const Reply& reply) {
    // The access check comes before parsing, so a window without access never has its message
    // read.
    if (bridge_windows_.find(window) == bridge_windows_.end()) {
        reply(make_error("window " + window + " has no access to the shell"));
        return;
    }
    Json parsed = Json::parse(message, nullptr, false);
    // The parse runs with exceptions off: bad JSON gives a discarded value. {"cmd":1} is also
    // malformed, since cmd must be a string.
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
        reply(make_error("malformed bridge message"));
        return;
    }
    const std::string name = parsed["cmd"].get<std::string>();
    // This is static, so the args reference to it stays valid after the expression ends.
    static const Json no_args = Json::object();
    // A message without "args" is treated as an empty object.
    const Json& args = parsed.contains("args") ? parsed["args"] : no_args;
    const CallContext caller{window};
    // Own commands and built-in operations live in separate tables: neither is
    // reachable under the other's names.
    if (commands_.dispatch(name, caller, args, reply)) return;
    // Built-in operations read their arguments as a record: anything else counts as none.
    if (builtins_.dispatch(name, caller, args.is_object() ? args : no_args, reply)) return;
    // Neither table knows the name.
    reply(make_error("command " + name + " not found"));
}

void Shell::install_commands() {
    // The session token commands keep a reference to the platform's credential store.
    add_session_token_commands(commands_, platform_.credentials());

    commands_.add_sync("set_theme_icon",
                       [this](const CallContext&, const Json& args) { return set_theme_icon(args); });
    // This answers asynchronously; link_window_.open gets the reply and answers later.
    commands_.add("open_link_window", [this](const CallContext&, const Json& args, const Reply& reply) {
        auto url = string_arg(args, "url", "open_link_window");
        if (!url) {
            reply(make_error(url.error()));
            return;
        }
        link_window_.open(*url, reply);
    });
    commands_.add_sync("close_link_window", [this](const CallContext&, const Json&) -> CommandResult {
        link_window_.close();
        return null_result();
    });
    commands_.add_sync("pending_update", [this](const CallContext&, const Json&) -> CommandResult {
        // A poisoned slot answers as an empty one.
        std::optional<std::string> version;
        // version() returns false when the lock is poisoned and otherwise fills the out-parameter.
        if (!pending_.version(version) || !version) return null_result();
        return Json(*version);
    });
    commands_.add("install_update", [this](const CallContext&, const Json&, const Reply& reply) { install_update(reply); });
}

void Shell::install_update(const Reply& reply) {
    // Taken out under the lock: a second call finds the slot empty.
    std::optional<PendingUpdate> update;
    // take moves the update out and leaves the slot empty; false means the lock is poisoned.
    if (!pending_.take(update)) {
        reply(make_error("poisoned lock: another task failed inside"));
        return;
    }
    if (!update) {
        reply(make_error("no update is ready"));
        return;
    }
    // A failed install discards the update for this run.
    if (auto installed = platform_.install_update(update->package); !installed) {
        // The slot is already empty, so later calls answer "no update is ready".
        reply(make_error(installed.error()));
        return;
    }
    // The new program has started: this one ends without answering.
    platform_.quit();
}

void Shell::install_builtins() {
    // Window operations act on the window whose page called them.
    auto on_window = [this](std::string name, std::function<CommandResult(PlatformWindow&, const Json&)> op) {
        // The window is looked up from the caller at call time, so a window closed in between gets
        // "window not found".
        builtins_.add_sync(std::move(name), [this, op = std::move(op)](const CallContext& caller,
                                                                      const Json& args) -> CommandResult {
            PlatformWindow* w = platform_.window(caller.window);
            if (w == nullptr) return make_error("window not found");
            return op(*w, args);
        });
    };

    builtins_.add_sync("bridge.ready", [this](const CallContext& caller, const Json&) -> CommandResult {
        // Marks the calling window's page as ready in events_.
        events_.page_ready(caller.window);
        return null_result();
    });
    builtins_.add_sync("event.listen", [this](const CallContext& caller, const Json& args) -> CommandResult {
        auto event = string_arg(args, "event", "event.listen");
        if (!event) return make_error(event.error());
        auto target = optional_string_arg(args, "target", "event.listen");
        if (!target) return make_error(target.error());
        // The returned id is what event.unlisten takes later for the same event.
        return Json(events_.listen(caller.window, *event, *target));
    });
    builtins_.add_sync("event.unlisten", [this](const CallContext& caller, const Json& args) -> CommandResult {
        auto event = string_arg(args, "event", "event.unlisten");
        if (!event) return make_error(event.error());
        auto id = id_arg(args, "id", "event.unlisten");
        if (!id) return make_error(id.error());
        events_.unlisten(caller.window, *event, *id);
        return null_result();
    });
    builtins_.add_sync("event.emit", [this](const CallContext&, const Json& args) -> CommandResult {
        auto event = string_arg(args, "event", "event.emit");
        if (!event) return make_error(event.error());
        // A missing payload is sent as null.
        events_.emit(*event, args.value("payload", Json(nullptr)));
        return null_result();
    });
    builtins_.add_sync("event.emit_to", [this](const CallContext&, const Json& args) -> CommandResult {
        auto target = string_arg(args, "target", "event.emit_to");
        if (!target) return make_error(target.error());
        auto event = string_arg(args, "event", "event.emit_to");
        if (!event) return make_error(event.error());
        // The target is required here, unlike event.emit.
        events_.emit(*event, args.value("payload", Json(nullptr)), *target);
        return null_result();
    });

    on_window("window.minimize", [](PlatformWindow& w, const Json&) {
        w.minimize();
        return null_result();
    });
    on_window("window.toggle_maximize", [](PlatformWindow& w, const Json&) {
        w.toggle_maximize();
        return null_result();
    });
    on_window("window.close", [](PlatformWindow& w, const Json&) {
        w.close();
        return null_result();
    });
    on_window("window.is_maximized",
              [](PlatformWindow& w, const Json&) { return CommandResult(Json(w.is_maximized())); });
    on_window("window.start_dragging", [](PlatformWindow& w, const Json&) {
        w.start_dragging();
        return null_result();
    });
    on_window("window.set_theme", [](PlatformWindow& w, const Json& args) -> CommandResult {
        auto theme = optional_string_arg(args, "theme", "window.set_theme");
        if (!theme) return make_error(theme.error());
        // Null passes nullopt to set_theme; only "dark" and "light" are accepted as strings.
        if (!*theme) {
            w.set_theme(std::nullopt);
        } else if (**theme == "dark" || **theme == "light") {
            w.set_theme(**theme == "dark" ? Theme::dark : Theme::light);
        } else {
            return make_error(
                "invalid args `theme` for command `window.set_theme`: expected \"light\", \"dark\" or null, got " +
                Json(**theme).dump());
        }
        return null_result();
    });

    builtins_.add_sync("deep_link.get_current", [this](const CallContext&, const Json&) -> CommandResult {
        // This stays null until a link arrives, either at start-up or through new_urls.
        return current_urls_ ? Json(*current_urls_) : Json(nullptr);
    });

    builtins_.add_sync("opener.open_url", [this](const CallContext&, const Json& args) -> CommandResult {
        auto url = string_arg(args, "url", "opener.open_url");
        if (!url) return make_error(url.error());
        auto with = optional_string_arg(args, "with", "opener.open_url");
        if (!with) return make_error(with.error());
        // Naming a program would let the page choose what runs; only the
        // system's default handler is used.
        if (*with) return make_error("opening with a named program is not allowed");
        // The URL must pass opener_allows, after the check on a named program.
        if (!opener_allows(*url)) return make_error("not allowed to open " + *url);
        if (auto r = platform_.open_url(*url); !r) return make_error(r.error());
        return null_result();
    });

    builtins_.add_sync("notification.is_permission_granted", [this](const CallContext&, const Json&) -> CommandResult {
        // The platform's answer goes back as a JSON bool.
        return Json(platform_.notification_permission_granted());
    });
}

}  // namespace fenmor
