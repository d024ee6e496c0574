// The alarm watcher's rules: which flag combination alerts, and what the motion status flags
// become, including the queue depth clearing the moving flags.
#include "app/watchers_alarm.h"
#include "link/controller_link.h"
#include "motion/motion_status.h"
#include "common/app_log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pendant {
namespace {

TEST(AlarmRules, SingularOnlyForACartesianMotionWithTheServoOn) {
    struct Case {
        bool flag, servo, moving, jnt;
        SingularCheck expected;
    };
    // Each expected triple follows the order ret_singular, near_singular, alert. A raised flag
    // always clears the second value, but the first drops and the alert comes only when servo,
    // moving and not joint motion all hold: row two gives {false, false, true}, row three {true,
    // false, false}.
    const std::vector<Case> cases = {
        {false, true, true, false, {true, true, false}},  {true, true, true, false, {false, false, true}},
        {true, true, true, true, {true, false, false}},    // joint motion: no alert
        {true, false, true, false, {true, false, false}},  // servo off
        {true, true, false, false, {true, false, false}},  // idle
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_singular(c.flag, c.servo, c.moving, c.jnt), c.expected)
            << c.flag << c.servo << c.moving << c.jnt;
    }
}

TEST(AlarmRules, LimitsOnlyWhileMovingWithTheServoOn) {
    // The arguments are flag, servo, moving, and true means no alarm. Only all three together give
    // false, so each passing row switches off a different one.
    EXPECT_TRUE(check_spdLimit(true, true, false));  // idle robot with a raised flag: no alarm
    EXPECT_TRUE(check_spdLimit(true, false, true));
    EXPECT_TRUE(check_spdLimit(false, true, true));
    EXPECT_FALSE(check_spdLimit(true, true, true));
    EXPECT_TRUE(check_JntAngleLimit(true, true, false));
    EXPECT_FALSE(check_JntAngleLimit(true, true, true));
}

// The checker is declared last because members are built in order: what it is constructed from
// must exist before it and outlive it.
class AlarmCycle : public ::testing::Test {
protected:
    // With the servo off no rule raises an alarm, so the alert counts below would prove nothing.
    void SetUp() override { poller.svon.store(1); }
    VaroShared poller;
    ControllerLink link;
    MotionStatus motion;
    int alerts = 0;
    // A non-zero depth keeps a pass from clearing the moving flags a test has set.
    std::int64_t depth = 1;
    Alarm_Checker checker{poller, link, motion, [this] { ++alerts; }, [this] { return depth; }};
};

TEST_F(AlarmCycle, IdleRobotWithRaisedSpeedFlagGivesNoAlert) {
    // The order is singular, speed limit, angle limit.
    poller.check_list.store({false, true, false});
    checker.check_once();
    EXPECT_EQ(alerts, 0);
    EXPECT_TRUE(motion.ret_spdlimit.load());
    EXPECT_TRUE(motion.ret_singular.load());
    EXPECT_TRUE(motion.near_singular.load());
}

TEST_F(AlarmCycle, AlarmsDuringMotionAlertEachCycleTheyHold) {
    motion.ret_moving.store(true);
    poller.check_list.store({true, false, true});
    checker.check_once();
    checker.check_once();
    // Two raised alarms over two passes make 2 x 2 = 4: an alarm that persists is alerted again on
    // each pass.
    EXPECT_EQ(alerts, 4);
    EXPECT_FALSE(motion.ret_singular.load());
    EXPECT_FALSE(motion.near_singular.load());
    EXPECT_FALSE(motion.ret_anglimit.load());
    EXPECT_TRUE(motion.ret_spdlimit.load());
    // Both alarms alerted, yet the message left standing is the angle limit's.
    EXPECT_EQ(*motion.stsmsg.load(), kAngleLimitText);
}

TEST_F(AlarmCycle, SingularDuringAJointMotionIsNotAnAlarm) {
    motion.ret_moving.store(true);
    motion.ret_jnt_moving.store(true);
    poller.check_list.store({true, false, false});
    checker.check_once();
    EXPECT_EQ(alerts, 0);
    EXPECT_TRUE(motion.ret_singular.load());
    // The nearness is still recorded, although it raises no alert.
    EXPECT_FALSE(motion.near_singular.load());
}

TEST_F(AlarmCycle, EmptyQueueClearsBothMovingFlags) {
    motion.ret_moving.store(true);
    motion.ret_jnt_moving.store(true);
    // This pass at depth 1 shows that the later clearing comes from the queue depth alone.
    checker.check_once();
    EXPECT_TRUE(motion.ret_moving.load());
    depth = 0;
    checker.check_once();
    EXPECT_FALSE(motion.ret_moving.load());
    EXPECT_FALSE(motion.ret_jnt_moving.load());
}

TEST_F(AlarmCycle, AQueueQueryErrorEndsTheThreadWithItsWarning) {
    test::TempDir dir;
    configure_app_log({dir.file_std("Infolog"), 1 << 20, 1, false});
    std::atomic<int> queries{0};
    std::mutex ended_mutex;
    std::vector<std::string> ended;
    Alarm_Checker failing(
        poller, link, motion, [] {},
        [&queries]() -> std::int64_t {
            ++queries;
            throw std::runtime_error("link lost");
        });
    // Set before start(), since the very first query already throws.
    failing.on_ended([&](const std::string& why) {
        std::lock_guard lock(ended_mutex);
        ended.push_back(why);
    });
    failing.start();
    // Waits at most 300 x 10 ms, about 3 s, and leaves as soon as the thread ends.
    for (int i = 0; i < 300 && failing.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(failing.running());
    {
        std::lock_guard lock(ended_mutex);
        EXPECT_EQ(ended, std::vector<std::string>{"link lost"});
    }
    // The thread has ended: no further query comes.
    const int asked = queries.load();
    // Three cycles give a loop that was still alive time to query again.
    std::this_thread::sleep_for(3 * Alarm_Checker::kCycle);
    EXPECT_EQ(queries.load(), asked);

    QFile file(dir.file("Infolog"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_EQ(log.count(QStringLiteral("[WARNING][main-Alarm_Checker:link lost]")), 1) << log.toStdString();
    // Points logging away from the temporary folder before later tests run.
    configure_app_log(AppLogConfig{.file = "", .console = true});
}

}  // namespace
}  // namespace pendant
