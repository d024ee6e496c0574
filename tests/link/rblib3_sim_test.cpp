// The command channel against the controller simulator: permission, asynchronous motion, a
// Cartesian move and the position read back.
#include "common/settings.h"
#include "link/rblib3.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <thread>

namespace pendant {
namespace {

using namespace std::chrono_literals;

// Moves the simulated arm by a small offset, checks the position read back, and returns it to its
// start. Permission and asynchronous mode come first; a successful cpmove then means only that the
// motion was accepted, so the queue has to drain before mark is read. pose_of turns a mark reply
// into a Pose, starting at index 1 because index 0 holds the success flag.
Pose pose_of(const CommandResult& mark) {
    return {mark.real(1),
            mark.real(2),
            mark.real(3),
            mark.real(4),
            mark.real(5),
            mark.real(6),
            static_cast<int>(mark.integer(7)),
            0};
}

// Waits until the controller's motion queue is empty.
void wait_for_queue_empty(Robot& robot) {
    // The steady clock keeps the limit of 20 s unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        const CommandResult depth = robot.syssts(5);
        ASSERT_TRUE(depth.ok()) << depth.to_json();
        // Checked before integer(1) is read: the flag and the queue depth make two entries.
        ASSERT_EQ(depth.size(), 2u) << depth.to_json();
        if (depth.integer(1) == 0) return;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the motion queue never emptied";
        std::this_thread::sleep_for(20ms);
    }
}

TEST(Rblib3Sim, CartesianMoveArrivesWhereMarkSaysItIs) {
    const PendantSettings settings = load_settings(settings_file_path(QStringList{QStringLiteral("test")}));
    Robot robot(settings.controller_host.toStdString(), settings.command_port);
    ASSERT_TRUE(robot.open()) << robot.last_connect_error();

    ASSERT_TRUE(robot.acq_permission().ok());
    ASSERT_TRUE(robot.asyncm(1).ok());
    const CommandResult before = robot.mark();
    ASSERT_TRUE(before.ok()) << before.to_json();
    const Pose start = pose_of(before);
    // Starting from the current pose leaves the angles and the posture unchanged, so just x and z
    // move.
    Pose target = start;
    target.x += 10.0;
    target.z -= 5.0;

    const CommandResult move = robot.cpmove(target, 100.0, 0.4, 0.4);
    ASSERT_TRUE(move.ok()) << move.to_json();
    wait_for_queue_empty(robot);
    const CommandResult after = robot.mark();
    ASSERT_TRUE(after.ok()) << after.to_json();
    EXPECT_NEAR(after.real(1), target.x, 0.01);
    EXPECT_NEAR(after.real(2), target.y, 0.01);
    EXPECT_NEAR(after.real(3), target.z, 0.01);
    EXPECT_NEAR(after.real(4), target.rz, 0.01);
    EXPECT_EQ(after.integer(7), start.posture);

    // Leave the simulated arm where the other tests expect it.
    ASSERT_TRUE(robot.cpmove(start, 100.0, 0.4, 0.4).ok());
    // The return motion must end before asynchronous mode is switched off and the connection
    // closed.
    wait_for_queue_empty(robot);
    EXPECT_TRUE(robot.asyncm(0).ok());
    robot.close();
}

}  // namespace
}  // namespace pendant
