/*
 * Manages the bank-link window's life cycle. open asks any current window to close, then builds
 * the new one at once or parks the request in waiting_ until the destroyed callback builds it;
 * close rejects such a parked request. Navigations are screened: reaching the completion path
 * sends the completion event to the main window and closes the window. Every destruction sends the
 * closed event.
 */
#include "link_window.h"

#include "url.h"

namespace fenmor {

namespace {

constexpr std::string_view completion_path = "/plaid/complete";

}  // namespace

bool is_link_completion(std::string_view url) {
    return url_path(url) == completion_path;
}

LinkWindow::LinkWindow(Platform& platform, SendToMain send) : platform_(platform), send_(std::move(send)) {}

void LinkWindow::request_close() {
    if (PlatformWindow* w = platform_.window(link_window_label)) w->close();
}

void LinkWindow::close() {
    if (waiting_) {
        Waiting cancelled = std::move(*waiting_);
        waiting_.reset();
        cancelled.reply(make_error("the bank-link window was closed"));
    }
    request_close();
}

void LinkWindow::open(const std::string& url, const Reply& reply) {
    // The close is requested before the URL is checked, so an invalid URL still closes the current
    // window.
    request_close();
    auto parsed = parse_absolute_url(url);
    if (!parsed) {
        reply(make_error(parsed.error()));
        return;
    }
    // No window holds the label, so there is nothing to wait for.
    if (platform_.window(link_window_label) == nullptr) {
        build(*parsed, reply);
        return;
    }
    // The old window is on its way out; an earlier open still waiting for it
    // is overtaken by this one.
    if (waiting_) waiting_->reply(make_error("replaced by a newer bank-link window"));
    // The reply is kept and answered only when destroyed() builds the window.
    waiting_ = Waiting{*parsed, reply};
}

void LinkWindow::build(const std::string& url, const Reply& reply) {
    WindowSpec spec;
    spec.label = link_window_label;
    spec.title = "Connect a bank";
    spec.url = url;
    spec.width = 460;
    spec.height = 720;
    spec.resizable = false;
    spec.always_on_top = true;
    spec.centered = true;
    // The hosted page gets no bridge access.
    spec.bridge = false;
    spec.allow_navigation = [this](const std::string& to) { return allow_navigation(to); };

    auto created = platform_.create_window(spec);
    if (!created) {
        reply(make_error(created.error()));
        return;
    }
    PlatformWindow* window = *created;
    if (auto hidden = window->hide_menu_bar(); !hidden) {
        reply(make_error(hidden.error()));
        return;
    }
    window->on_destroyed([this] { destroyed(); });
    window->show();
    // Answers null once the window is shown; every earlier failure answers with an error and
    // attaches no destroy handler.
    reply(Json(nullptr));
}

bool LinkWindow::allow_navigation(const std::string& url) {
    if (!is_link_completion(url)) return true;
    send_(event_link_complete);
    // Closing is only requested here; the window goes after this navigation
    // has been refused.
    platform_.post_to_ui([this] { request_close(); });
    // The completion page itself is never loaded.
    return false;
}

void LinkWindow::destroyed() {
    send_(event_link_closed);
    if (!waiting_) return;
    Waiting next = std::move(*waiting_);
    waiting_.reset();
    // Building after the old window's destruction is what lets the new one take the label.
    build(next.url, next.reply);
}

}  // namespace fenmor
