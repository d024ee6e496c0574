// When motion and teaching may act on what the supervision threads know: the status's age,
// supervision switched on, and a watcher's lasting warning.
#include "motion/controller_health.h"

#include <gtest/gtest.h>

namespace pendant {
namespace {

using Clock = ControllerHealth::Clock;
using namespace std::chrono_literals;

// Only the first coordinate varies, so two positions made with different x differ in that value
// alone.
teach::RobotPosition position_at(double x) {
    return teach::RobotPosition{{{x, 2, 3, 4, 5, 6}, 1, 0}, {7, 8, 9, 10, 11, 12}};
}

// All ages are measured from one fixed now, which makes the limit exact: 2900 ms is live and 3000
// ms is not. Without supervision a record is not needed at all.
TEST(ControllerHealth, MotionNeedsAStatusYoungerThanThreeSecondsOnceSupervised) {
    const Clock::time_point now = Clock::now();
    struct Row {
        const char* name;
        bool supervised;
        std::optional<Clock::duration> record_age;
        bool live;
    };
    const Row rows[] = {
        {"unsupervised, no record", false, std::nullopt, true},
        {"supervised, no record yet", true, std::nullopt, false},
        {"fresh record", true, 100ms, true},
        {"just under the limit", true, 2900ms, true},
        {"at the limit", true, 3000ms, false},
        {"stale record", true, 10s, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ControllerHealth health;
        if (row.supervised) health.supervise();
        // A row without an age sends no record, which is different from sending an old one.
        if (row.record_age) health.record_arrived(position_at(1), now - *row.record_age);
        EXPECT_EQ(health.status_live(now), row.live);
        EXPECT_EQ(health.motion_refusal(now), row.live ? "" : ControllerHealth::kStatusNotLiveText);
        // Being live is not enough for a position: the unsupervised row is live but has no record
        // to give.
        EXPECT_EQ(health.live_position(now).has_value(), row.record_age.has_value() && row.live);
    }
}

TEST(ControllerHealth, TheLivePositionIsTheLatestRecords) {
    ControllerHealth health;
    health.supervise();
    health.record_arrived(position_at(1));
    health.record_arrived(position_at(2));
    ASSERT_TRUE(health.live_position().has_value());
    EXPECT_EQ(*health.live_position(), position_at(2));
}

// The second warning does not replace the first, and a fresh record does not lift it. The status
// itself stays live, so the refusal comes from the ended watcher alone.
TEST(ControllerHealth, AnEndedWatcherRefusesMotionForGoodAndKeepsTheFirstWarning) {
    ControllerHealth health;
    health.supervise();
    health.record_arrived(position_at(1));
    health.watcher_ended("alarm watcher stopped");
    health.watcher_ended("I/O watcher stopped");
    health.record_arrived(position_at(1));
    EXPECT_TRUE(health.status_live());
    EXPECT_EQ(health.lasting_warning(), "alarm watcher stopped");
    EXPECT_EQ(health.motion_refusal(), "alarm watcher stopped");
}

}  // namespace
}  // namespace pendant
