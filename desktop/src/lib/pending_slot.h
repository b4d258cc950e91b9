#pragma once

#include <exception>
#include <mutex>
#include <optional>
#include <string>

namespace fenmor {

// A downloaded update: what the manifest said and the package's bytes,
// already verified against the signature.
struct PendingUpdate {
    std::string version;
    std::string url;
    std::string signature;
    std::string package;
};

// The downloaded update waiting to be installed, or nothing. The only state
// shared between the UI thread and the update task's worker.
//
// Like a lock that knows when its holder failed: work that throws while
// holding it poisons the slot, and every later access is refused.
class PendingSlot {
public:
    // Runs `work` on the content under the lock; false, running nothing, once
    // the slot is poisoned.
    template <typename Work>
    bool with_lock(Work&& work) {
        std::lock_guard lock(mutex_);
        if (poisoned_) return false;
        PoisonOnThrow guard{poisoned_};
        work(update_);
        return true;
    }

    // Replaces whatever was parked; false when poisoned.
    bool park(PendingUpdate update) {
        return with_lock([&](std::optional<PendingUpdate>& slot) { slot = std::move(update); });
    }
    // The parked version or nothing; false when poisoned.
    bool version(std::optional<std::string>& out) {
        return with_lock([&](std::optional<PendingUpdate>& slot) {
            if (slot) out = slot->version;
        });
    }
    // Takes the parked update out, leaving the slot empty; false when poisoned.
    bool take(std::optional<PendingUpdate>& out) {
        return with_lock([&](std::optional<PendingUpdate>& slot) {
            out = std::move(slot);
            slot.reset();
        });
    }

private:
    struct PoisonOnThrow {
        bool& poisoned;
        int exceptions = std::uncaught_exceptions();
        ~PoisonOnThrow() {
            if (std::uncaught_exceptions() > exceptions) poisoned = true;
        }
    };

    std::mutex mutex_;
    bool poisoned_ = false;
    std::optional<PendingUpdate> update_;
};

}  // namespace fenmor
