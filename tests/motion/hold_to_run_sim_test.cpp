// Hold-to-run through the real controller service against the simulator, without widgets: a
// press's motion reaches the controller, every way a hold ends sends one stop first (and none
// for a completed step), the rest of the release runs after the stop's answer off the GUI
// thread, a refused press sends nothing, a motion request still queued at the release is never
// sent, and an unanswered stop is told as not confirmed.
#include "link/rblib3_ids.h"
#include "motion/command_requests.h"
#include "motion/hold_to_run.h"
#include "motion/motion_link.h"
#include "tests/motion/motion_sim.h"
#include "tests/support/hold_kinds.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace pendant;
using namespace std::chrono_literals;
using pendant::test::off_gui_thread;

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the GUI thread's event loop (the continuations) until `done` holds or the time is up.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return done();
}

// What the rest of a release was told, and where it ran.
struct AfterRelease {
    std::atomic<int> runs{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> on_gui_thread{false};
};

class HoldToRunSim : public pendant::test::MotionSim {
protected:
    void SetUp() override {
        pendant::test::MotionSim::SetUp();
        start_joints = off_gui_thread([&] { return *read_position(*robot).curjnt; });
        hold_to_run = std::make_unique<HoldToRun>(link.service(), &context, robot, engine->status);
        sim.clear_log();
    }
    void TearDown() override {
        link.service().forget(&context);
        hold_to_run.reset();
        off_gui_thread([&] { return robot->abortm(); });
        pendant::test::MotionSim::TearDown();
    }

    // A joint move 30 degrees along J1, slow enough to last through the test.
    HoldMotion joint_hold() {
        HoldMotion hold;
        hold.name = "Joint move";
        hold.begin = [this] {
            ++begins;
            return begin_result;
        };
        hold.move = [this] {
            Joints target = start_joints;
            target[0] += 30.0;
            robot->acq_permission();
            (void)robot->jntmove(target, 5.0, 0.4, 0.4);
        };
        hold.halt = [this] { ++halts; };
        hold.stop = [](Robot& r) { return stop_exchange(r); };
        hold.release_stops = [this] { return release_stops; };
        hold.after_release = [this](bool stopped, bool answered) {
            after.stopped = stopped;
            after.answered = answered;
            after.on_gui_thread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ++after.runs;
        };
        return hold;
    }

    bool motion_received() {
        const auto log = received();
        return std::any_of(log.begin(), log.end(),
                           [](const Received& r) { return pendant::test::is_motion_command(r.cmd); });
    }
    int count(int cmd) { return static_cast<int>(received(cmd).size()); }

    // Pressed, and the motion on its way on the controller.
    void press_until_moving(const HoldMotion& hold) {
        ASSERT_TRUE(hold_to_run->press(hold));
        ASSERT_TRUE(pump_until([&] { return motion_received(); }, 3s)) << "the press's motion never arrived";
        ASSERT_TRUE(pump_until([&] { return sim_joints() != start_joints; }, 3s)) << "the robot does not move";
    }

    // At rest, and still there a moment later.
    void expect_at_rest() {
        ASSERT_TRUE(wait_idle(2s)) << "the robot still moves";
        const auto here = sim_joints();
        pump_until([] { return false; }, 300ms);
        EXPECT_EQ(sim_joints(), here) << "the robot moved after the stop";
    }

    QObject context;
    std::unique_ptr<HoldToRun> hold_to_run;
    JointReading start_joints{};
    AfterRelease after;
    std::atomic<int> begins{0};
    std::atomic<int> halts{0};
    bool begin_result = true;
    bool release_stops = true;
};

// How a hold ends, and what reaches the controller for it.
enum class End { Release, LostThenRelease, StrayRelease, ReleaseOfACompletedStep };

struct EndCase {
    const char* name;
    End end;
    int stops;           // abortm sent for the end
    bool after_release;  // the rest of the release runs
    bool stopped;        // as the rest of the release is told
};

void PrintTo(const EndCase& row, std::ostream* os) { *os << row.name; }

class HoldToRunEnds : public HoldToRunSim, public ::testing::WithParamInterface<EndCase> {};

TEST_P(HoldToRunEnds, EachEndSendsItsStopFirstAndTheRestAfterTheAnswer) {
    const EndCase& row = GetParam();
    const HoldMotion hold = joint_hold();
    press_until_moving(hold);
    release_stops = row.end != End::ReleaseOfACompletedStep;
    const double ended = seconds_now();
    switch (row.end) {
    case End::Release:
    case End::ReleaseOfACompletedStep: hold_to_run->release(hold); break;
    case End::LostThenRelease:
        hold_to_run->lose(hold);
        // The stop leaves at once, before the release the screen posts after it.
        EXPECT_EQ(halts.load(), 1);
        hold_to_run->release(hold);
        break;
    case End::StrayRelease: hold_to_run->stray_release(hold); break;
    }
    ASSERT_TRUE(pump_until([&] { return count(_ABORTM) >= row.stops && (!row.after_release || after.runs > 0); }, 5s))
        << "abortm " << count(_ABORTM) << ", rest of the release run " << after.runs;
    pump_until([] { return false; }, 300ms);
    EXPECT_EQ(count(_ABORTM), row.stops);
    EXPECT_EQ(halts.load(), row.stops);
    EXPECT_EQ(after.runs.load(), row.after_release ? 1 : 0);
    if (row.after_release) {
        EXPECT_EQ(after.stopped.load(), row.stopped);
        EXPECT_TRUE(after.answered.load());
        EXPECT_FALSE(after.on_gui_thread.load()) << "the rest of a release ran on the GUI thread";
    }
    if (row.stops > 0) {
        // The stop is the first request after the end, and nothing moves after it.
        const auto log = received();
        const auto first = std::find_if(log.begin(), log.end(), [&](const Received& r) { return r.t >= ended; });
        ASSERT_NE(first, log.end());
        EXPECT_EQ(first->cmd, _ABORTM);
        EXPECT_TRUE(
            std::none_of(first, log.end(), [](const Received& r) { return pendant::test::is_motion_command(r.cmd); }));
        expect_at_rest();
        EXPECT_NE(engine->status.status_line.text(), kStopNotConfirmed);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HoldToRunEnds,
                         ::testing::Values(EndCase{"release", End::Release, 1, true, true},
                                           // The posted release waits for the lost hold's stop.
                                           EndCase{"lost_then_release", End::LostThenRelease, 1, true, true},
                                           EndCase{"stray_release", End::StrayRelease, 1, false, false},
                                           EndCase{"completed_step", End::ReleaseOfACompletedStep, 0, true, false}),
                         [](const ::testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

TEST_F(HoldToRunSim, ARefusedPressOrOneThatBeginsNoHoldSendsNothing) {
    const HoldMotion hold = joint_hold();
    // Supervised without a status record: no live status, motion refused.
    engine->status.health.supervise();
    EXPECT_FALSE(hold_to_run->press(hold));
    EXPECT_EQ(begins.load(), 0) << "a refused press was asked to begin";
    EXPECT_EQ(engine->status.status_line.text(), ControllerHealth::kStatusNotLiveText);

    engine->status.health.record_arrived({});
    begin_result = false;
    EXPECT_FALSE(hold_to_run->press(hold));
    EXPECT_EQ(begins.load(), 1);
    pump_until([] { return false; }, 300ms);
    EXPECT_FALSE(motion_received());
}

TEST_F(HoldToRunSim, AMotionStillQueuedAtTheReleaseIsNeverSent) {
    const HoldMotion hold = joint_hold();
    // The command lane is busy when the press comes, so its motion waits in the queue.
    std::atomic<bool> busy_done{false};
    submit_command_work(link.service(), &context, "Busy", false, [&] {
        std::this_thread::sleep_for(400ms);
        busy_done = true;
    });
    ASSERT_TRUE(hold_to_run->press(hold));
    hold_to_run->release(hold);
    ASSERT_TRUE(pump_until([&] { return busy_done.load() && after.runs > 0; }, 5s));
    pump_until([] { return false; }, 300ms);
    EXPECT_FALSE(motion_received()) << "a motion queued before the stop was sent after it";
    EXPECT_EQ(count(_ABORTM), 1);
    EXPECT_TRUE(after.answered.load());
    EXPECT_EQ(sim_joints(), start_joints);
}

TEST_F(HoldToRunSim, AStopTheControllerDoesNotAnswerIsToldAsNotConfirmed) {
    robot->set_reply_timeout(1s);
    const HoldMotion hold = joint_hold();
    press_until_moving(hold);
    sim.request({{"op", "silent"}});
    hold_to_run->release(hold);
    ASSERT_TRUE(pump_until([&] { return after.runs > 0; }, 10s)) << "the rest of the release never ran";
    EXPECT_TRUE(after.stopped.load());
    EXPECT_FALSE(after.answered.load());
    ASSERT_TRUE(pump_until([&] { return engine->status.status_line.text() == kStopNotConfirmed; }, 2s))
        << engine->status.status_line.text();
    sim.request({{"op", "silent"}, {"on", false}});
    // The stop reached the controller once it listened again.
    EXPECT_TRUE(pump_until([&] { return count(_ABORTM) >= 1; }, 5s));
}

}  // namespace
