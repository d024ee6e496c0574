// Replies that come after their time-out, against the simulator's delay fault: no late reply
// ever answers a later request, and a relative motion is sent again only when the controller
// answered that it did not take it.
#include "link/rblib3.h"
#include "tests/support/sim_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace pendant {
namespace {

using namespace std::chrono_literals;

constexpr auto kShortTimeout = 300ms;
constexpr int kLateMs = 700;  // a delayed reply arrives this long after its request

class Rblib3LateReply : public ::testing::Test {
public:  // the table rows below drive the fixture
    void SetUp() override {
        sim_.request({{"op", "reset"}});
        const PendantSettings settings = sim_.settings();
        robot_ = std::make_unique<Robot>(settings.controller_host.toStdString(), settings.command_port);
        ASSERT_TRUE(robot_->open()) << robot_->last_connect_error();
        robot_->set_reply_timeout(kShortTimeout);
    }
    void TearDown() override {
        robot_.reset();
        sim_.request({{"op", "reset"}});
    }

    // The next reply of command `cmd` (any command when 0) comes late.
    void delay_next(int cmd, int count = 1) {
        QJsonObject fault{{"op", "delay"}, {"ms", kLateMs}, {"count", count}};
        if (cmd != 0) fault.insert("cmd", cmd);
        sim_.request(fault);
    }

    // ioctrl on word 40: writes `value` into the low word and answers the words after the write,
    // so each reply tells which request it answers.
    CommandResult write_word(std::int64_t value) { return robot_->ioctrl(40, value, 0, 0, 0xFFFFFFFF); }

    [[nodiscard]] double joint1() {
        const auto joints = sim_.request({{"op", "state"}}).value("state").toObject().value("joints").toArray();
        return joints.at(0).toDouble();
    }
    void wait_for_queue_empty() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (sim_.request({{"op", "state"}}).value("state").toObject().value("queue_depth").toInt() != 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the motion never ended";
            std::this_thread::sleep_for(20ms);
        }
    }

    test::SimControl sim_;
    std::unique_ptr<Robot> robot_;
};

TEST_F(Rblib3LateReply, NoLateReplyEverAnswersALaterRequest) {
    struct LateCase {
        const char* what;
        std::function<void(Rblib3LateReply&)> late;  // requests that time out
    };
    const std::vector<LateCase> cases = {
        {"a late ioctrl before an ioctrl",
         [](Rblib3LateReply& t) {
             t.delay_next(_IOCTRL);
             EXPECT_FALSE(t.write_word(111).ok());
         }},
        {"a late syssts before an ioctrl",
         [](Rblib3LateReply& t) {
             t.delay_next(_SYSSTS);
             EXPECT_FALSE(t.robot_->syssts(5).ok());
         }},
        {"a late nop before an ioctrl",
         [](Rblib3LateReply& t) {
             t.delay_next(_NOP);
             EXPECT_FALSE(t.robot_->nop().ok());
         }},
        {"late mark, ioctrl and jmark in a row",
         [](Rblib3LateReply& t) {
             t.delay_next(0, 3);
             EXPECT_FALSE(t.robot_->mark().ok());
             EXPECT_FALSE(t.write_word(222).ok());
             EXPECT_FALSE(t.robot_->jmark().ok());
         }},
    };
    std::int64_t value = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        robot_->set_reply_timeout(kShortTimeout);
        c.late(*this);
        // Every later request gets its own answer, the very next one included, once the late
        // replies are in (a time-out long enough for them: the resynchronisation waits for them).
        robot_->set_reply_timeout(5s);
        for (int i = 0; i < 3; ++i) {
            const CommandResult r = write_word(++value);
            ASSERT_TRUE(r.ok()) << r.to_json() << ": " << robot_->last_channel_error();
            EXPECT_EQ(r.integer(1), value) << r.to_json();
        }
        const CommandResult depth = robot_->syssts(5);
        ASSERT_TRUE(depth.ok()) << depth.to_json();
        EXPECT_EQ(depth.size(), 2u) << depth.to_json();
        const CommandResult mark = robot_->mark();
        ASSERT_TRUE(mark.ok()) << mark.to_json();
        EXPECT_EQ(mark.size(), 9u) << mark.to_json();
    }
}

TEST_F(Rblib3LateReply, ARequestWaitsWhileTheControllerStaysSilent) {
    // The late reply is later than two time-outs: the request after the first one cannot get
    // the channel back in step in time and is not sent at all.
    sim_.request({{"op", "delay"}, {"ms", 1500}, {"count", 1}, {"cmd", _IOCTRL}});
    EXPECT_FALSE(write_word(1).ok());
    sim_.clear_log();
    EXPECT_EQ(write_word(2).to_json(), "[false, 99, 1]");
    EXPECT_NE(robot_->last_channel_error().find("out of step"), std::string::npos) << robot_->last_channel_error();
    robot_->set_reply_timeout(5s);
    const CommandResult r = write_word(3);
    ASSERT_TRUE(r.ok()) << r.to_json();
    EXPECT_EQ(r.integer(1), 3);
    // Only the one barrier reached the controller before the answered request: neither the
    // unsendable write of 2 nor a pile of barriers.
    QStringList cmds;
    for (const auto& entry : sim_.log(QStringLiteral("command"))) {
        cmds << QString::number(entry.toObject().value("request").toObject().value("cmd").toInt());
    }
    EXPECT_EQ(cmds.join(' '), QStringLiteral("1 15")) << cmds.join(' ').toStdString();
}

TEST_F(Rblib3LateReply, ARelativeJointMoveIsNeverSentTwice) {
    struct MoveCase {
        const char* what;
        QJsonObject fault;
        const char* expected;
        int requests;  // jntrmove requests the controller received
    };
    const std::vector<MoveCase> cases = {
        {"answered after its time-out",
         {{"op", "delay"}, {"ms", kLateMs}, {"count", 1}, {"cmd", _JNTRMOVE}},
         "[false, 99, 1]",
         1},
        {"answered empty once: not taken, so sent again",
         {{"op", "empty_reply"}, {"count", 1}, {"cmd", _JNTRMOVE}},
         "[true]",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(robot_->acq_permission().ok());
        ASSERT_TRUE(robot_->asyncm(1).ok());
        const double before = joint1();
        sim_.clear_log();
        sim_.request(c.fault);
        EXPECT_EQ(robot_->jntrmove({20, 0, 0, 0, 0, 0}, 20, 0.2, 0.2).to_json(), c.expected);
        std::this_thread::sleep_for(std::chrono::milliseconds(kLateMs + 200));
        wait_for_queue_empty();
        EXPECT_NEAR(joint1() - before, 20.0, 0.01);
        int sent = 0;
        for (const auto& entry : sim_.log(QStringLiteral("command"))) {
            if (entry.toObject().value("request").toObject().value("cmd").toInt() == _JNTRMOVE) ++sent;
        }
        EXPECT_EQ(sent, c.requests);
    }
}

}  // namespace
}  // namespace pendant
