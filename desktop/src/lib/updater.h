#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pending_slot.h"
#include "result.h"

// The update task: checks the update endpoint, downloads and verifies a newer
// version, parks it and announces it once.
namespace fenmor {

struct UpdateSettings {
    // The manifest's address; empty: no checks at all.
    std::string endpoint;
    // Base64 of the minisign public-key file.
    std::string public_key;
    std::string running_version;
    // This build's key in the manifest's `platforms`: "linux-x86_64".
    std::string platform;
    std::size_t manifest_limit = std::size_t{1} << 20;
    std::size_t package_limit = std::size_t{512} << 20;
    std::chrono::seconds period{86400};
};

struct HttpAnswer {
    int status = 0;
    std::string body;
};

// One GET whose body may hold at most `max_bytes`; a failure to connect, a
// longer body or a broken transfer is an error. Blocking: runs on a worker.
using HttpGet = std::function<Result<HttpAnswer>(const std::string& url, std::size_t max_bytes)>;

// One attempt: fetch the manifest, compare versions, download the package
// and verify it. Nothing when there is no newer version.
Result<std::optional<PendingUpdate>> check_for_update(const UpdateSettings& settings, const HttpGet& get);

// What the task asks of the platform.
struct UpdateEnvironment {
    HttpGet get;
    // Runs work on a worker thread.
    std::function<void(std::function<void()>)> in_background;
    // Runs work on the UI thread.
    std::function<void(std::function<void()>)> on_ui;
    // The clock: runs work on the UI thread once `delay` has passed.
    std::function<void(std::chrono::seconds delay, std::function<void()>)> after;
    // Sends `update-ready` to every window.
    std::function<void(const std::string& version)> announce;
    // One line on standard error.
    std::function<void(const std::string& line)> report;
};

class UpdateTask {
public:
    enum class State { idle, checking, waiting, parked, ended };

    UpdateTask(UpdateSettings settings, PendingSlot& slot, UpdateEnvironment environment);
    ~UpdateTask();
    UpdateTask(const UpdateTask&) = delete;
    UpdateTask& operator=(const UpdateTask&) = delete;

    // Checks at once, then after each period until an update is parked. Call
    // on the UI thread.
    void start();
    [[nodiscard]] State state() const { return state_; }

private:
    void attempt();
    void finish(Result<std::optional<PendingUpdate>> outcome);

    UpdateSettings settings_;
    PendingSlot& slot_;
    UpdateEnvironment env_;
    State state_ = State::idle;
    // Cleared when the task goes: a worker still downloading then hands
    // nothing back.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace fenmor
