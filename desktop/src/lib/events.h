#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"

namespace fenmor {

// Event subscriptions of the pages that have the bridge, and delivery to them.
// Used on the UI thread only.
//
// A page subscribes with an event name and an optional target window label;
// an event sent to every window reaches every subscriber of that name, an
// event sent to one window reaches that window's subscribers whose target is
// absent or that window. Events are not kept: a page that is still loading
// (not yet reported ready, and not yet subscribed) is sent nothing, so it is
// never handed script it cannot run, and nothing piles up for a page that
// never reports.
class EventHub {
public:
    // Runs a script in the page of the named window.
    using Deliver = std::function<void(const std::string& window, const std::string& script)>;

    explicit EventHub(Deliver deliver);

    void add_window(const std::string& window);
    void remove_window(const std::string& window);
    // A new document started loading: its old subscriptions are gone.
    void page_started(const std::string& window);
    // The bridge in the new document is running.
    void page_ready(const std::string& window);

    std::uint64_t listen(const std::string& window, const std::string& event, std::optional<std::string> target);
    void unlisten(const std::string& window, const std::string& event, std::uint64_t id);

    // `to` empty: every window. The payload is serialised once.
    void emit(const std::string& event, const Json& payload, const std::optional<std::string>& to = std::nullopt);

    [[nodiscard]] std::size_t subscriber_count(const std::string& window, const std::string& event) const;

private:
    struct Subscription {
        std::uint64_t id;
        std::string event;
        std::optional<std::string> target;
    };
    // An event on its way, its payload serialised once for every page.
    struct Outgoing {
        std::string event;
        std::string payload_json;
        std::optional<std::string> to;
    };
    struct Page {
        bool ready = false;
        std::vector<Subscription> subscriptions;
    };

    void deliver(const std::string& window, Page& page, const Outgoing& outgoing);

    Deliver deliver_;
    std::map<std::string, Page> pages_;
    std::uint64_t next_id_ = 1;
};

}  // namespace fenmor
