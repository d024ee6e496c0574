// The controller service against a simulator of the test's own whose every reply is late: a stop
// leaves as soon as the exchange on the wire ends, ahead of the exchanges other threads keep
// waiting with; a stop drops the motion submitted before it, unsent; results come back on the
// GUI thread only while their context lives; a deadline gives a time-out.
#include "link/controller_link.h"
#include "link/rblib3.h"
#include "link/rblib3_ids.h"
#include "tests/support/private_sim.h"
#include "tests/support/sim_control.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace pendant::test {
namespace {

using namespace std::chrono_literals;

struct Received {
    int cmd;
    double t;
};

std::vector<Received> received(SimControl& sim) {
    std::vector<Received> out;
    for (const auto& value : sim.log(QStringLiteral("command"))) {
        const QJsonObject entry = value.toObject();
        const QJsonObject request = entry.value(QStringLiteral("request")).toObject();
        if (request.contains(QStringLiteral("cmd")))
            out.push_back({request.value(QStringLiteral("cmd")).toInt(), entry.value(QStringLiteral("t")).toDouble()});
    }
    return out;
}

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class ControllerServiceSim : public ::testing::Test {
protected:
    static constexpr int kDelayMs = 400;

    void SetUp() override {
        const PendantSettings settings = private_sim.settings();
        robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
        ASSERT_TRUE(robot->open()) << robot->last_connect_error();
        link.rb.store(robot);
        sim.emplace(private_sim.folder());
    }
    void TearDown() override {
        busy.request_stop();
        for (std::jthread& thread : pollers) {
            if (thread.joinable()) thread.join();
        }
        if (sim) sim->clear_faults();
        link.rb.store(nullptr);
        if (robot) robot->close();
    }
    // Threads that keep the channel busy as the watchers do, each asking the queue depth.
    void keep_channel_busy(int threads) {
        for (int i = 0; i < threads; ++i) {
            pollers.emplace_back([this](std::stop_token stop) {
                while (!stop.stop_requested() && !busy.stop_requested()) (void)robot->syssts(5);
            });
        }
    }

    PrivateSim private_sim;
    std::optional<SimControl> sim;
    ControllerLink link;
    std::shared_ptr<Robot> robot;
    std::stop_source busy;
    std::vector<std::jthread> pollers;
};

TEST_F(ControllerServiceSim, AStopLeavesAsSoonAsTheExchangeOnTheWireEnds) {
    sim->request({{"op", "delay"}, {"ms", kDelayMs}});
    keep_channel_busy(3);
    std::this_thread::sleep_for(1s);  // all three wait in turn for late replies
    QObject context;
    std::optional<RequestReply<bool>> answer;
    sim->clear_log();
    const double sent = seconds_now();
    link.service().stop(
        &context, robot, "stop", [](Robot& r) { return r.abortm().ok(); },
        [&](const RequestReply<bool>& reply) { answer = reply; });
    ASSERT_TRUE(wait_until([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(answer->done());
    EXPECT_TRUE(*answer->value);
    std::optional<double> stop_at;
    int before_stop = 0;
    for (const Received& r : received(*sim)) {
        if (r.cmd == _ABORTM) {
            stop_at = r.t;
            break;
        }
        if (r.t >= sent) ++before_stop;
    }
    ASSERT_TRUE(stop_at.has_value());
    // At most the one exchange already on the wire went before it.
    EXPECT_LE(before_stop, 1);
    EXPECT_LT(*stop_at - sent, kDelayMs / 1000.0 + 0.3);
}

TEST_F(ControllerServiceSim, AStopDropsTheMotionSubmittedBeforeItUnsent) {
    sim->request({{"op", "delay"}, {"ms", kDelayMs}});
    QObject context;
    std::vector<RequestOutcome> outcomes;
    std::optional<CommandResult> move_result;
    // A slow request runs, a motion request waits behind it, another does its reading first.
    ControllerService::Ticket read{"read", 0ms, ControllerService::Lane::Command, false, nullptr};
    ControllerService::Ticket queued{"queued move", 0ms, ControllerService::Lane::Command, true, nullptr};
    ControllerService::Ticket running{"running move", 0ms, ControllerService::Lane::Command, true, nullptr};
    link.service().submit<bool>(
        &context, running,
        [&] {
            (void)robot->mark();  // under way when the stop comes
            move_result = robot->jntmove(Joints{10, 10, 5, 0, 75, 0}, 10, 0.4, 0.4);
            return true;
        },
        [&](const RequestReply<bool>& reply) { outcomes.push_back(reply.outcome); });
    link.service().submit<bool>(
        &context, queued,
        [&] {
            (void)robot->jntmove(Joints{20, 10, 5, 0, 75, 0}, 10, 0.4, 0.4);
            return true;
        },
        [&](const RequestReply<bool>& reply) { outcomes.push_back(reply.outcome); });
    std::this_thread::sleep_for(100ms);  // the first request's mark is on the wire
    std::optional<RequestReply<bool>> stopped;
    link.service().stop(
        &context, robot, "stop", [](Robot& r) { return r.abortm().ok(); },
        [&](const RequestReply<bool>& reply) { stopped = reply; });
    // A request submitted after the stop runs after it, its motion allowed.
    link.service().submit<bool>(
        &context, read, [&] { return robot->jmark().ok(); },
        [&](const RequestReply<bool>& reply) { outcomes.push_back(reply.outcome); });
    ASSERT_TRUE(wait_until([&] { return stopped.has_value() && outcomes.size() == 3; }, 10000));
    EXPECT_EQ(outcomes,
              (std::vector<RequestOutcome>{RequestOutcome::Cancelled, RequestOutcome::Done, RequestOutcome::Done}));
    ASSERT_TRUE(move_result.has_value());
    EXPECT_FALSE(move_result->ok()) << "the overtaken move was sent";
    for (const Received& r : received(*sim)) EXPECT_NE(r.cmd, _JNTMOVE) << "a move submitted before the stop was sent";
}

TEST_F(ControllerServiceSim, ResultsReachOnlyALivingContextAndADeadlineGivesATimeOut) {
    sim->request({{"op", "delay"}, {"ms", kDelayMs}});
    std::atomic<int> ran{0};
    bool told_gone = false;
    {
        QObject gone;
        link.service().submit<bool>(
            &gone, {"gone", 0ms, ControllerService::Lane::Command, false, nullptr},
            [&] {
                ++ran;
                return robot->nop().ok();
            },
            [&](const RequestReply<bool>&) { told_gone = true; });
    }
    QObject context;
    std::optional<RequestReply<bool>> late;
    link.service().submit<bool>(
        &context, {"late", 100ms, ControllerService::Lane::Command, false, nullptr},
        [&] {
            ++ran;
            return robot->nop().ok();
        },
        [&](const RequestReply<bool>& reply) { late = reply; });
    ASSERT_TRUE(wait_until([&] { return late.has_value(); }, 5000));
    EXPECT_EQ(late->outcome, RequestOutcome::TimedOut);
    EXPECT_NE(late->error.find("late"), std::string::npos) << late->error;
    // Pending is shown until the request is answered; the late result is dropped.
    ASSERT_TRUE(wait_until([&] { return ran.load() == 2 && !link.service().oldest_pending(); }, 5000));
    test::wait_until([] { return false; }, 200);
    EXPECT_FALSE(told_gone);
    EXPECT_EQ(late->outcome, RequestOutcome::TimedOut);
}

}  // namespace
}  // namespace pendant::test
