// The encoder reset steps without a screen, against the simulator: what they show through their
// view, in order, and the failure the servo-on watcher ends the run with when the link goes.
#include "link/controller_link.h"
#include "link/rblib3.h"
#include "maintenance/encoder_reset.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/sim_control.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using namespace pendant;
using namespace pendant::test;

// Records every call as one line; answers every question yes and never waits.
class RecordingView : public EncoderResetView {
public:
    std::vector<std::string> take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }
    std::atomic<bool> servo_on{false};
    std::atomic<bool> servo_unreadable{false};

    bool ask(const QString& text) override { return record("ask " + text); }
    void notice(const QString& text) override { record("notice " + text); }
    void show_result(EncoderResetLine line, const QString& text, bool ok) override {
        static const char* const kLines[] = {"ServoOff", "ServoOn", "ServoOffAgain", "Result", "ResultHint"};
        record(QStringLiteral("%1 %2: %3").arg(ok ? "ok" : "failed", kLines[int(line)], text));
    }
    void show_stage(EncoderResetStage stage) override {
        static const char* const kStages[] = {"Choose", "ServoOff", "WaitServoOn", "ServoOnSeen", "Adjust", "Result"};
        record(QStringLiteral("stage ") + kStages[int(stage)]);
    }
    void lock_choice() override { record("lock choice"); }
    void lock_adjust() override { record("lock adjust"); }
    void draw_now() override { record("draw"); }
    void pause(std::chrono::milliseconds) override {}
    void servo_on_seen() override { servo_on = true; }
    void servo_on_unreadable() override { servo_unreadable = true; }

private:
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
        ASSERT_TRUE(pendant::test::off_gui_thread([&] { return robot->open(); }));
        link.rb.store(robot);
    }
    void TearDown() override {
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
    std::unique_ptr<EncoderReset> steps = std::make_unique<EncoderReset>(link, view);
};

TEST_F(EncoderResetSteps, RunThroughEveryStepShowsEachOutcomeInOrder) {
    EXPECT_TRUE(steps->toggle_joint(2));
    EXPECT_FALSE(steps->toggle_joint(2));
    EXPECT_TRUE(steps->toggle_joint(1));
    EXPECT_TRUE(steps->toggle_joint(3));
    ASSERT_EQ(steps->target_bitmask, 5);

    steps->start_reset();
    EXPECT_EQ(view.take(), (Lines{"ask Do you want to reset encoder?", "lock choice", "stage ServoOff",
                                  "ok ServoOff: Servo Off : OK!", "stage WaitServoOn"}));
    ASSERT_TRUE(steps->watcher_started());

    sim.request({{"op", "set"}, {"servo", true}});
    ASSERT_TRUE(wait_until([&] { return view.servo_on.load(); }, 10000));
    steps->check_svon_finished();
    EXPECT_EQ(view.take(), (Lines{"ok ServoOn: Servo On : OK!", "stage ServoOnSeen", "draw",
                                  "ok ServoOffAgain: Servo Off : OK!", "stage Adjust"}));

    steps->finish_adjust();
    EXPECT_EQ(view.take(), (Lines{"ask Did you finished adjusting each labels?", "lock adjust",
                                  "ok Result: Encoder Reset Finished!", "stage Result"}));
}

TEST_F(EncoderResetSteps, WatcherThatLosesTheLinkEndsTheRunWithTheRebootAdvice) {
    steps->toggle_joint(1);
    steps->start_reset();
    ASSERT_TRUE(steps->watcher_started());
    view.take();
    link.rb.store(nullptr);
    ASSERT_TRUE(wait_until([&] { return view.servo_unreadable.load(); }));
    EXPECT_FALSE(view.servo_on.load());
    EXPECT_TRUE(view.take().empty()) << "the watcher reaches the screen only through its call";
    steps->check_svon_failed();
    EXPECT_EQ(view.take(), (Lines{"notice Unable to check svon.", "failed Result: Unable to check svon.",
                                  "failed ResultHint: Please reboot and retry after checking Controller HW setting",
                                  "stage Result"}));
}

}  // namespace
