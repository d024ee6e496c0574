// Replies that must not hurt the pendant: read exactly as the controller's Python json reads
// them, bounded in depth and in time, quoted only as printable text, and never followed by a
// resend of a relative motion unless the controller said it did not take it.
#include "common/app_log.h"
#include "link/rblib3.h"
#include "tests/link/fake_controller.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace pendant {
namespace {

using test::answer;
using test::FakeController;
using test::reply_text;
using test::ReplyScript;
using test::ReplyStep;
using test::send_step;
using namespace std::chrono_literals;

bool printable_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::string hex_of(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

// What Python's json.loads makes of each text (given as bytes, as a reply arrives), written
// back by json.dumps; "error" where it refuses the text.
std::vector<std::string> python_reads(const std::vector<std::string>& texts) {
    static const char* kScript =
        "import json, sys\n"
        "for line in sys.stdin:\n"
        "    try:\n"
        "        print(json.dumps(json.loads(bytes.fromhex(line.strip()))))\n"
        "    except Exception:\n"
        "        print('error')\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kScript)});
    EXPECT_TRUE(python.waitForStarted(10000));
    for (const auto& text : texts) python.write(QByteArray::fromStdString(hex_of(text) + "\n"));
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(30000));
    std::vector<std::string> out;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) out.push_back(line.toStdString());
    }
    return out;
}

TEST(Rblib3Json, ReadsEveryTextAsPythonsJsonReadsIt) {
    const std::vector<std::string> texts = {
        // numbers
        "[0e56]",
        "[-0e56]",
        "[0E-400]",
        "[1e999]",
        "[-1e999]",
        "[1e-999]",
        "[4e-320]",
        "[0.1]",
        "[1.7976931348623157e308]",
        "[1.7976931348623159e308]",
        "[123456789012345678]",
        "[-0]",
        "[-0.0]",
        "[2.5e+3]",
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "[1e]",
        "[-]",
        "[0x10]",
        "[00.5]",
        // the non-finite tokens
        "[NaN]",
        "[Infinity]",
        "[-Infinity]",
        "[-NaN]",
        "[Inf]",
        "[-Inf]",
        "[nan]",
        "[inf]",
        "[infinity]",
        "[+Infinity]",
        // strings and bytes
        R"(["\u00e9\ud83d\ude00"])",
        R"(["\ud800"])",
        R"(["\ud800x"])",
        "[\"\xc3\xa9\"]",
        "[\"\xff\"]",
        "[\"\xc3\"]",
        "[\"\xed\xa0\x80\"]",
        "[\"a\x1b]0;x\x07\"]",
        "[\"\x00\"]",
        R"(["\q"])",
        R"(["\u12"])",
        // structure
        R"({"cmd": 7, "cmd": 19, "results": [true]})",
        "[1,]",
        "[1 2]",
        "{\"a\" 1}",
        "[true] x",
        " \t\n[null]\r\n",
        "[tru]",
        "{1: 2}",
    };
    const std::vector<std::string> expected = python_reads(texts);
    ASSERT_EQ(expected.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string ours;
        try {
            ours = encode_json(parse_json(texts[i]));
        } catch (const JsonError&) {
            ours = "error";
        }
        EXPECT_EQ(ours, expected[i]) << "text " << hex_of(texts[i]) << " (" << texts[i] << ")";
    }
}

TEST(Rblib3Json, NestingIsBoundedWhereverItIs) {
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    EXPECT_NO_THROW((void)parse_json(nested(kMaxJsonDepth)));
    EXPECT_THROW((void)parse_json(nested(kMaxJsonDepth + 1)), JsonError);
    EXPECT_THROW((void)parse_json(nested(30000)), JsonError);
    std::string objects;
    for (int i = 0; i < 30000; ++i) objects += "{\"a\": ";
    objects += "1" + std::string(30000, '}');
    EXPECT_THROW((void)parse_json(objects), JsonError);
}

class Rblib3Hostile : public ::testing::Test {
protected:
    static void SetUpTestSuite() { configure_app_log(AppLogConfig{.file = "", .console = true}); }

    void start(ReplyScript script) {
        server_ = std::make_unique<FakeController>(std::move(script));
        robot_ = std::make_unique<Robot>("127.0.0.1", server_->port());
        ASSERT_TRUE(robot_->open()) << robot_->last_connect_error();
    }

    std::unique_ptr<FakeController> server_;
    std::unique_ptr<Robot> robot_;
};

struct HostileCase {
    const char* what;
    std::string results;   // the "results" text of the reply to syssts(5)
    const char* expected;  // the result list, or nullptr: refused as malformed
};

TEST_F(Rblib3Hostile, HostileRepliesAreReadOrRefusedAndTheChannelGoesOn) {
    const std::vector<HostileCase> cases = {
        {"30,000 levels deep in 60 KB", "[" + std::string(30000, '[') + std::string(30000, ']') + "]", nullptr},
        {"a zero with a large exponent is zero", "[true, 0e56, -0e56]", "[true, 0.0, -0.0]"},
        {"beyond the double range", "[true, 1e999, 1e-999]", "[true, Infinity, 0.0]"},
        {"the tokens Python writes", "[true, NaN, Infinity, -Infinity]", "[true, NaN, Infinity, -Infinity]"},
        {"-NaN", "[true, -NaN]", nullptr},
        {"Inf", "[true, Inf]", nullptr},
        {"-Inf", "[true, -Inf]", nullptr},
        {"nan", "[true, nan]", nullptr},
        {"binary bytes in a string", "[true, \"\xff\xfe\x80\"]", nullptr},
        {"terminal escapes in a string", "[true, \"\x1b]0;owned\x07\x1b[2J\"]", nullptr},
        {"a NUL byte", std::string("[true, \0]", 9), nullptr},
        {"binary bytes outside strings", "[true, \x01\x02\xfe]", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reply = reply_text(_SYSSTS, c.results);
        ASSERT_LT(reply.size(), Robot::kMaxReplyBytes);
        start(answer(_SYSSTS, [&reply] { return std::vector<ReplyStep>{send_step(reply)}; }));
        if (c.expected != nullptr) {
            EXPECT_EQ(robot_->syssts(5).to_json(), c.expected);
        } else {
            try {
                const CommandResult r = robot_->syssts(5);
                ADD_FAILURE() << "read as " << r.to_json();
            } catch (const RobotProtocolError& e) {
                EXPECT_TRUE(printable_ascii(e.what())) << "the message quotes raw bytes: " << e.what();
            }
        }
        // The reply was read whole: the channel is in step for the next command.
        EXPECT_EQ(robot_->nop().to_json(), "[true]");
        robot_.reset();
        server_.reset();
    }
}

TEST_F(Rblib3Hostile, BytesThatAreNoReplyAreQuotedAsPrintableText) {
    const std::string garbage = "\x1b]0;owned\x07\x1b[2J\xff not a reply";
    start(answer(_SYSSTS, [&garbage] { return std::vector<ReplyStep>{send_step(garbage)}; }));
    try {
        (void)robot_->syssts(5);
        ADD_FAILURE() << "garbage read as a reply";
    } catch (const RobotProtocolError& e) {
        const std::string what = e.what();
        EXPECT_TRUE(printable_ascii(what)) << what;
        EXPECT_NE(what.find("\\x1b]0;owned\\x07\\x1b[2J\\xff"), std::string::npos) << what;
    }
}

TEST_F(Rblib3Hostile, ADrippingReplyEndsAtItsDeadlineAndIsNeverTakenLater) {
    // One byte every 100 ms: each read finds a byte well within the time-out, the whole reply
    // takes over 3 s.
    start(answer(_SYSSTS, [] {
        std::vector<ReplyStep> drip;
        for (const char c : reply_text(_SYSSTS, "[true, 7]")) drip.push_back(send_step(std::string(1, c), 100ms));
        return drip;
    }));
    robot_->set_reply_timeout(300ms);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(robot_->syssts(5).to_json(), "[false, 99, 1]");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1300ms) << "the time-out was per read, not per reply";
    EXPECT_EQ(robot_->last_channel_error(), "no reply within 0.3 s");
    // The rest of the dripped reply arrives while the next command waits to resynchronise;
    // once the channel is back in step the next syssts gets its own answer.
    robot_->set_reply_timeout(10s);
    server_->set_script(
        answer(_SYSSTS, [] { return std::vector<ReplyStep>{send_step(reply_text(_SYSSTS, "[true, 2]"))}; }));
    EXPECT_EQ(robot_->syssts(5).to_json(), "[true, 2]");
}

// Each syssts is answered with its own kind, the first one 0.6 s late.
ReplyScript syssts_answered_late_once() {
    auto first = std::make_shared<bool>(true);
    return answer(_SYSSTS, [first](const JsonArray& params) -> std::vector<ReplyStep> {
        const auto pause = *first ? 600ms : 0ms;
        *first = false;
        return {send_step(reply_text(_SYSSTS, "[true, " + std::to_string(params.at(0).as_integer()) + "]"), pause)};
    });
}

TEST_F(Rblib3Hostile, ALateReplyToTheSameCommandNeverAnswersTheNextRequest) {
    start(syssts_answered_late_once());
    robot_->set_reply_timeout(300ms);
    EXPECT_EQ(robot_->syssts(1).to_json(), "[false, 99, 1]");
    robot_->set_reply_timeout(5s);
    EXPECT_EQ(robot_->syssts(2).to_json(), "[true, 2]");
    EXPECT_EQ(robot_->syssts(3).to_json(), "[true, 3]");
    // The barrier went out before the next request, and nothing else.
    const std::vector<std::string> requests = server_->requests();
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[requests.size() - 3], R"({"cmd": 1, "params": []})");
}

TEST_F(Rblib3Hostile, AStopGoesOutAtOnceWhileALateReplyIsOwed) {
    start(syssts_answered_late_once());
    robot_->set_reply_timeout(300ms);
    EXPECT_EQ(robot_->syssts(1).to_json(), "[false, 99, 1]");
    robot_->set_reply_timeout(5s);
    // No barrier goes before the stop: its reply is the one after the late one.
    EXPECT_EQ(robot_->abortm().to_json(), "[true]");
    const std::vector<std::string> requests = server_->requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2], R"({"cmd": 19, "params": [1]})");
    EXPECT_EQ(requests.back(), R"({"cmd": 21, "params": []})");
    EXPECT_EQ(robot_->syssts(2).to_json(), "[true, 2]");
    EXPECT_EQ(server_->requests().back(), R"({"cmd": 19, "params": [2]})") << "the channel was back in step";
}

TEST_F(Rblib3Hostile, LateRepliesStopsAndRequestsInAnyOrderNeverMixUpAndTheChannelRecovers) {
    // Every reply carries what its own request asked (syssts its kind, abortm its number), some
    // come after their time-out; the order of calls and delays is fixed by the seed.
    auto abortm_count = std::make_shared<std::atomic<int>>(0);
    auto prompt = std::make_shared<std::atomic<bool>>(false);
    auto random = std::make_shared<std::mt19937>(20270102);
    start([abortm_count, prompt, random](int id, const JsonArray& params) -> std::vector<ReplyStep> {
        static constexpr std::array<int, 6> kDelays = {0, 0, 0, 60, 150, 320};
        const auto pause = prompt->load() ? 0ms : std::chrono::milliseconds(kDelays[(*random)() % kDelays.size()]);
        if (id == _SYSSTS) {
            return {send_step(reply_text(id, "[true, " + std::to_string(params.at(0).as_integer()) + "]"), pause)};
        }
        if (id == _ABORTM) return {send_step(reply_text(id, "[true, " + std::to_string(++*abortm_count) + "]"), pause)};
        if (id == _VERSION) return {send_step(reply_text(id, "[true, 0, 8]"))};
        return {send_step(reply_text(id, "[true]"), pause)};
    });
    robot_->set_reply_timeout(100ms);
    std::mt19937 calls(7);
    int stops = 0;
    int answered = 0;
    for (int i = 0; i < 80; ++i) {
        if (calls() % 3 == 0) {
            const int number = ++stops;
            const CommandResult r = robot_->abortm();
            if (r.ok()) {
                ++answered;
                EXPECT_EQ(r.integer(1), number) << "abortm " << number << " got " << r.to_json();
            }
        } else {
            const CommandResult r = robot_->syssts(i);
            if (r.ok()) {
                ++answered;
                EXPECT_EQ(r.integer(1), i) << "syssts " << i << " got " << r.to_json();
            }
        }
    }
    EXPECT_GT(answered, 0);
    // Once the controller answers promptly again, every request gets its own answer.
    prompt->store(true);
    robot_->set_reply_timeout(5s);
    for (int i = 1000; i < 1004; ++i) {
        EXPECT_EQ(robot_->syssts(i).to_json(), "[true, " + std::to_string(i) + "]");
        EXPECT_EQ(robot_->abortm().to_json(), "[true, " + std::to_string(++stops) + "]");
    }
}

TEST_F(Rblib3Hostile, ALateNopReplyCannotPassForTheBarrier) {
    // The late reply is itself a nop's: the barrier is the second nop reply, not the first.
    auto first = std::make_shared<bool>(true);
    start([first](int id, const JsonArray& params) -> std::vector<ReplyStep> {
        if (id == _NOP) {
            const auto pause = *first ? 600ms : 0ms;
            *first = false;
            return {send_step(reply_text(id, "[true]"), pause)};
        }
        if (id == _SYSSTS)
            return {send_step(reply_text(id, "[true, " + std::to_string(params.at(0).as_integer()) + "]"))};
        return {send_step(reply_text(id, "[true, 0, 8]"))};
    });
    robot_->set_reply_timeout(300ms);
    EXPECT_EQ(robot_->nop().to_json(), "[false, 99, 1]");
    robot_->set_reply_timeout(5s);
    EXPECT_EQ(robot_->syssts(4).to_json(), "[true, 4]");
    // Had the late nop reply passed for the barrier, the barrier's own reply would now be
    // skipped as a stray one and leave a reply behind; every answer stays in step.
    EXPECT_EQ(robot_->syssts(5).to_json(), "[true, 5]");
    EXPECT_EQ(robot_->syssts(6).to_json(), "[true, 6]");
}

TEST_F(Rblib3Hostile, JntrmoveIsResentOnlyWhenTheControllerAnswersItDidNotTakeIt) {
    struct JntrmoveCase {
        const char* what;
        std::vector<std::vector<ReplyStep>> answers;  // to the first, second, ... jntrmove
        const char* expected;
        std::size_t sent;  // jntrmove requests the controller received
    };
    const std::string empty = reply_text(_JNTRMOVE, "[]");
    const std::string done = reply_text(_JNTRMOVE, "[true]");
    const std::vector<JntrmoveCase> cases = {
        {"taken at once", {{send_step(done)}}, "[true]", 1},
        {"not taken twice, then taken", {{send_step(empty)}, {send_step(empty)}, {send_step(done)}}, "[true]", 3},
        {"never taken",
         {{send_step(empty)}, {send_step(empty)}, {send_step(empty)}, {send_step(empty)}},
         "[false, 99, 1]",
         1 + Robot::kJntrmoveMaxResends},
        {"answered after the time-out", {{send_step(done, 600ms)}}, "[false, 99, 1]", 1},
        {"the connection closes", {{ReplyStep{ReplyStep::Kind::Close, {}, {}}}}, "[false, 99, 1]", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto next = std::make_shared<std::size_t>(0);
        start(answer(_JNTRMOVE, [&c, next] {
            const std::size_t i = std::min(*next, c.answers.size() - 1);
            ++*next;
            return c.answers[i];
        }));
        robot_->set_reply_timeout(300ms);
        EXPECT_EQ(robot_->jntrmove({20, 0, 0, 0, 0, 0}, 10, 0.4, 0.4).to_json(), c.expected);
        std::this_thread::sleep_for(400ms);  // a late reply, a resend after the time-out, would be in by now
        const auto requests = server_->requests();
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                                [](const std::string& r) { return r.starts_with(R"({"cmd": 49,)"); }),
                  static_cast<std::ptrdiff_t>(c.sent));
        robot_.reset();
        server_.reset();
    }
}

}  // namespace
}  // namespace pendant
