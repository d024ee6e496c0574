// robotctl end to end: its request text, its usage errors, and its results and exit status
// against a scripted controller.
#include "link/rblib3_ids.h"
#include "tests/link/fake_controller.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace pendant {
namespace {

using test::FakeController;
using test::reply_text;
using test::ReplyStep;

// What one run left behind. The two streams are kept apart because results belong on standard
// output and explanations on standard error.
struct ToolRun {
    int exit_code;
    std::string out;
    std::string err;
};

// Runs the built robotctl to its end and collects its status and output. `env` replaces the whole
// environment of the process, so a test that adds a variable starts from a copy of the system's. A
// run that takes over 30 s is recorded as a failure, but the test goes on.
ToolRun robotctl(const QStringList& arguments,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ROBOTCTL_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << "robotctl did not finish";
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

TEST(Robotctl, PrintsTheExactRequestWithoutConnecting) {
    // Lengths are divided by 1000 and angles go from degrees to radians: x 100 becomes 0.1, rz 90
    // becomes 1.5707963267948966 and speed 40 becomes 0.04. Posture 7 and rbcoord 1 stay whole
    // numbers, and the two 0.4 values pass unchanged.
    const ToolRun run =
        robotctl({"--print-request", "cpmove", "100", "200", "300", "90", "0", "180", "7", "1", "40", "0.4", "0.4"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"cmd\": 7, \"params\": [[0.1, 0.2, 0.3, 1.5707963267948966, 0.0, 3.141592653589793, 7, 1], "
              "0.04, 0.4, 0.4]}\n");
    // With --linear-joints nothing is converted: joint 90 is sent as 90.0 instead of 1.57..., and
    // speed 10 as 10.0.
    const ToolRun linear = robotctl(
        {"--print-request", "--linear-joints", "jntmove", "90", "0", "0", "0", "0", "-45", "10", "0.4", "0.4"});
    EXPECT_EQ(linear.out, "{\"cmd\": 5, \"params\": [[90.0, 0.0, 0.0, 0.0, 0.0, -45.0], 10.0, 0.4, 0.4]}\n");
    // Each + starts a new request, printed on a line of its own in the order given; the 1 belongs
    // to asyncm alone.
    const ToolRun chained = robotctl({"--print-request", "acq_permission", "+", "asyncm", "1", "+", "mark"});
    EXPECT_EQ(chained.exit_code, 0) << chained.err;
    EXPECT_EQ(chained.out,
              "{\"cmd\": 24, \"params\": []}\n{\"cmd\": 10, \"params\": [1]}\n{\"cmd\": 13, \"params\": []}\n");
}

TEST(Robotctl, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // The cases run from no method at all, through wrong argument counts, types and ranges (70000
    // is above the highest port, 65535), to misplaced + signs and a chain whose second command is
    // incomplete.
    for (const Case& c : std::vector<Case>{
             {{}, "no method given"},
             {{"--print-request", "fly"}, "unknown method 'fly'"},
             {{"--print-request", "syssts"}, "syssts takes 1 argument, 0 given"},
             {{"--print-request", "syssts", "five"}, "typ must be a whole number, not 'five'"},
             {{"--print-request", "slspeed", "fast"}, "spd must be a number, not 'fast'"},
             {{"--port", "70000", "nop"}, "--port must be a number from 1 to 65535"},
             {{"--bogus", "nop"}, "unknown option --bogus"},
             {{"--print-request", "nop", "+"}, "no method after the last +"},
             {{"--print-request", "nop", "+", "+", "nop"}, "no method before +"},
             {{"--print-request", "nop", "+", "syssts"}, "syssts takes 1 argument, 0 given"},
         }) {
        const ToolRun run = robotctl(c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Matters most for "nop + syssts": the first command is valid, yet its request must not be
        // printed, so the whole chain has to be checked before any output.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST(Robotctl, HelpListsEveryMethodWithItsArguments) {
    const ToolRun run = robotctl({"--help"});
    EXPECT_EQ(run.exit_code, 0);
    // The match includes the line end, so an argument missing from the list or added to it fails
    // the test; for ptpplan_w_sp_mt below only the start of the line is compared.
    EXPECT_NE(run.out.find("  cpmove  x y z rz ry rx posture rbcoord  speed acct dacct\n"), std::string::npos);
    EXPECT_NE(run.out.find("  ptpplan_w_sp_mt  start: x y z rz ry rx posture rbcoord multiturn ik_solver_option"),
              std::string::npos);
    EXPECT_NE(run.out.find("  mmark\n"), std::string::npos);
}

TEST(Robotctl, PrintsResultsAndTheControllersTextForAFailure) {
    // The script answers by command number: a pose for mark, a refusal for cpmove and a plain
    // [true] for commands it does not single out.
    FakeController controller([](int cmd, const JsonArray&) -> std::vector<ReplyStep> {
        if (cmd == _VERSION) return {{ReplyStep::Kind::Send, reply_text(cmd, "[true, 0, 7]"), {}}};
        if (cmd == _MARK) {
            return {{ReplyStep::Kind::Send, reply_text(cmd, "[true, 0.5, 0, 0, 3.141592653589793, 0, 0, 7]"), {}}};
        }
        if (cmd == _CPMOVE) return {{ReplyStep::Kind::Send, reply_text(cmd, "[false, 3, 15]"), {}}};
        return {{ReplyStep::Kind::Send, reply_text(cmd, "[true]"), {}}};
    });
    const QString port = QString::number(controller.port());

    // Results are converted the opposite way to requests: 0.5 is printed as 500.0 and
    // 3.141592653589793 as 180.0, while the whole number 7 at the end stays as it is.
    const ToolRun mark = robotctl({"--host", "127.0.0.1", "--port", port, "mark"});
    EXPECT_EQ(mark.exit_code, 0) << mark.err;
    EXPECT_EQ(mark.out, "[true, 500.0, 0.0, 0.0, 180.0, 0.0, 0.0, 7]\n");

    // A refusal by the controller ends with 1, unlike the 2 of usage and connection errors. The
    // reply still goes to standard output as received, and its meaning in words goes to standard
    // error.
    const ToolRun refused = robotctl(
        {"--host", "127.0.0.1", "--port", port, "cpmove", "0", "0", "0", "0", "0", "0", "0", "0", "10", "1", "1"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, "[false, 3, 15]\n");
    EXPECT_NE(refused.err.find("Emergency Stop \n(or Enable Switch disabled) "), std::string::npos) << refused.err;

    // Chained commands share one channel and stop at the first failure.
    const ToolRun chained = robotctl({"--host", "127.0.0.1", "--port", port,     "acq_permission",
                                      "+",      "mark",      "+",      "cpmove", "0",
                                      "0",      "0",         "0",      "0",      "0",
                                      "0",      "0",         "10",     "1",      "1",
                                      "+",      "nop"});
    EXPECT_EQ(chained.exit_code, 1);
    // Three lines for four commands: the script would answer nop with [true], so a fourth line
    // would mean that the chain ran on past the refused cpmove.
    EXPECT_EQ(chained.out, "[true]\n[true, 500.0, 0.0, 0.0, 180.0, 0.0, 0.0, 7]\n[false, 3, 15]\n");

    // Host and port from the settings file when not given.
    test::TempDir dir;
    QFile ini(dir.file("pendant.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[controller]\nhost=127.0.0.1\ncommand_port=" + port.toStdString() + "\n").c_str());
    // Writes the buffered text to disk before the tool opens the file.
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PENDANT_SETTINGS", ini.fileName());
    // No --host or --port here, so this [true] can be had only if the address was taken from the
    // file named in PENDANT_SETTINGS.
    const ToolRun from_settings = robotctl({"syssts", "5"}, env);
    EXPECT_EQ(from_settings.exit_code, 0) << from_settings.err;
    EXPECT_EQ(from_settings.out, "[true]\n");
}

TEST(Robotctl, ConnectionFailureExitsWithTwo) {
    // Declared outside the block so that the number outlives the controller, which is destroyed at
    // the closing brace and leaves nothing listening there.
    int port = 0;
    {
        FakeController gone;  // a port that was just let go
        port = gone.port();
    }
    const ToolRun run = robotctl({"--host", "127.0.0.1", "--port", QString::number(port), "nop"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos) << run.err;
}

// Each case breaks the reply to nop in another way; all must end with 2 and a message that tells
// them apart.
TEST(Robotctl, ACutSilentOrGarbledConnectionExitsWithTwo) {
    using Kind = ReplyStep::Kind;
    const std::string nop_reply = reply_text(_NOP, "[true]");
    struct Case {
        const char* what;
        std::vector<ReplyStep> answer;
        const char* message;
    };
    // The expected texts follow from the set-up: mark is command 13, so its reply to a nop is
    // named by that number, and "0.5 s" repeats the --timeout given below. The doubled reply is
    // valid up to its middle, so the tool has to notice the bytes that follow.
    const Case cases[] = {
        {"cut", {{Kind::Close, {}, {}}}, "closed the connection"},
        {"silent", {{Kind::Silent, {}, {}}}, "no reply within 0.5 s"},
        {"another command's reply", {{Kind::Send, reply_text(_MARK, "[true]"), {}}}, "reply to command 13"},
        {"a reply longer than the result", {{Kind::Send, nop_reply + nop_reply, {}}}, "beyond the reply"},
        {"garbage", {{Kind::Send, "HTTP/1.0 400 Bad Request\r\n\r\n", {}}}, "malformed reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Holds `c` by reference, which is sound because the controller is gone before the loop
        // moves on to the next case.
        FakeController controller([&c](int cmd, const JsonArray&) -> std::vector<ReplyStep> {
            // The version query gets a proper answer in each case, so that the fault falls on the
            // nop and not on an exchange before it.
            if (cmd == _VERSION) return {{ReplyStep::Kind::Send, reply_text(cmd, "[true, 0, 7]"), {}}};
            return c.answer;
        });
        const ToolRun run =
            robotctl({"--host", "127.0.0.1", "--port", QString::number(controller.port()), "--timeout", "0.5", "nop"});
        EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(Robotctl, TimeoutMustBeAPositiveNumberOfSeconds) {
    // Zero itself is refused, not only negative numbers and text.
    for (const char* bad : {"0", "-1", "ten", ""}) {
        const ToolRun run = robotctl({"--timeout", bad, "nop"});
        EXPECT_EQ(run.exit_code, 2) << bad;
        EXPECT_NE(run.err.find("--timeout must be a number of seconds above 0"), std::string::npos) << run.err;
    }
}

TEST(Robotctl, ASettingsFileThatCannotBeReadIsRefusedAndNothingIsSent) {
    // A good settings file in the environment names the scripted controller: a named file
    // that cannot be read must neither fall back to it nor to the default address.
    FakeController controller;
    test::TempDir dir;
    // Puts a file into the test's folder. A failed ASSERT in here leaves only this lambda, not the
    // test around it.
    const auto write = [&dir](const char* name, const QByteArray& text) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("good.ini", "[controller]\nhost=127.0.0.1\ncommand_port=" + QByteArray::number(controller.port()) + "\n");
    // The literal is split after \x7f because the E that follows is itself a hex digit and would
    // be read as part of the escape. The control characters further on must not turn up in the
    // tool's message.
    write("garbage.ini",
          "\x7f"
          "ELF\x02\x01\x01 \x1b]0;x\x07");
    QDir(dir.path()).mkdir("folder.ini");
    struct Case {
        QStringList arguments;
        QString environment;  // $PENDANT_SETTINGS
        const char* reason;
    };
    // In the first three cases the bad file is named by --settings while the environment names the
    // good one; in the last the environment itself names the missing file.
    const std::vector<Case> cases = {
        {{"--settings", dir.file("typo.ini"), "nop"}, dir.file("good.ini"), "does not exist"},
        {{"--settings", dir.file("folder.ini"), "nop"}, dir.file("good.ini"), "is a folder"},
        {{"--settings", dir.file("garbage.ini"), "nop"}, dir.file("good.ini"), "line 1: neither"},
        {{"nop"}, dir.file("typo.ini"), "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " with PENDANT_SETTINGS=" + c.environment.toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PENDANT_SETTINGS", c.environment);
        const ToolRun run = robotctl(c.arguments, env);
        EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // An attempt at some other address, such as the default one, would not show up in the
        // scripted controller's requests, but it could show up here as a failed connection.
        EXPECT_EQ(run.err.find("cannot connect"), std::string::npos) << run.err;
        // Only line ends and printable ASCII, 0x20 to 0x7e, may appear, so bytes quoted from
        // garbage.ini cannot act on the terminal. Bytes of 0x80 and above fail as well, whether
        // char is signed or not.
        EXPECT_TRUE(std::all_of(run.err.begin(), run.err.end(), [](char ch) {
            return ch == '\n' || (ch >= 0x20 && ch < 0x7f);
        })) << run.err;
    }
    EXPECT_TRUE(controller.requests().empty());
}

}  // namespace
}  // namespace pendant
