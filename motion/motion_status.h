// MotionStatus: the motion status flags and the status text that the jog engine and the
// supervision threads share. Start-up creates one and passes it to both.
// Thread rules: any thread; each member is read and written whole as an atomic value.
#pragma once

#include "motion/controller_health.h"
#include "motion/move_progress.h"
#include "motion/status_line.h"

#include <atomic>
#include <memory>
#include <string>

namespace pendant {

class MotionStatus {
public:
    MotionStatus() = default;
    MotionStatus(const MotionStatus&) = delete;
    MotionStatus& operator=(const MotionStatus&) = delete;

    // The alarm watcher writes the alarm flags every 0.1 s: false while the controller's
    // indication is set.
    std::atomic<bool> ret_singular{true};
    std::atomic<bool> near_singular{true};
    std::atomic<bool> ret_spdlimit{true};
    std::atomic<bool> ret_anglimit{true};
    // The jog engine writes the moving flags.
    std::atomic<bool> ret_moving{false};
    std::atomic<bool> ret_jnt_moving{false};
    // True while a motion message is on the status label, so the poller leaves the label alone.
    std::atomic<bool> flag_stsmsg{false};
    // Last motion status text of the supervision threads; replaced whole.
    std::atomic<std::shared_ptr<const std::string>> stsmsg{std::make_shared<const std::string>()};

    void set_stsmsg(std::string text) { stsmsg.store(std::make_shared<const std::string>(std::move(text))); }
    [[nodiscard]] std::string stsmsg_text() const { return *stsmsg.load(); }
    // Whether the status is live and every watcher still runs.
    ControllerHealth health;
    // What the main window's status line shows: every text for it goes through here.
    StatusLine status_line;
    // How far a held Move To, Back or reference move still has to go, on the status line.
    HeldMoveProgress move_progress{status_line};

    // True while no alarm flag (singular, angle limit, speed limit) is down.
    [[nodiscard]] bool alarm_flags_clear() const { return ret_singular && ret_anglimit && ret_spdlimit; }

    // The controller's alarm indications of the latest status record, each counted only with
    // the servo on; the status poller replaces them with every record.
    void indicate_alarms(bool singular, bool speed_limit, bool angle_limit) {
        indicated_alarms_.store((singular ? kSingular : 0U) | (speed_limit ? kSpeedLimit : 0U) |
                                (angle_limit ? kAngleLimit : 0U));
    }
    // The alarm a jog step of its own goes under: the alarm watcher's flags, and the
    // controller's indications as the watcher would judge them with the jog under way. A jog
    // that starts while an indication is up thus goes at the low speed from its first step,
    // not only once the watcher has seen it moving. The singular point does not apply to a
    // joint jog.
    enum class JogAlarm { None, Singular, AngleLimit, SpeedLimit };
    [[nodiscard]] JogAlarm jog_alarm(bool joint) const;

private:
    static constexpr unsigned kSingular = 1U, kSpeedLimit = 2U, kAngleLimit = 4U;
    std::atomic<unsigned> indicated_alarms_{0};
};

}  // namespace pendant
