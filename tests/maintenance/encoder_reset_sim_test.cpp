// The encoder reset steps without a screen, against the simulator: what they show through their
// view, in order, once each step's exchanges have come back from the controller service; the
// failure the servo-on watcher ends the run with when the link goes; and the way out.
#include "link/controller_link.h"
#include "link/rblib3.h"
#include "maintenance/encoder_reset.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/sim_control.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <mutex>

namespace {

using namespace pendant;
using namespace pendant::test;

// Records every call as one line; answers every question yes and never waits.
class RecordingView : public EncoderResetView {
public:
    // Hands out the lines recorded so far and leaves the list empty, so each comparison covers
    // only the calls since the previous take().
    std::vector<std::string> take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }
    // Set by the watcher's two calls and polled by the tests, hence atomic. They are kept apart
    // from the recorded lines, so those show only what the steps put on the screen.
    std::atomic<bool> servo_on{false};
    std::atomic<bool> servo_unreadable{false};

    bool ask(const QString& text) override { return record("ask " + text); }
    void notice(const QString& text) override { record("notice " + text); }
    void show_result(EncoderResetLine line, const QString& text, bool ok) override {
        // Indexed by the value of the enum: the names must stand in the order of EncoderResetLine,
        // and a new value needs its name here.
        static const char* const kLines[] = {"ServoOff", "ServoOn", "ServoOffAgain", "Result", "ResultHint"};
        record(QStringLiteral("%1 %2: %3").arg(ok ? "ok" : "failed", kLines[int(line)], text));
    }
    void show_stage(EncoderResetStage stage) override {
        static const char* const kStages[] = {"Choose", "ServoOff", "WaitServoOn", "ServoOnSeen", "Adjust", "Result"};
        record(QStringLiteral("stage ") + kStages[int(stage)]);
    }
    void lock_choice() override { record("lock choice"); }
    void lock_adjust() override { record("lock adjust"); }
    void closing() override { record("closing"); }
    void closed(const QString& state) override { record("closed " + state); }
    // Only raises the flag and does not continue the run. A test must call check_svon_finished()
    // itself, and check_svon_failed() after servo_on_unreadable().
    void servo_on_seen() override { servo_on = true; }
    void servo_on_unreadable() override { servo_unreadable = true; }

private:
    // Returns true so that ask() can pass it on as the answer yes. The lock lets calls arrive from
    // a different thread than the one that takes the lines.
    bool record(const QString& line) {
        const std::lock_guard lock(mutex_);
        lines_.push_back(line.toStdString());
        return true;
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class EncoderResetSteps : public ::testing::Test {
protected:
    void SetUp() override {
        sim.request({{"op", "reset"}});
        const PendantSettings settings = sim.settings();
        robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
        // The robot goes into the link only once it is open; a failure here ends the set-up and
        // the test body is skipped.
        ASSERT_TRUE(pendant::test::off_gui_thread([&] { return robot->open(); }));
        link.rb.store(robot);
    }
    void TearDown() override {
        // The steps go first, while the link and the robot they work with still exist. Then the
        // link lets go of the robot, and only after that is it closed.
        steps.reset();
        link.rb.store(nullptr);
        robot->close();
        sim.request({{"op", "reset"}});
    }
    using Lines = std::vector<std::string>;

    SimControl sim;
    ControllerLink link;
    std::shared_ptr<Robot> robot;
    RecordingView view;
    // Built from `link` and `view`, so it must be declared after them: members are initialised in
    // the order of their declaration.
    std::unique_ptr<EncoderReset> steps = std::make_unique<EncoderReset>(link, view);
};

TEST_F(EncoderResetSteps, RunThroughEveryStepShowsEachOutcomeInOrder) {
    // toggle_joint() returns whether the joint is now chosen, so the second call for J2 takes it
    // out again. Joint n is bit n-1: J1 gives 1 and J3 gives 4, together 5.
    EXPECT_TRUE(steps->toggle_joint(2));
    EXPECT_FALSE(steps->toggle_joint(2));
    EXPECT_TRUE(steps->toggle_joint(1));
    EXPECT_TRUE(steps->toggle_joint(3));
    ASSERT_EQ(steps->target_bitmask, 5);

    steps->start_reset();
    // start_reset() returns while the run is still under way, so the later stages are waited for.
    EXPECT_TRUE(steps->busy());
    ASSERT_TRUE(wait_until([&] { return steps->stage() == EncoderResetStage::WaitServoOn; }, 10000));
    EXPECT_EQ(view.take(), (Lines{"ask Do you want to reset encoder?\nJ1, J3", "lock choice", "stage ServoOff",
                                  "ok ServoOff: Servo Off : OK!", "stage WaitServoOn"}));
    ASSERT_TRUE(steps->watcher_started());

    // Plays the operator switching the servo on. The watcher notices it by its own reading and
    // raises the flag; check_svon_finished() then switches the servo off again and leads on to the
    // adjusting.
    sim.request({{"op", "set"}, {"servo", true}});
    ASSERT_TRUE(wait_until([&] { return view.servo_on.load(); }, 10000));
    steps->check_svon_finished();
    ASSERT_TRUE(wait_until([&] { return steps->stage() == EncoderResetStage::Adjust; }, 10000));
    EXPECT_EQ(view.take(), (Lines{"ok ServoOn: Servo On : OK!", "stage ServoOnSeen",
                                  "ok ServoOffAgain: Servo Off : OK!", "stage Adjust"}));

    steps->finish_adjust();
    ASSERT_TRUE(wait_until([&] { return steps->stage() == EncoderResetStage::Result; }, 10000));
    EXPECT_EQ(view.take(), (Lines{"ask Did you finished adjusting each labels?\nJ1, J3", "lock adjust",
                                  "ok Result: Encoder Reset Finished!", "stage Result"}));
}

TEST_F(EncoderResetSteps, WatcherThatLosesTheLinkEndsTheRunWithTheRebootAdvice) {
    steps->toggle_joint(1);
    steps->start_reset();
    ASSERT_TRUE(wait_until([&] { return steps->watcher_started(); }, 10000));
    // Drops the lines of the start, so that what follows shows only the failure.
    view.take();
    // Empties the link under the running watcher, whose next reading finds no robot. The robot
    // object itself stays open until TearDown.
    link.rb.store(nullptr);
    ASSERT_TRUE(wait_until([&] { return view.servo_unreadable.load(); }));
    EXPECT_FALSE(view.servo_on.load());
    EXPECT_TRUE(view.take().empty()) << "the watcher reaches the screen only through its call";
    steps->check_svon_failed();
    EXPECT_EQ(view.take(), (Lines{"notice Unable to check svon.", "failed Result: Unable to check svon.",
                                  "failed ResultHint: Please reboot and retry after checking Controller HW setting",
                                  "stage Result"}));
}

// Only the joints the robot has can be chosen, and the choice follows a smaller robot.
TEST_F(EncoderResetSteps, TheChoiceHoldsOnlyTheJointsTheRobotHas) {
    steps->toggle_joint(6);
    steps->toggle_joint(2);
    // J6 and J2 make 32 + 2 = 34; with four joints left, bit 32 is dropped and 2 remains.
    steps->set_joint_count(4);
    EXPECT_EQ(steps->target_bitmask, 2);
    // The return value does not prove a choice: for a joint beyond the robot's last it is true,
    // while the mask stays as it was.
    EXPECT_TRUE(steps->toggle_joint(7));
    EXPECT_EQ(steps->target_bitmask, 2) << "J7 on a four-axis robot";
    EXPECT_EQ(steps->joint_list(), QStringLiteral("J2"));

    // A run keeps the joints it started with when the model is told again meanwhile.
    steps->set_joint_count(6);
    // J6 was forgotten when the robot shrank and does not return with the larger count. Toggling
    // it therefore adds it, for 34 again; had it been kept, this call would remove it.
    steps->toggle_joint(6);
    steps->start_reset();
    steps->set_joint_count(4);
    EXPECT_EQ(steps->target_bitmask, 34);
    ASSERT_TRUE(wait_until([&] { return steps->watcher_started(); }, 10000));
    // Asks the simulator as well, since the mask in the steps does not show which bits were really
    // sent.
    EXPECT_EQ(sim.request({{"op", "state"}}).value("state").toObject().value("encoder_reset_bits").toInt(), 34);
}

// Closed while it waits for the servo on: the watcher stops, the robot is stopped, the
// permission given back, and the view told so with the servo state.
TEST_F(EncoderResetSteps, CloseLeavesTheRobotStoppedWithThePermissionReleased) {
    steps->toggle_joint(1);
    steps->start_reset();
    ASSERT_TRUE(wait_until([&] { return steps->watcher_started(); }, 10000));
    // Makes sure the permission is held at this point; otherwise finding it released after the
    // close would prove nothing.
    ASSERT_TRUE(sim.request({{"op", "state"}}).value("state").toObject().value("permission_held").toBool());
    view.take();
    sim.clear_log();
    steps->close();
    ASSERT_TRUE(wait_until([&] { return steps->stage() == EncoderResetStage::Choose; }, 10000));
    // The return to Choose brings no stage line: the view learns of the end through closing() and
    // closed() alone.
    EXPECT_EQ(view.take(), (Lines{"closing",
                                  "closed The robot is stopped.\nThe motion permission is released.\n"
                                  "The servo is OFF."}));
    EXPECT_FALSE(steps->watcher_started());
    EXPECT_EQ(steps->target_bitmask, 0);
    EXPECT_FALSE(sim.request({{"op", "state"}}).value("state").toObject().value("permission_held").toBool());
    // The servo switched on now is no longer the run's business.
    sim.request({{"op", "set"}, {"servo", true}});
    // Two reading periods give a watcher that was still running time to see the servo and raise
    // the flag.
    std::this_thread::sleep_for(EncoderReset::kReadPeriod * 2);
    EXPECT_FALSE(view.servo_on.load());
}

}  // namespace
