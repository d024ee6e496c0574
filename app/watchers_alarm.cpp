/*
 * Turns one snapshot of the poller's alarm flags into the motion flags, then asks the controller
 * how many motions are queued. Each cycle of the worker runs check_once(): the pure check
 * functions decide, alarm() tells the operator, and the results are stored in the shared
 * MotionStatus. The queue query comes last, so when it throws, the alarm flags are already stored
 * and the moving flags keep their values.
 */
#include "app/watchers_alarm.h"

#include "common/app_log.h"
#include "device/device.h"
#include "link/rblib3.h"

#include <stdexcept>

namespace pendant {

SingularCheck check_singular(bool flag, bool servo_on, bool moving, bool jnt_moving) {
    // False means the alarm applies. A raised flag during a Cartesian motion with the servo on
    // gives {false, false, true}; the same flag during a joint motion gives {true, false, false},
    // so only near_singular reports it and no alert sounds.
    if (flag && servo_on && moving && !jnt_moving) return {false, false, true};
    if (flag) return {true, false, false};
    return {true, true, false};
}

bool check_spdLimit(bool flag, bool servo_on, bool moving) { return !(flag && servo_on && moving); }

bool check_JntAngleLimit(bool flag, bool servo_on, bool moving) { return !(flag && servo_on && moving); }

Alarm_Checker::Alarm_Checker(const VaroShared& poller, ControllerLink& link, MotionStatus& motion, Alert alert,
                             QueueDepth queue_depth, std::chrono::milliseconds give_up_after)
    : poller_(poller),
      motion_(motion),
      alert_(alert ? std::move(alert) : Alert([] { device().Device_Toggle(); })),
      queue_depth_(queue_depth ? std::move(queue_depth) : QueueDepth([&link] { return rb_queue_depth(link); })),
      worker_(
          "Alarm_Checker", kCycle, [this] { check_once(); }, give_up_after) {}

Alarm_Checker::~Alarm_Checker() { stop(); }

std::int64_t Alarm_Checker::rb_queue_depth(ControllerLink& link) {
    // The local shared pointer keeps the client alive through the query even if the link withdraws
    // it meanwhile.
    const std::shared_ptr<Robot> robot = link.rb.load();
    if (!robot) throw std::runtime_error("the command channel is gone (link to the controller lost)");
    const CommandResult result = robot->syssts(5);
    // Tested before the answer's size, so a channel that ended is reported as CommandChannelClosed
    // and not as a malformed answer.
    if (robot->ended_by_controller()) {
        throw CommandChannelClosed("the command channel ended: " + robot->last_channel_error());
    }
    if (result.size() != 2) {
        throw std::runtime_error("motion queue status answer is not a flag and a depth: " + result.to_json());
    }
    return result.integer(1);
}

void Alarm_Checker::alarm(const char* text) {
    // The text is set first because the alert blocks while it plays.
    motion_.set_stsmsg(text);
    alert_();
}

std::int64_t Alarm_Checker::queue_depth() {
    try {
        return queue_depth_();
    } catch (const CommandChannelClosed& e) {
        // The flag goes up before the call, so the handler runs once even if it throws. The
        // rethrow below lets the cycle still count as failed.
        if (channel_closed_ && !channel_closed_told_) {
            channel_closed_told_ = true;
            channel_closed_(e.what());
        }
        throw;
    }
}

void Alarm_Checker::check_once() {
    const AlarmFlags flags = poller_.check_list.load();
    // Read afresh for each check, as the moving flags are: an alert in between takes time, and the
    // servo may have gone off meanwhile.
    const auto servo_on = [this] { return poller_.svon.load() == 1; };

    const SingularCheck singular =
        check_singular(flags.singular, servo_on(), motion_.ret_moving.load(), motion_.ret_jnt_moving.load());
    if (singular.alert) alarm(kSingularText);
    motion_.ret_singular.store(singular.ret_singular);
    motion_.near_singular.store(singular.near_singular);

    const bool speed_ok = check_spdLimit(flags.speed_limit, servo_on(), motion_.ret_moving.load());
    if (!speed_ok) alarm(kSpeedLimitText);
    motion_.ret_spdlimit.store(speed_ok);

    const bool angle_ok = check_JntAngleLimit(flags.angle_limit, servo_on(), motion_.ret_moving.load());
    if (!angle_ok) alarm(kAngleLimitText);
    motion_.ret_anglimit.store(angle_ok);

    if (queue_depth() == 0) {
        motion_.ret_moving.store(false);
        motion_.ret_jnt_moving.store(false);
        // The controller answers and nothing is queued: the robot is at rest, whatever became
        // of a stop it did not answer.
        motion_.status_line.clear(StatusCondition::StopNotConfirmed);
    }
}

}  // namespace pendant
