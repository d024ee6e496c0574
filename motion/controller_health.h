// ControllerHealth: what the supervision threads know of the controller, for everything that must
// not act on stale knowledge. The status poller marks each record's arrival and position; a
// watcher that has ended for good leaves a lasting warning. Motion and teaching ask it before
// they act: no motion starts and no position is taught while the status is not live.
// Thread rules: any thread; every member is read and written whole as an atomic value.
#pragma once

#include "teach/temp_teach_data.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace pendant {

class ControllerHealth {
public:
    using Clock = std::chrono::steady_clock;
    // A status older than this is no longer live (the display shows "NO DATA" then too).
    static constexpr std::chrono::milliseconds kStaleAfter{3000};

    ControllerHealth() = default;
    ControllerHealth(const ControllerHealth&) = delete;
    ControllerHealth& operator=(const ControllerHealth&) = delete;

    // From now on motion and teaching need a live status. Supervision calls it before its
    // poller starts; a motion engine run without supervision (a bench, a test) is not held.
    void supervise() { supervised_.store(true); }
    [[nodiscard]] bool supervised() const { return supervised_.load(); }

    // The poller: a status record arrived with this position.
    void record_arrived(const teach::RobotPosition& position, Clock::time_point at = Clock::now());
    // The poller: the current status is not to be trusted (a bad record, a broken shell).
    void record_failed();

    // True while the last record is younger than kStaleAfter, and always when not supervised.
    [[nodiscard]] bool status_live(Clock::time_point now = Clock::now()) const;
    // True once any record has arrived (also while the status is no longer live).
    [[nodiscard]] bool had_record() const { return had_record_.load(); }
    // How long ago the last record arrived; empty before the first record and after a failed one.
    [[nodiscard]] std::optional<Clock::duration> record_age(Clock::time_point now = Clock::now()) const;
    // The last record's position while the status is live; empty otherwise (and before the
    // first record).
    [[nodiscard]] std::optional<teach::RobotPosition> live_position(Clock::time_point now = Clock::now()) const;

    // A watcher ended for good: `what` names it and why ("the alarm watcher stopped: ...").
    // The first warning stays until restart; later ones are logged only.
    void watcher_ended(const std::string& what);
    // The lasting warning of an ended watcher; empty while every watcher runs.
    [[nodiscard]] std::string lasting_warning() const;

    // Why no motion may start now; empty when it may.
    [[nodiscard]] std::string motion_refusal(Clock::time_point now = Clock::now()) const;

    inline static const std::string kStatusNotLiveText = "Motion refused:\nno live controller status";

private:
    std::atomic<bool> supervised_{false};
    std::atomic<Clock::time_point> last_record_{};
    std::atomic<bool> had_record_{false};
    std::atomic<std::shared_ptr<const teach::RobotPosition>> position_;
    std::atomic<std::shared_ptr<const std::string>> lasting_warning_;
};

}  // namespace pendant
