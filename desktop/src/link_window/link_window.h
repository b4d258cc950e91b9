#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands.h"
#include "platform.h"

namespace fenmor {

inline constexpr std::string_view link_window_label = "plaid-link";
inline constexpr std::string_view event_link_complete = "plaid-link-complete";
inline constexpr std::string_view event_link_closed = "plaid-link-closed";

// True when `url`'s path is exactly the hosted flow's completion path,
// whatever its scheme, host, query or fragment.
bool is_link_completion(std::string_view url);

// The bank-link window: one native window showing the hosted bank-link page,
// watched for the end of the flow. Used on the UI thread only.
class LinkWindow {
public:
    // Sends an event with a null payload to the main window.
    using SendToMain = std::function<void(std::string_view event)>;

    LinkWindow(Platform& platform, SendToMain send);

    // Replaces any open bank-link window with one on `url`. An old window is
    // asked to close first and the new one is built once it has gone, so a
    // replacement never fails on the label still being taken.
    void open(const std::string& url, const Reply& reply);
    // Asks the window to close, if there is one, and cancels an open still
    // waiting for it to go: that open rejects and builds nothing.
    void close();
    // Before each navigation of the window: false refuses it.
    bool allow_navigation(const std::string& url);

private:
    void build(const std::string& url, const Reply& reply);
    // Asks the window to close, if there is one.
    void request_close();
    void destroyed();

    Platform& platform_;
    SendToMain send_;
    // An open waiting for the old window to go.
    struct Waiting {
        std::string url;
        Reply reply;
    };
    std::optional<Waiting> waiting_;
};

}  // namespace fenmor
