/*
 * Implements the Windows platform's web-view-free half on top of SingleInstance and the other
 * Windows helpers. Claiming the single instance starts a listener whose hand-overs are posted to
 * the UI thread and passed to received, which calls the second-instance handler or queues them
 * until deliver_hand_overs supplies one. A later copy instead sends its arguments and working
 * directory through the pipe and reports itself as handed over.
 */
#include "desktop.h"

#include "arguments.h"
#include "scheme_registration.h"
#include "text.h"
#include "update_download.h"
#include "update_installer.h"
#include "url_opener.h"

#include <thread>

namespace fenmor::win32 {

Win32Desktop::Win32Desktop(std::wstring instance_name)
    : args_(command_line_arguments()), instance_(std::move(instance_name)) {
    // Keeps the list non-empty, so index zero exists even when the system split fails.
    if (args_.empty()) args_.emplace_back("fenmor");
}

Win32Desktop::~Win32Desktop() {
    instance_.stop();
}

InstanceRole Win32Desktop::claim_single_instance() {
    // After an update the previous copy holds the mutex until it ends.
    wait_for_previous_copy();
    remove_left_aside(current_program());
    auto role = instance_.claim([this](HandOver hand_over) {
        // The listener runs on its own thread, so each hand-over is posted to the UI thread, where
        // second_instance_ and waiting_ are used.
        post_to_ui([this, hand_over = std::move(hand_over)]() mutable { received(std::move(hand_over)); });
    });
    // Without its pipe the first copy still runs; later copies then cannot reach it.
    if (!role) return InstanceRole::primary;
    if (*role == InstanceRole::primary) return InstanceRole::primary;

    std::wstring cwd(MAX_PATH, L'\0');
    // When the buffer is too small GetCurrentDirectoryW returns the size it needs, terminator
    // included, so a second call with that size fits; on success it returns the length without the
    // terminator.
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data());
    if (length > cwd.size()) {
        cwd.resize(length);
        length = GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data());
    }
    // Drops the unused tail; a zero length from a failed call leaves an empty folder.
    cwd.resize(length);
    // Nothing more can be done when the running copy does not answer: a
    // second copy must not start its own window.
    (void)instance_.hand_over({args_, to_utf8(cwd)});
    return InstanceRole::handed_over;
}

std::vector<std::string> Win32Desktop::arguments() const {
    return args_;
}

void Win32Desktop::configure_deep_links(std::vector<std::string> schemes) {
    schemes_ = std::move(schemes);
}

Result<void> Win32Desktop::register_scheme(std::string_view scheme) {
    return register_url_scheme(scheme, current_program());
}

Result<void> Win32Desktop::open_url(const std::string& url) {
    return win32::open_url(url);
}

void Win32Desktop::deliver_hand_overs(SecondInstanceHandler handler) {
    second_instance_ = std::move(handler);
    // The queue is moved out and emptied before any handler runs, so it starts empty while they
    // run.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& hand_over : waiting) second_instance_(hand_over.args, hand_over.cwd);
}

void Win32Desktop::received(HandOver hand_over) {
    if (second_instance_) {
        second_instance_(hand_over.args, hand_over.cwd);
    } else {
        waiting_.push_back(std::move(hand_over));
    }
}

void Win32Desktop::run_in_background(std::function<void()> work) {
    std::thread(std::move(work)).detach();
}

Result<HttpAnswer> Win32Desktop::http_get(const std::string& url, std::size_t max_bytes, const std::string& user_agent) {
    return win32::http_get(url, max_bytes, user_agent);
}

Result<void> Win32Desktop::install_update(const std::string& package) {
    return replace_and_restart(current_program(), package, arguments_after_program(GetCommandLineW()));
}

}  // namespace fenmor::win32
