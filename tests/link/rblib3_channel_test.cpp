// The command channel against a scripted loopback server: the reply check, reading replies
// across segments, open's version rule, many threads at once, and close().
#include "common/app_log.h"
#include "link/rblib3.h"
#include "tests/link/fake_controller.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <thread>

namespace pendant {
namespace {

using test::answer;
using test::FakeController;
using test::kClose;
using test::kSilent;
using test::reply_text;
using test::ReplyScript;
using test::ReplyStep;
using test::send_step;
using namespace std::chrono_literals;

// One call and the request bytes it must send, written out from the command set: metres and
// radians (math.radians' factor) on the wire, speeds as reals, integers as integers.
struct SentCase {
    // Takes the robot as a parameter, so a table of cases can be written before start() has made
    // one.
    std::function<CommandResult(Robot&)> call;
    std::string sent;
};

// Holds one scripted server and one robot connected to it. A test calls start() with a script,
// makes calls on the robot, and then checks the results or the request bytes the server recorded.
// A test that needs several scripts resets the robot and then the server before it starts again.
class Rblib3Channel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { configure_app_log(AppLogConfig{.file = "", .console = true}); }

    // The server comes first because the robot needs its port. Opening sends the version query, so
    // the first recorded request is that query and not the test's own command. The ASSERT leaves
    // only this helper, not the test that called it.
    void start(ReplyScript script = {}) {
        server_ = std::make_unique<FakeController>(std::move(script));
        robot_ = std::make_unique<Robot>("127.0.0.1", server_->port());
        ASSERT_TRUE(robot_->open()) << robot_->last_connect_error();
    }

    // Runs each call against a controller whose library is 0.`minor` and that refuses every
    // command (no result conversion needs a full reply); each request must be exactly its bytes.
    void expect_sent(int minor, const std::vector<SentCase>& cases) {
        // The script runs on the server's thread, so it takes minor by value. With minor 7 the
        // version reply is [true, 0, 7]; every other command, the release at close included, gets
        // the refusal [false, 3, 2].
        start([minor](int id, const JsonArray&) {
            const std::string version = "[true, 0, " + std::to_string(minor) + "]";
            return std::vector<ReplyStep>{send_step(reply_text(id, id == _VERSION ? version : "[false, 3, 2]"))};
        });
        for (const SentCase& c : cases) {
            const CommandResult result = c.call(*robot_);
            // A refusal is still an answer, so sent() is true here although the command failed; it
            // is false when there was no connection to send on.
            EXPECT_TRUE(result.sent()) << c.sent;
            // The last recorded request is the one just made, because the server records a request
            // before it replies and the call returns only after the reply.
            EXPECT_EQ(server_->requests().back(), c.sent);
        }
    }

    std::unique_ptr<FakeController> server_;  // outlives the robot, which releases permission on close
    // Members are destroyed in reverse order, so being declared second makes the robot go first,
    // while the server can still answer its release.
    std::unique_ptr<Robot> robot_;
};

struct CheckCase {
    const char* what;
    std::vector<ReplyStep> steps;  // the controller's answer to syssts(5)
    // The whole result as JSON text, so that one comparison covers the flag, the values and their
    // number types.
    const char* expected;
};

// A reply belongs to the request when its cmd matches. Here syssts waits for cmd 19: a reply with
// the id of mark in front of it is dropped and the next one read, but a second foreign reply ends
// the call with [false, 99, 1]. That same result stands for a connection that closes before a
// whole matching reply has arrived. The segments of one reply are joined, and white space before
// it is passed over.
TEST_F(Rblib3Channel, ReplyCheckSkipsOneStaleReplyAndReadsAcrossSegments) {
    // The cut at 11 characters in the cases below falls inside this text, so neither part is a
    // complete JSON object on its own; the 30 ms pause keeps the two parts from arriving together.
    const std::string real = reply_text(_SYSSTS, "[true, 4]");
    // A well-formed and successful reply, so only its cmd can tell the channel that it is not the
    // answer.
    const std::string stale = reply_text(_MARK, "[true, 0.1, 0, 0, 0, 0, 0, 7]");
    const std::vector<CheckCase> cases = {
        {"one stale reply is skipped", {send_step(stale), send_step(real, 30ms)}, "[true, 4]"},
        {"stale and real reply in one segment", {send_step(stale + real)}, "[true, 4]"},
        {"two stale replies give the channel failure",
         {send_step(stale), send_step(reply_text(_JMARK, "[true]"), 30ms)},
         "[false, 99, 1]"},
        {"a reply split in two segments",
         {send_step(real.substr(0, 11)), send_step(real.substr(11), 30ms)},
         "[true, 4]"},
        {"white space before the reply", {send_step("\r\n " + real)}, "[true, 4]"},
        {"connection closed by the controller", {kClose}, "[false, 99, 1]"},
        {"stale reply, then the connection closes", {send_step(stale), kClose}, "[false, 99, 1]"},
        {"a reply cut off by the connection closing", {send_step(real.substr(0, 11)), kClose}, "[false, 99, 1]"},
    };
    for (const auto& c : cases) {
        // The script holds c by reference, which works because the robot and the server are both
        // gone before the loop moves on to the next case.
        start(answer(_SYSSTS, [&c](const JsonArray&) { return c.steps; }));
        EXPECT_EQ(robot_->syssts(5).to_json(), c.expected) << c.what;
        // The robot goes first: its destructor sends the permission release, and a server that was
        // already gone could not answer it.
        robot_.reset();
        server_.reset();
    }
}

// A reply that cannot be understood raises RobotProtocolError, unlike a lost connection, which
// gives [false, 99, 1]. The three bad replies are broken JSON, plain text and a valid object
// without results. The fourth call gets a good reply and shows that none of them left bytes behind
// that would upset the next exchange.
TEST_F(Rblib3Channel, MalformedReplyRaisesAndTheNextCommandWorks) {
    // Shared through a pointer because the server copies the script for each request; a list
    // captured by value would be copied along with it, and each call would get the first reply
    // again.
    auto replies = std::make_shared<std::vector<std::string>>(std::vector<std::string>{
        R"({"cmd": 19, "results": [tru]})", "hello", R"({"cmd": 19})", reply_text(_SYSSTS, "[true, 2]")});
    start(answer(_SYSSTS, [replies](const JsonArray&) {
        // Takes the replies in order, one for each syssts. The list must not be empty here, so the
        // test may make no more syssts calls than it has replies.
        const std::string next = replies->front();
        replies->erase(replies->begin());
        return std::vector<ReplyStep>{send_step(next)};
    }));
    EXPECT_THROW((void)robot_->syssts(5), RobotProtocolError) << "invalid JSON";
    EXPECT_THROW((void)robot_->syssts(5), RobotProtocolError) << "not JSON at all";
    EXPECT_THROW((void)robot_->syssts(5), RobotProtocolError) << "no results";
    EXPECT_EQ(robot_->syssts(5).to_json(), "[true, 2]");
}

// The wire carries metres and radians, the result millimetres and degrees: 0.5 becomes 500.0 and
// 3.14159... becomes 180.0. The six position values come out as reals even where the reply had a
// plain 0, while the trailing 7 stays an integer.
TEST_F(Rblib3Channel, PositionRepliesAreConverted) {
    start(answer(_MARK, [](const JsonArray&) {
        return std::vector<ReplyStep>{send_step(reply_text(_MARK, "[true, 0.5, 0, 0, 3.141592653589793, 0, 0, 7]"))};
    }));
    const CommandResult mark = robot_->mark();
    EXPECT_EQ(mark.to_json(), "[true, 500.0, 0.0, 0.0, 180.0, 0.0, 0.0, 7]");
    // Position 0 is the success flag, so the first coordinate is at 1.
    EXPECT_DOUBLE_EQ(mark.real(1), 500.0);
}

// The rule compares major and minor together, with 0.8 as the lowest version that has linear joint
// support. So 1.0 qualifies although its minor number is below 8, and 0.7 does not. A fourth
// number in the reply does not change the outcome, and the version numbers may come as reals, as
// in 1.0 and 7.0.
TEST_F(Rblib3Channel, OpenDecidesLinearJointSupportFromTheVersion) {
    struct VersionCase {
        const char* results;
        bool linear;
    };
    const std::vector<VersionCase> cases = {
        {"[true, 0, 7]", false},   {"[true, 0, 8]", true},     {"[true, 1, 0]", true},
        {"[true, 0, 9, 2]", true}, {"[true, 1.0, 7.0]", true}, {"[true, 0, 0]", false},
    };
    for (const auto& c : cases) {
        start(answer(_VERSION, [&c](const JsonArray&) {
            return std::vector<ReplyStep>{send_step(reply_text(_VERSION, c.results))};
        }));
        EXPECT_EQ(robot_->linear_joint_support(), c.linear) << c.results;
        // The joint commands follow the decision.
        const CommandResult r = robot_->jntmove({90, 0, 0, 0, 0, 0}, 10, 0.4, 0.4);
        EXPECT_TRUE(r.ok());
        // With support the 90 goes out as it is, 90.0; without it the value is turned into
        // radians, 90 × π / 180 = 1.5707963267948966. The opening brackets in the pattern tie the
        // match to the first joint.
        EXPECT_NE(server_->requests().back().find(c.linear ? "[[90.0," : "[[1.5707963267948966,"), std::string::npos)
            << c.results << ": " << server_->requests().back();
        robot_.reset();
        server_.reset();
    }
}

// When the controller answers the version query with a refusal, open throws instead of returning
// false, which it keeps for a failed connection. The connection stays up after the throw, and a
// later open succeeds once the query is answered.
TEST_F(Rblib3Channel, RefusedVersionQueryRaisesAndKeepsTheConnection) {
    // The test's thread clears this flag while the server's thread reads it, hence the atomic; the
    // pointer lets all copies of the script see the same flag.
    auto refuse = std::make_shared<std::atomic<bool>>(true);
    // Built by hand because start() expects open to succeed, and here the first one must throw.
    server_ = std::make_unique<FakeController>(answer(_VERSION, [refuse](const JsonArray&) {
        return std::vector<ReplyStep>{send_step(reply_text(_VERSION, *refuse ? "[false, 3, 99]" : "[true, 0, 8]"))};
    }));
    robot_ = std::make_unique<Robot>("127.0.0.1", server_->port());
    try {
        (void)robot_->open();
        // Reached only when open returns at all, whether with true or false.
        FAIL() << "open accepted a refused version query";
    } catch (const RobotError& e) {
        EXPECT_STREQ(e.what(), "Error! Unable to open rblib.");
    }
    EXPECT_TRUE(robot_->is_open());
    // From here the server answers [true, 0, 8], so the second open also has to turn linear joint
    // support on.
    refuse->store(false);
    EXPECT_TRUE(robot_->open());
    EXPECT_TRUE(robot_->linear_joint_support());
}

TEST_F(Rblib3Channel, ConnectFailureGivesFalseAndCommandsGiveBareFalse) {
    // A port nobody listens on: bind one, then let it go.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero for the system to choose. The probe socket is bound but never
    // listens, and after its close a connection to that port is refused.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ::close(probe);
    const int port = ntohs(addr.sin_port);

    Robot robot("127.0.0.1", port);
    EXPECT_FALSE(robot.open());
    // The error text has to name the address that was tried, as host and port.
    EXPECT_NE(robot.last_connect_error().find("127.0.0.1:" + std::to_string(port)), std::string::npos)
        << robot.last_connect_error();
    const CommandResult r = robot.syssts(5);
    // With no connection nothing is sent, and the result is a bare false with no category or code.
    // That sets it apart from [false, 99, 1], where a channel existed but the exchange on it
    // failed.
    EXPECT_FALSE(r.sent());
    EXPECT_EQ(r.to_json(), "false");
}

// Eight threads share one robot and one connection, and each checks that the number it gets back
// is the one it sent. This holds only if a request and its reply form one exchange that no other
// thread can enter.
TEST_F(Rblib3Channel, ManyThreadsNeverReceiveEachOthersReplies) {
    // The controller echoes the status kind back, sometimes after a pause, so an exchange
    // that lost its lock would read another thread's answer.
    start(answer(_SYSSTS, [](const JsonArray& params) {
        const std::int64_t typ = params.at(0).as_integer();
        // The uneven delay changes the timing between the threads: 7 and 14 are answered after 1
        // ms, 8 at once.
        const auto pause = typ % 7 == 0 ? 1ms : 0ms;
        return std::vector<ReplyStep>{send_step(reply_text(_SYSSTS, "[true, " + std::to_string(typ) + "]"), pause)};
    }));
    constexpr int kThreads = 8;
    constexpr int kCalls = 150;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop goes on changing t; the rest may be taken
        // by reference, since the threads are joined before these variables go out of scope.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                // Unique across all threads, because i stays below 150 and so never reaches the
                // next thread's thousand: thread 3, call 7 sends 3007.
                const int typ = t * 1000 + i;
                const CommandResult r = robot_->syssts(typ);
                // Counted in an atomic and checked after the join, so the worker threads make no
                // test assertions of their own.
                if (!r.ok() || r.integer(1) != typ) ++mismatches;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
    // One version query from open plus 8 × 150 calls makes 1201 requests, so no call was dropped
    // or sent twice.
    EXPECT_EQ(server_->requests().size(), 1u + kThreads * kCalls);
}

// A call is left waiting on a silent server while another thread closes the robot. The close must
// get through although the exchange is still under way, and the waiting call must come back with
// the channel failure and not with the bare false, because its request had already been sent.
TEST_F(Rblib3Channel, CloseWakesAThreadWaitingForAReply) {
    start(answer(_SYSSTS, [](const JsonArray&) { return std::vector<ReplyStep>{kSilent}; }));
    auto waiting = std::async(std::launch::async, [this] { return robot_->syssts(5); });
    // The time-out is the wanted outcome: it shows that the call is still waiting when the close
    // comes.
    ASSERT_EQ(waiting.wait_for(300ms), std::future_status::timeout) << "the controller never answers";
    robot_->close();
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(waiting.get().to_json(), "[false, 99, 1]");
    EXPECT_FALSE(robot_->is_open());
}

// Closing sends the permission release (cmd 25) as the last request, even though this test never
// acquired permission. After that a command finds no connection and is not sent.
TEST_F(Rblib3Channel, CloseReleasesPermissionThenCommandsGiveBareFalse) {
    start();
    robot_->close();
    EXPECT_EQ(server_->requests().back(), R"({"cmd": 25, "params": []})");
    EXPECT_FALSE(robot_->is_open());
    EXPECT_FALSE(robot_->syssts(5).sent());
    robot_->close();  // a second close does nothing
}

// The release at close is answered with silence, so close has to give up waiting by itself and
// still end with the connection closed.
TEST_F(Rblib3Channel, CloseDoesNotWaitForeverOnASilentController) {
    start(answer(_REL_PERMISSION, [](const JsonArray&) { return std::vector<ReplyStep>{kSilent}; }));
    auto closing = std::async(std::launch::async, [this] { robot_->close(); });
    // The limit is the robot's own time-out for the release reply, with 10 s of slack for a slow
    // machine.
    EXPECT_EQ(closing.wait_for(Robot::kReleaseReplyTimeout + 10s), std::future_status::ready);
    EXPECT_FALSE(robot_->is_open());
}

// This command is sent again when its reply comes back empty, and here the server closes the
// connection each time it arrives. The test needs the resending to come to an end; otherwise the
// call would not return.
TEST_F(Rblib3Channel, JntrmoveStopsResendingWhenRepliesStayEmpty) {
    start(answer(_JNTRMOVE, [](const JsonArray&) { return std::vector<ReplyStep>{kClose}; }));
    const CommandResult r = robot_->jntrmove({1, 0, 0, 0, 0, 0}, 10, 0.4, 0.4);
    EXPECT_FALSE(r.ok());
    // Either the resend found the connection gone (bare false) or the bound ran out.
    EXPECT_TRUE(!r.sent() || r.to_json() == "[false, 99, 1]") << r.to_json();
}

// Values 1, 2, 3, ... in argument order, shaped as each method takes them.
Pose pose_from(int k) { return {double(k), k + 1.0, k + 2.0, k + 3.0, k + 4.0, k + 5.0, k + 6, k + 7}; }
// Carries on the count of pose_from: from 1, the pose takes 1 to 8 and the last two fields get 9
// and 10.
PoseMt pose_mt_from(int k) { return {pose_from(k), k + 8, k + 9}; }
// The cast is needed because braces do not allow an int variable to narrow to double; the other
// elements are already real through 1.0, 2.0 and so on.
Joints six_from(int k) { return {double(k), k + 1.0, k + 2.0, k + 3.0, k + 4.0, k + 5.0}; }
// Kept as integers, so plsmove's pulses go out as 1 and not 1.0.
Pulses pulses_from(int k) { return {k, k + 1, k + 2, k + 3, k + 4, k + 5}; }
Delta delta_from(int k) { return {double(k), k + 1.0, k + 2.0, k + 3.0, k + 4.0, k + 5.0}; }

// One row for each command number from 1 to 61, in order. The arguments count upwards, so a
// swapped or dropped one changes the bytes. Lengths are divided by 1000 and angles turned into
// radians: in pose_from(1), 1 becomes 0.001 and 4 becomes 0.0698..., while the trailing 7 and 8
// stay integers. A speed is scaled only where it is a length per time: cpmove sends 9 as 0.009,
// but ptpmove and also optcpmove send 9.0. The joint list at the end of getmt goes out
// unconverted.
TEST_F(Rblib3Channel, EveryMethodSendsItsCommandWithItsArgumentsInOrder) {
    // Library 0.7: joint values go as radians.
    const std::vector<SentCase> cases =
        {
            {[](Robot& r) { return r.nop(); }, R"({"cmd": 1, "params": []})"},
            {[](Robot& r) { return r.svctrl(1); }, R"({"cmd": 2, "params": [1]})"},
            {[](Robot& r) { return r.plsmove(pulses_from(1), 7, 8, 9); },
             R"({"cmd": 3, "params": [[1, 2, 3, 4, 5, 6], 7.0, 8.0, 9.0]})"},
            {[](Robot& r) { return r.mtrmove(six_from(1), 7, 8, 9); },
             R"({"cmd": 4, "params": [[0.017453292519943295, 0.03490658503988659, 0.05235987755982989, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978], 7.0, 8.0, 9.0]})"},
            {[](Robot& r) { return r.jntmove(six_from(1), 7, 8, 9); },
             R"({"cmd": 5, "params": [[0.017453292519943295, 0.03490658503988659, 0.05235987755982989, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978], 7.0, 8.0, 9.0]})"},
            {[](Robot& r) { return r.ptpmove(pose_from(1), 9, 10, 11); },
             R"({"cmd": 6, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], 9.0, 10.0, 11.0]})"},
            {[](Robot& r) { return r.cpmove(pose_from(1), 9, 10, 11); },
             R"({"cmd": 7, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], 0.009, 10.0, 11.0]})"},
            {[](Robot& r) { return r.settool(1, delta_from(2)); },
             R"({"cmd": 8, "params": [1, 0.002, 0.003, 0.004, 0.08726646259971647, 0.10471975511965978, 0.12217304763960307]})"},
            {[](Robot& r) { return r.changetool(1); }, R"({"cmd": 9, "params": [1]})"},
            {[](Robot& r) { return r.asyncm(1); }, R"({"cmd": 10, "params": [1]})"},
            {[](Robot& r) { return r.passm(1); }, R"({"cmd": 11, "params": [1]})"},
            {[](Robot& r) { return r.overlap(1); }, R"({"cmd": 12, "params": [0.001]})"},
            {[](Robot& r) { return r.mark(); }, R"({"cmd": 13, "params": []})"},
            {[](Robot& r) { return r.jmark(); }, R"({"cmd": 14, "params": []})"},
            {[](Robot& r) { return r.ioctrl(1, 2, 3, 4, 5); }, R"({"cmd": 15, "params": [1, 2, 3, 4, 5]})"},
            {[](Robot& r) { return r.zone(1); }, R"({"cmd": 16, "params": [1]})"},
            {[](Robot& r) { return r.j2r(six_from(1), 7); },
             R"({"cmd": 17, "params": [0.017453292519943295, 0.03490658503988659, 0.05235987755982989, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7]})"},
            {[](Robot& r) { return r.r2j(pose_from(1)); },
             R"({"cmd": 18, "params": [0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8]})"},
            {[](Robot& r) { return r.syssts(1); }, R"({"cmd": 19, "params": [1]})"},
            {[](Robot& r) { return r.trmove(delta_from(1), 7, 8, 9); },
             R"({"cmd": 20, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978], 0.007, 8.0, 9.0]})"},
            {[](Robot& r) { return r.abortm(); }, R"({"cmd": 21, "params": []})"},
            {[](Robot& r) { return r.joinm(); }, R"({"cmd": 22, "params": []})"},
            {[](Robot& r) { return r.slspeed(1); }, R"({"cmd": 23, "params": [1.0]})"},
            {[](Robot& r) { return r.acq_permission(); }, R"({"cmd": 24, "params": []})"},
            {[](Robot& r) { return r.rel_permission(); }, R"({"cmd": 25, "params": []})"},
            {[](Robot& r) { return r.set_mdo(1, 2, 3, 4, 5); }, R"({"cmd": 26, "params": [1, 2, 3, 4, 0.005]})"},
            {[](Robot& r) { return r.enable_mdo(1); }, R"({"cmd": 27, "params": [1]})"},
            {[](Robot& r) { return r.disable_mdo(1); }, R"({"cmd": 28, "params": [1]})"},
            {[](Robot& r) { return r.pmark(1); }, R"({"cmd": 29, "params": [1]})"},
            {[](Robot& r) { return r.version(); }, R"({"cmd": 30, "params": []})"},
            {[](Robot& r) { return r.encrst(1); }, R"({"cmd": 31, "params": [1]})"},
            {[](Robot& r) { return r.saveparams(); }, R"({"cmd": 32, "params": []})"},
            {[](Robot& r) { return r.calcplsoffset(1, 2); }, R"({"cmd": 33, "params": [1, 2]})"},
            {[](Robot& r) { return r.set_log_level(1); }, R"({"cmd": 34, "params": [1]})"},
            {[](Robot& r) { return r.fsctrl(1); }, R"({"cmd": 35, "params": [1]})"},
            {[](Robot& r) { return r.ptpplan(pose_from(1), 9, 10, 11); },
             R"({"cmd": 36, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], 9.0, 10.0, 11.0]})"},
            {[](Robot& r) { return r.cpplan(pose_from(1), 9, 10, 11); },
             R"({"cmd": 37, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], 0.009, 10.0, 11.0]})"},
            {[](Robot& r) { return r.ptpplan_w_sp(pose_from(1), pose_from(9), 17, 18, 19); },
             R"({"cmd": 38, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], [0.009, 0.01, 0.011, 0.20943951023931956, 0.22689280275926285, 0.24434609527920614, 15, 16], 17.0, 18.0, 19.0]})"},
            {[](Robot& r) { return r.cpplan_w_sp(pose_from(1), pose_from(9), 17, 18, 19); },
             R"({"cmd": 39, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], [0.009, 0.01, 0.011, 0.20943951023931956, 0.22689280275926285, 0.24434609527920614, 15, 16], 0.017, 18.0, 19.0]})"},
            {[](Robot& r) { return r.sysctrl(1, 2); }, R"({"cmd": 40, "params": [1, 2]})"},
            {[](Robot& r) { return r.optcpmove(pose_from(1), 9, 10, 11); },
             R"({"cmd": 41, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], 9.0, 10.0, 11.0]})"},
            {[](Robot& r) { return r.optcpplan(pose_from(1), 9, 10, 11); },
             R"({"cmd": 42, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], 9.0, 10.0, 11.0]})"},
            {[](Robot& r) { return r.ptpmove_mt(pose_mt_from(1), 11, 12, 13); },
             R"({"cmd": 43, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8, 9, 10], 11.0, 12.0, 13.0]})"},
            {[](Robot& r) { return r.mark_mt(); }, R"({"cmd": 44, "params": []})"},
            {[](Robot& r) { return r.j2r_mt(six_from(1), 7); },
             R"({"cmd": 45, "params": [0.017453292519943295, 0.03490658503988659, 0.05235987755982989, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7]})"},
            {[](Robot& r) { return r.r2j_mt(pose_mt_from(1)); },
             R"({"cmd": 46, "params": [0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8, 9, 10]})"},
            {[](Robot& r) { return r.ptpplan_mt(pose_mt_from(1), 11, 12, 13); },
             R"({"cmd": 47, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8, 9, 10], 11.0, 12.0, 13.0]})"},
            {[](Robot& r) { return r.ptpplan_w_sp_mt(pose_mt_from(1), pose_mt_from(11), 21, 22, 23); },
             R"({"cmd": 48, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8, 9, 10], [0.011, 0.012, 0.013, 0.24434609527920614, 0.2617993877991494, 0.2792526803190927, 17, 18, 19, 20], 21.0, 22.0, 23.0]})"},
            {[](Robot& r) { return r.jntrmove(six_from(1), 7, 8, 9); },
             R"({"cmd": 49, "params": [[0.017453292519943295, 0.03490658503988659, 0.05235987755982989, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978], 7.0, 8.0, 9.0]})"},
            {[](Robot& r) { return r.jntrmove_wo_chk(six_from(1), 7, 8, 9); },
             R"({"cmd": 50, "params": [[0.017453292519943295, 0.03490658503988659, 0.05235987755982989, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978], 7.0, 8.0, 9.0]})"},
            {[](Robot& r) { return r.cprmove(delta_from(1), 7, 8, 9); },
             R"({"cmd": 51, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978], 0.007, 8.0, 9.0]})"},
            {[](Robot& r) { return r.cprplan(delta_from(1), 7, 8, 9); },
             R"({"cmd": 52, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978], 0.007, 8.0, 9.0]})"},
            {[](Robot& r) { return r.cprplan_w_sp(pose_from(1), delta_from(9), 15, 16, 17); },
             R"({"cmd": 53, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], [0.009, 0.01, 0.011, 0.20943951023931956, 0.22689280275926285, 0.24434609527920614], 0.015, 16.0, 17.0]})"},
            {[](Robot& r) { return r.suspendm(1); }, R"({"cmd": 54, "params": [1.0]})"},
            {[](Robot& r) { return r.resumem(); }, R"({"cmd": 55, "params": []})"},
            {[](Robot& r) { return r.getmt(pose_from(1), 9, six_from(10)); },
             R"({"cmd": 56, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8, 9], [10.0, 11.0, 12.0, 13.0, 14.0, 15.0]]})"},
            {[](Robot& r) { return r.relbrk(1); }, R"({"cmd": 57, "params": [1]})"},
            {[](Robot& r) { return r.clpbrk(1); }, R"({"cmd": 58, "params": [1]})"},
            {[](Robot& r) { return r.arcmove(pose_from(1), pose_from(9), 17, 18, 19, 20); }, R"({"cmd": 59, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], [0.009, 0.01, 0.011, 0.20943951023931956, 0.22689280275926285, 0.24434609527920614, 15, 16], 0.017, 18.0, 19.0, 20]})"},
            {[](Robot& r) { return r.cirmove(pose_from(1), pose_from(9), 17, 18, 19, 20); },
             R"({"cmd": 60, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8], [0.009, 0.01, 0.011, 0.20943951023931956, 0.22689280275926285, 0.24434609527920614, 15, 16], 0.017, 18.0, 19.0, 20]})"},
            {[](Robot& r) { return r.mmark(); }, R"({"cmd": 61, "params": []})"},
        };
    // Guards the table against a lost row; a new command needs both a row and a new count here.
    ASSERT_EQ(cases.size(), 61u);
    // Minor version 7 lies just below the limit for linear joint support, so this run takes the
    // radian path of the joint commands.
    expect_sent(7, cases);
}

TEST_F(Rblib3Channel, JointValuesStayInJointUnitsFromLibrary08ButMtrmoveAlwaysSendsRadians) {
    expect_sent(
        8,
        {
            {[](Robot& r) { return r.jntmove(six_from(1), 7, 8, 9); },
             R"({"cmd": 5, "params": [[1.0, 2.0, 3.0, 4.0, 5.0, 6.0], 7.0, 8.0, 9.0]})"},
            {[](Robot& r) { return r.jntrmove(six_from(1), 7, 8, 9); },
             R"({"cmd": 49, "params": [[1.0, 2.0, 3.0, 4.0, 5.0, 6.0], 7.0, 8.0, 9.0]})"},
            {[](Robot& r) { return r.j2r(six_from(1), 7); },
             R"({"cmd": 17, "params": [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7]})"},
            {[](Robot& r) { return r.mtrmove(six_from(1), 7, 8, 9); },
             R"({"cmd": 4, "params": [[0.017453292519943295, 0.03490658503988659, 0.05235987755982989, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978], 7.0, 8.0, 9.0]})"},
        });
}

// The last field of a multi-turn pose is replaced by 0 when the top byte of the field before it is
// 0xFF, and otherwise sent as given. The field before it always goes out unchanged, as an unsigned
// number: 0xFF000000 is 4278190080, which a signed 32-bit integer could not hold.
TEST_F(Rblib3Channel, AMultiturnWithItsTopByteSetSendsSolverOptionZeroForEachPose) {
    expect_sent(
        7,
        {
            {[](Robot& r) {
                 // Top byte 0xFF, so the 5 given here goes out as 0.
                 return r.ptpmove_mt({pose_from(1), 0xFF000000, 5}, 11, 12, 13);
             },
             R"({"cmd": 43, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8, 4278190080, 0], 11.0, 12.0, 13.0]})"},
            {[](Robot& r) {
                 // Top byte zero, so the 5 is kept.
                 return r.ptpmove_mt({pose_from(1), 0x00000001, 5}, 11, 12, 13);
             },
             R"({"cmd": 43, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8, 1, 5], 11.0, 12.0, 13.0]})"},
            {[](Robot& r) {
                 // The lower bytes do not matter for the rule and are not cleared: 0xFF123456 goes
                 // out whole as 4279383126, and the 5 still becomes 0. It also holds for r2j_mt,
                 // whose pose is sent as a flat list.
                 return r.r2j_mt({pose_from(1), 0xFF123456, 5});
             },
             R"({"cmd": 46, "params": [0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8, 4279383126, 0]})"},
            {[](Robot& r) {
                 // Each pose is decided by itself: the first has 0xFF on top and loses its 5,
                 // while the second has 0x7F, which is not enough, and keeps its 6.
                 return r.ptpplan_w_sp_mt({pose_from(1), 0xFF000000, 5}, {pose_from(11), 0x7F000000, 6}, 21, 22, 23);
             },
             R"({"cmd": 48, "params": [[0.001, 0.002, 0.003, 0.06981317007977318, 0.08726646259971647, 0.10471975511965978, 7, 8, 4278190080, 0], [0.011, 0.012, 0.013, 0.24434609527920614, 0.2617993877991494, 0.2792526803190927, 17, 18, 2130706432, 6], 21.0, 22.0, 23.0]})"},
        });
}

}  // namespace
}  // namespace pendant
