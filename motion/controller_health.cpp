/*
 * Turns the arrival times of status records into one answer: may motion start now. The poller and
 * the watchers write, motion and teaching read, and they share separate atomics without a lock, so
 * the order of stores and loads matters. The epoch time point in last_record_ means that no record
 * counts at present.
 */
#include "motion/controller_health.h"

#include "common/app_log.h"

namespace pendant {

void ControllerHealth::record_arrived(const teach::RobotPosition& position, Clock::time_point at) {
    // The position is stored before the time, so a reader that sees the new time gets a position
    // at least as new.
    position_.store(std::make_shared<const teach::RobotPosition>(position));
    last_record_.store(at);
    had_record_.store(true);
}

// Position and had_record_ stay as they are; the next arrival makes the status live again.
void ControllerHealth::record_failed() { last_record_.store(Clock::time_point{}); }

bool ControllerHealth::status_live(Clock::time_point now) const {
    if (!supervised_.load()) return true;
    const Clock::time_point last = last_record_.load();
    return last != Clock::time_point{} && now - last < kStaleAfter;
}

std::optional<ControllerHealth::Clock::duration> ControllerHealth::record_age(Clock::time_point now) const {
    const Clock::time_point last = last_record_.load();
    if (last == Clock::time_point{}) return std::nullopt;
    return now - last;
}

std::optional<teach::RobotPosition> ControllerHealth::live_position(Clock::time_point now) const {
    const Clock::time_point last = last_record_.load();
    // Supervision plays no part here: unsupervised and without a record, status_live is true but
    // this is empty.
    if (last == Clock::time_point{} || now - last >= kStaleAfter) return std::nullopt;
    const std::shared_ptr<const teach::RobotPosition> position = position_.load();
    if (!position) return std::nullopt;
    return *position;
}

void ControllerHealth::watcher_ended(const std::string& what) {
    auto warning = std::make_shared<const std::string>(what);
    std::shared_ptr<const std::string> none;
    // The exchange succeeds only while no warning is stored, so the first of two racing watchers
    // wins.
    if (lasting_warning_.compare_exchange_strong(none, warning)) {
        LOG_WARNING("controller health: {}; motion is refused until restart", what);
    } else {
        LOG_WARNING("controller health: {} (an earlier warning stays on screen)", what);
    }
}

std::string ControllerHealth::lasting_warning() const {
    const std::shared_ptr<const std::string> warning = lasting_warning_.load();
    return warning ? *warning : std::string();
}

std::string ControllerHealth::motion_refusal(Clock::time_point now) const {
    std::string warning = lasting_warning();
    if (!warning.empty()) return warning;
    if (!status_live(now)) return kStatusNotLiveText;
    return {};
}

}  // namespace pendant
