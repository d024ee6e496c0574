// Which alarm a jog step goes under: the alarm watcher's flags and the controller's latest
// indications, as the watcher would judge them with the jog under way.
#include "motion/motion_status.h"

#include <gtest/gtest.h>

namespace pendant {
namespace {

using JogAlarm = MotionStatus::JogAlarm;

struct Case {
    const char* name;
    bool singular, speed_limit, angle_limit;  // indicated by the controller
    bool watcher_speed_down;                  // ret_spdlimit false
    bool joint;
    JogAlarm expected;
};

TEST(JogAlarmTest, IndicationsCountFromTheFirstStep) {
    const Case cases[] = {
        {"nothing", false, false, false, false, false, JogAlarm::None},
        {"speed limit indicated", false, true, false, false, false, JogAlarm::SpeedLimit},
        {"angle limit indicated, joint jog", false, false, true, false, true, JogAlarm::AngleLimit},
        {"singular point, Cartesian jog", true, false, false, false, false, JogAlarm::Singular},
        {"singular point does not slow a joint jog", true, false, false, false, true, JogAlarm::None},
        {"the watcher's flag alone", false, false, false, true, true, JogAlarm::SpeedLimit},
        {"singular before angle before speed", true, true, true, false, false, JogAlarm::Singular},
        {"angle before speed", false, true, true, false, false, JogAlarm::AngleLimit},
    };
    for (const Case& c : cases) {
        MotionStatus status;
        status.indicate_alarms(c.singular, c.speed_limit, c.angle_limit);
        status.ret_spdlimit = !c.watcher_speed_down;
        EXPECT_EQ(status.jog_alarm(c.joint), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace pendant
