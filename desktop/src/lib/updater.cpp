/*
 * Finds, downloads and verifies a newer signed release and hands it to the pending slot.
 * check_for_update is one blocking attempt. UpdateTask runs it on a worker through the
 * environment, then brings the outcome back to the UI thread. There the task either parks the
 * package and announces its version, or reports a failure and schedules another attempt after the
 * period. The shared alive flag lets a worker that outlives the task drop its result.
 */
#include "updater.h"

#include <memory>

#include "minisign.h"
#include "update_manifest.h"

namespace fenmor {

Result<std::optional<PendingUpdate>> check_for_update(const UpdateSettings& settings, const HttpGet& get) {
    using None = std::optional<PendingUpdate>;
    // Key and running version are checked before any request, so a misconfigured build fails
    // without network traffic.
    auto key = minisign::decode_public_key(settings.public_key);
    if (!key) return make_error(key.error());
    auto running = parse_semver(settings.running_version);
    if (!running) return make_error("the running version " + settings.running_version + " is not a semantic version");

    auto answer = get(settings.endpoint, settings.manifest_limit);
    if (!answer) return make_error(answer.error());
    // 204 means nothing is offered: an empty result, not an error.
    if (answer->status == 204) return None();
    if (answer->status < 200 || answer->status > 299) {
        return make_error("the update endpoint answered with status " + std::to_string(answer->status));
    }
    auto release = parse_manifest(answer->body, settings.platform);
    if (!release) return make_error(release.error());
    // Only a strictly newer version goes on: running 1.4.0 against a manifest at 1.4.0 compares to
    // 0 and yields nothing.
    if (compare_semver(release->semver, *running) <= 0) return None();
    // Decoded before the download, so a broken signature costs no transfer.
    auto signature = minisign::decode_signature(release->signature);
    if (!signature) return make_error(signature.error());

    auto package = get(release->url, settings.package_limit);
    if (!package) return make_error(package.error());
    if (package->status < 200 || package->status > 299) {
        return make_error("the update download answered with status " + std::to_string(package->status));
    }
    // The downloaded bytes are checked against the configured key, and only a verified body is
    // returned.
    if (auto verified = minisign::verify(package->body, *key, *signature); !verified) {
        return make_error(verified.error());
    }
    return None(PendingUpdate{release->version, release->url, release->signature, std::move(package->body)});
}

UpdateTask::UpdateTask(UpdateSettings settings, PendingSlot& slot, UpdateEnvironment environment)
    : settings_(std::move(settings)), slot_(slot), env_(std::move(environment)) {}

UpdateTask::~UpdateTask() {
    *alive_ = false;
}

void UpdateTask::start() {
    // Acts only from idle, so a call while checking, waiting or parked does nothing; an empty
    // endpoint leaves the task idle for good.
    if (state_ != State::idle || settings_.endpoint.empty()) return;
    attempt();
}

void UpdateTask::attempt() {
    state_ = State::checking;
    // The worker gets copies: it may still run while the program ends.
    env_.in_background([this, settings = settings_, get = env_.get, on_ui = env_.on_ui, alive = alive_] {
        // The outcome is held in a shared_ptr so the UI callback can carry it by copy and move it
        // out once.
        auto outcome = std::make_shared<Result<std::optional<PendingUpdate>>>(check_for_update(settings, get));
        // Checked here and again on the UI thread, since the task may be destroyed between posting
        // and running.
        if (!*alive) return;
        on_ui([this, outcome, alive] {
            if (*alive) finish(std::move(*outcome));
        });
    });
}

void UpdateTask::finish(Result<std::optional<PendingUpdate>> outcome) {
    if (outcome && *outcome) {
        std::string version = (*outcome)->version;
        // A failure to park ends the task: no state after ended schedules another attempt.
        if (!slot_.park(std::move(**outcome))) {
            state_ = State::ended;
            env_.report("update check failed: pending update lock poisoned");
            return;
        }
        state_ = State::parked;
        env_.announce(version);
        return;
    }
    // No newer version is not reported, but it is rescheduled just like a failure.
    if (!outcome) env_.report("update check failed: " + outcome.error());
    state_ = State::waiting;
    env_.after(settings_.period, [this] { attempt(); });
}

}  // namespace fenmor
