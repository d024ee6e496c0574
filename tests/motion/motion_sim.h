// A motion engine on a real command channel to the simulator, with a recording view, for the
// tests of the motion operations: sim state, the received command log and polling waits.
#pragma once

#include "link/controller_link.h"
#include "link/rblib3.h"
#include "motion/hold_arming.h"
#include "motion/jog_motion.h"
#include "motion/motion_threads.h"
#include "motion/move_to.h"
#include "motion/path_check.h"
#include "motion/reference_motion.h"
#include "tests/motion/recording_view.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/sim_control.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace pendant::test {

// Polls `done` on the calling thread every 5 ms, so it runs many times and should only read. The
// call after the deadline gives it one last look: a condition that came true during the final
// sleep still counts, and a zero timeout tests exactly once.
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The motion operations of one jog engine on one command channel.
struct MotionEngine {
    explicit MotionEngine(const std::shared_ptr<Robot>& robot, std::size_t history_capacity = MOVE_BACK_HISTORY_SIZE)
        : jog(robot, state, status, view),
          reference(robot, state, status, view, arming),
          move_to(robot, state, status, view, reference, history_capacity),
          path(robot, state, status, view, arming) {}

    // Members are initialised in the order they stand here, whatever the constructor's list says:
    // the state, status, view and arming must precede the operations built on them, and
    // `reference` must precede `move_to`, which takes it.
    JogState state;
    MotionStatus status;
    RecordingView view;
    HoldArming arming{state, view};
    JogMotion jog;
    ReferenceMotion reference;
    MoveToMotion move_to;
    PathCheckMotion path;
};

class MotionSim : public ::testing::Test {
protected:
    // The simulator is reset before the connection, so each test starts from the same robot. The
    // log is cleared last, which keeps the commands of opening and starting up out of what
    // `received` returns.
    void SetUp() override {
        sim.request({{"op", "reset"}});
        const PendantSettings settings = sim.settings();
        robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
        ASSERT_TRUE(pendant::test::off_gui_thread([&] { return robot->open(); })) << robot->last_connect_error();
        // A history of 3 is short enough for a test to fill it with three moves.
        engine = std::make_unique<MotionEngine>(robot, 3);
        ASSERT_TRUE(pendant::test::off_gui_thread([&] { return engine->jog.start_up({}); }));
        sim.clear_log();
    }
    void TearDown() override {
        // The threads work on parts of the engine, so they go first; the abort after them then
        // stops whatever motion a test left behind. This also runs when SetUp failed, hence the
        // test of `robot`.
        threads.reset();
        if (robot) pendant::test::off_gui_thread([&] { return robot->abortm(); });
        sim.clear_faults();
    }
    // Held jogs and path checks need these threads. Single moves and pitch steps are sent by the
    // press itself, and their tests do without.
    void start_threads() {
        threads = std::make_unique<MotionThreads>(engine->jog, engine->path, engine->arming, engine->state);
    }

    QJsonObject sim_state() { return sim.request({{"op", "state"}}).value(QStringLiteral("state")).toObject(); }
    int sim_depth() { return sim_state().value(QStringLiteral("queue_depth")).toInt(); }
    // In mm and degrees. A missing entry reads as 0 instead of failing.
    std::array<double, 6> sim_position() {
        const QJsonArray p = sim_state().value(QStringLiteral("position")).toArray();
        return {p[0].toDouble(), p[1].toDouble(), p[2].toDouble(), p[3].toDouble(), p[4].toDouble(), p[5].toDouble()};
    }
    std::array<double, 6> sim_joints() {
        const QJsonArray p = sim_state().value(QStringLiteral("joints")).toArray();
        return {p[0].toDouble(), p[1].toDouble(), p[2].toDouble(), p[3].toDouble(), p[4].toDouble(), p[5].toDouble()};
    }
    // Idle means an empty motion queue, so call it once the motion is queued: before that the
    // depth is already 0 and the wait succeeds at once.
    bool wait_idle(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return wait_until([&] { return sim_depth() == 0; }, timeout);
    }
    // Requests received since the last clear, with their time stamps (seconds).
    struct Received {
        int cmd;
        QJsonArray params;
        double t;
    };
    // Keeps the order of arrival; `cmd` 0 returns every request. Refused requests are in the list
    // too.
    std::vector<Received> received(int cmd = 0) {
        std::vector<Received> out;
        for (const auto& entry : sim.log(QStringLiteral("command"))) {
            const QJsonObject e = entry.toObject();
            const QJsonObject request = e.value(QStringLiteral("request")).toObject();
            const int id = request.value(QStringLiteral("cmd")).toInt();
            if (cmd == 0 || id == cmd) {
                out.push_back(
                    {id, request.value(QStringLiteral("params")).toArray(), e.value(QStringLiteral("t")).toDouble()});
            }
        }
        return out;
    }
    // The count of 1 refuses a single request of `cmd`; those after it are handled normally.
    void fail_next(int cmd, int category, int code) {
        sim.request({{"op", "fail"}, {"cmd", cmd}, {"category", category}, {"code", code}, {"count", 1}});
    }

    SimControl sim;
    ControllerLink link;         // the jog engine's link (JogForm)
    MotionStatus motion_status;  // the jog engine's motion status (JogForm)
    std::shared_ptr<Robot> robot;
    std::unique_ptr<MotionEngine> engine;
    std::unique_ptr<MotionThreads> threads;
};

}  // namespace pendant::test
