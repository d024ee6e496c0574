/*
 * Picks one alarm for a jog step, singular before angle limit before speed limit, from either a
 * lowered flag or an indicated bit. A joint jog ignores the singular bit, but a lowered
 * ret_singular still counts.
 */
#include "motion/motion_status.h"

namespace pendant {

MotionStatus::JogAlarm MotionStatus::jog_alarm(bool joint) const {
    const unsigned indicated = indicated_alarms_.load();
    if (!ret_singular || (!joint && (indicated & kSingular) != 0)) return JogAlarm::Singular;
    if (!ret_anglimit || (indicated & kAngleLimit) != 0) return JogAlarm::AngleLimit;
    if (!ret_spdlimit || (indicated & kSpeedLimit) != 0) return JogAlarm::SpeedLimit;
    return JogAlarm::None;
}

}  // namespace pendant
