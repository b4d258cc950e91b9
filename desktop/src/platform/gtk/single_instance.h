#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "platform.h"

namespace fenmor::gtk {

// One running copy per user session through GApplication on the session bus.
// Without a bus every copy runs alone.

// What the running copy does with a command line: `primary` once for its own,
// `second_instance` for each later copy's arguments and working directory.
struct CommandLines {
    std::function<void()> primary;
    std::function<void(std::vector<std::string> args, std::string cwd)> second_instance;
};

// Registers `app`; a later copy hands `args` to the running one.
InstanceRole claim_single_instance(GApplication* app, const std::vector<std::string>& args);

// Runs `app` with `args` until it quits; its exit status. `lines` must
// outlive the call.
int run_application(GApplication* app, const std::vector<std::string>& args, CommandLines* lines);

}  // namespace fenmor::gtk
