#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace fenmor {

struct PendingUpdate {
    std::string version;
    std::string installer_path;
};

// The downloaded update waiting to be installed, or nothing. The only state
// shared between the UI thread and the async workers.
class PendingSlot {
public:
    void park(PendingUpdate update) {
        std::lock_guard lock(mutex_);
        update_ = std::move(update);
    }
    std::optional<std::string> version() const {
        std::lock_guard lock(mutex_);
        if (!update_) return std::nullopt;
        return update_->version;
    }
    std::optional<PendingUpdate> take() {
        std::lock_guard lock(mutex_);
        auto out = std::move(update_);
        update_.reset();
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::optional<PendingUpdate> update_;
};

}  // namespace fenmor
