/*
 * Tracks, per window, whether its page's bridge is running and which events it listens to, and
 * turns each emitted event into one dispatch script per page. page_started clears a window's
 * state, and page_ready or a first listen marks it ready. emit reaches only ready pages, and
 * deliver hands each page the ids of its matching subscriptions through the Deliver callback.
 */
#include "events.h"

#include <algorithm>
#include <utility>

namespace fenmor {

EventHub::EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

void EventHub::add_window(const std::string& window) {
    pages_.try_emplace(window);
}

void EventHub::remove_window(const std::string& window) {
    pages_.erase(window);
}

void EventHub::page_started(const std::string& window) {
    auto it = pages_.find(window);
    if (it == pages_.end()) return;
    it->second.ready = false;
    it->second.subscriptions.clear();
}

void EventHub::page_ready(const std::string& window) {
    auto it = pages_.find(window);
    if (it == pages_.end()) return;
    it->second.ready = true;
}

std::uint64_t EventHub::listen(const std::string& window, const std::string& event, std::optional<std::string> target) {
    // Ids come from one counter shared by all windows and start at 1, so an id is unique across
    // pages.
    std::uint64_t id = next_id_++;
    // operator[] creates an entry even for a window never added, so a subscription can exist for
    // it.
    Page& page = pages_[window];
    // Only a running bridge can subscribe.
    page.ready = true;
    page.subscriptions.push_back({id, event, std::move(target)});
    return id;
}

void EventHub::unlisten(const std::string& window, const std::string& event, std::uint64_t id) {
    auto it = pages_.find(window);
    if (it == pages_.end()) return;
    auto& subs = it->second.subscriptions;
    subs.erase(
        std::remove_if(subs.begin(), subs.end(), [&](const Subscription& s) { return s.id == id && s.event == event; }),
        subs.end());
}

void EventHub::emit(const std::string& event, const Json& payload, const std::optional<std::string>& to) {
    // Text that is not valid UTF-8 is sent with replacement characters: a
    // payload never makes serialisation throw out of a toolkit callback.
    Outgoing outgoing{event, payload.dump(-1, ' ', false, Json::error_handler_t::replace), to};
    for (auto& [window, page] : pages_) {
        if (to && *to != window) continue;
        if (page.ready) deliver(window, page, outgoing);
    }
}

std::size_t EventHub::subscriber_count(const std::string& window, const std::string& event) const {
    auto it = pages_.find(window);
    if (it == pages_.end()) return 0;
    return std::count_if(it->second.subscriptions.begin(), it->second.subscriptions.end(),
                         [&](const Subscription& s) { return s.event == event; });
}

void EventHub::deliver(const std::string& window, Page& page, const Outgoing& outgoing) {
    std::string ids;
    for (const Subscription& s : page.subscriptions) {
        if (s.event != outgoing.event) continue;
        // A subscription without a target always matches. When both are set, they must be equal.
        // Example: an event sent to "main", with subscriptions 1 (no target), 2 ("settings") and 3
        // ("main"), gives ids "1,3"; an event sent to every window matches all three.
        if (outgoing.to && s.target && *s.target != *outgoing.to) continue;
        ids += (ids.empty() ? "" : ",") + std::to_string(s.id);
    }
    if (ids.empty()) return;  // a page that has not subscribed ignores the event
    // The script checks that the bridge object exists before calling it.
    deliver_(window, "window.__FENMOR__&&window.__FENMOR__.__dispatch({\"event\":" +
                         Json(outgoing.event).dump(-1, ' ', false, Json::error_handler_t::replace) +
                         ",\"ids\":[" + ids + "],\"payload\":" + outgoing.payload_json + "})");
}

}  // namespace fenmor
