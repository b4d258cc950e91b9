/*
 * Makes one copy of the program run per session through GApplication. claim_single_instance
 * registers the application and, in a later copy, sends its arguments to the running one, while
 * run_application runs the primary copy and routes each command line it receives to a CommandLines
 * hook. Both paths hand their arguments to g_application_run through run_with.
 */
#include "single_instance.h"

#include "glib_ptr.h"

namespace fenmor::gtk {

namespace {

int run_with(GApplication* app, const std::vector<std::string>& args) {
    // g_application_run takes mutable char pointers, so they point into a local copy rather than
    // the caller's strings, and the copy lives until the run returns.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    return g_application_run(app, static_cast<int>(argv.size()), argv.data());
}

gint on_command_line(GApplication*, GApplicationCommandLine* line, gpointer lines_ptr) {
    auto& lines = *static_cast<CommandLines*>(lines_ptr);
    // The primary's own start-up line calls primary; lines forwarded from other copies carry their
    // arguments and working directory.
    if (!g_application_command_line_get_is_remote(line)) {
        lines.primary();
        return 0;
    }
    gint argc = 0;
    GPtr<gchar*, g_strfreev> argv(g_application_command_line_get_arguments(line, &argc));
    std::vector<std::string> args(argv.get(), argv.get() + argc);
    const gchar* cwd = g_application_command_line_get_cwd(line);
    // A missing working directory is passed on as an empty string.
    lines.second_instance(std::move(args), cwd ? cwd : "");
    return 0;
}

}  // namespace

InstanceRole claim_single_instance(GApplication* app, const std::vector<std::string>& args) {
    GErrorPtr error;
    // A failed registration, such as with no session bus, makes this copy primary so it still runs
    // alone.
    if (!g_application_register(app, nullptr, error.out())) return InstanceRole::primary;
    if (!g_application_get_is_remote(app)) return InstanceRole::primary;
    // Hands the command line to the running copy, which shows its window.
    return run_with(app, args) == 0 ? InstanceRole::handed_over : InstanceRole::handover_failed;
}

int run_application(GApplication* app, const std::vector<std::string>& args, CommandLines* lines) {
    g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), lines);
    return run_with(app, args);
}

}  // namespace fenmor::gtk
