#include "app/watchers_alarm.h"

#include "device/app_log.h"
#include "device/device.h"
#include "link/rblib3.h"
#include "motion/jog_shared.h"

#include <stdexcept>

namespace pendant {

SingularCheck check_singular(bool flag, bool servo_on, bool moving, bool jnt_moving) {
    if (flag && servo_on && moving && !jnt_moving) return {false, false, true};
    if (flag) return {true, false, false};
    return {true, true, false};
}

bool check_spdLimit(bool flag, bool servo_on, bool moving) { return !(flag && servo_on && moving); }

bool check_JntAngleLimit(bool flag, bool servo_on, bool moving) { return !(flag && servo_on && moving); }

Alarm_Checker::Alarm_Checker(const VaroShared& poller, Alert alert, QueueDepth queue_depth)
    : poller_(poller),
      alert_(alert ? std::move(alert) : Alert([] { device().Device_Toggle(); })),
      queue_depth_(queue_depth ? std::move(queue_depth) : QueueDepth(&Alarm_Checker::rb_queue_depth)) {}

Alarm_Checker::~Alarm_Checker() { stop(); }

std::int64_t Alarm_Checker::rb_queue_depth() {
    const std::shared_ptr<Robot> robot = rb.load();
    if (!robot) throw std::runtime_error("the command channel is gone (link to the controller lost)");
    const CommandResult result = robot->syssts(5);
    if (result.size() != 2) {
        throw std::runtime_error("motion queue status answer is not a flag and a depth: " + result.to_json());
    }
    return result.integer(1);
}

void Alarm_Checker::alarm(const char* text) {
    stsmsg.store(std::make_shared<const std::string>(text));
    alert_();
}

void Alarm_Checker::check_once() {
    const AlarmFlags flags = poller_.check_list.load();
    const auto servo_on = [this] { return poller_.svon.load() == 1; };

    const SingularCheck singular =
        check_singular(flags.singular, servo_on(), ret_moving.load(), ret_jnt_moving.load());
    if (singular.alert) alarm(kSingularText);
    ret_singular.store(singular.ret_singular);
    near_singular.store(singular.near_singular);

    const bool speed_ok = check_spdLimit(flags.speed_limit, servo_on(), ret_moving.load());
    if (!speed_ok) alarm(kSpeedLimitText);
    ret_spdlimit.store(speed_ok);

    const bool angle_ok = check_JntAngleLimit(flags.angle_limit, servo_on(), ret_moving.load());
    if (!angle_ok) alarm(kAngleLimitText);
    ret_anglimit.store(angle_ok);

    if (queue_depth_() == 0) {
        ret_moving.store(false);
        ret_jnt_moving.store(false);
    }
}

}  // namespace pendant
