// controllerctl end to end against the simulated controller: the status record with every field
// named, the tool check, the teach file exchange, the host key lines, and its refusals.
#include "tests/support/sim_control.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace pendant {
namespace {

// Runs the controllerctl program as a child process against a simulated controller and judges it
// by exit code, standard output and standard error, which ToolRun carries back. The fixture gives
// each test a folder with its own copies of the settings, known hosts and credentials, and every
// run is pointed at that folder's settings file. SimControl shows the other side, such as the SSH
// commands that arrived. The exit codes seen here are 0 for success, 1 for a well-formed command
// that failed, and 2 for refused arguments.
struct ToolRun {
    int exit_code;
    std::string out;
    std::string err;
};

class ControllerctlSim : public ::testing::Test {
protected:
    void SetUp() override {
        // A working folder of its own beside a copy of the simulator's settings, known hosts and
        // credentials, so teach copies land here.
        const QString fixture = qEnvironmentVariable("PENDANT_SIM_FIXTURE_DIR");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no run starts with an
        // incomplete folder.
        for (const char* name : {"pendant.ini", "known_hosts", "credentials.ini"}) {
            ASSERT_TRUE(QFile::copy(fixture + QLatin1Char('/') + QLatin1String(name), dir.file(QLatin1String(name))));
        }
        // QFile::copy carries over the source's permissions, so the copy is set to owner read and
        // write explicitly.
        QFile::setPermissions(dir.file(QStringLiteral("credentials.ini")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ToolRun controllerctl(QStringList arguments) {
        // Prepending puts the last addition first, so the path goes in before the option:
        // {"status"} becomes --settings, the path, status.
        arguments.prepend(dir.file(QStringLiteral("pendant.ini")));
        arguments.prepend(QStringLiteral("--settings"));
        QProcess process;
        process.start(QStringLiteral(CONTROLLERCTL_PATH), arguments);
        // This is also false when the program could not be started, not only after the 60 seconds.
        EXPECT_TRUE(process.waitForFinished(60000)) << "controllerctl did not finish";
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }
    test::SimControl sim;
    test::TempDir dir;
};

TEST_F(ControllerctlSim, StatusNamesEveryField) {
    const ToolRun run = controllerctl({"status"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    for (const char* line : {"x_mm: ", "model_name: HXK0605P\n", "external_out: ", "servo: ", "error_code: "}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
    // Counting the lines catches a field that was added or lost, which the search for a few names
    // above would not notice.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 33 + 4);
}

TEST_F(ControllerctlSim, ToolCheckAndTeachExchange) {
    const ToolRun check = controllerctl({"tools", "check"});
    EXPECT_EQ(check.exit_code, 0) << check.err;
    EXPECT_NE(check.out.find("the tools are current"), std::string::npos) << check.out;

    const ToolRun pull = controllerctl({"teach", "pull", "pick"});
    EXPECT_EQ(pull.exit_code, 0) << pull.err;
    // The printed path lies in this test's folder although the child process is given no working
    // directory there.
    EXPECT_EQ(pull.out, dir.file(QStringLiteral("teach_files/pick")).toStdString() + "\n");
    // The push sends the copy that the pull has just made, so the order of these two runs matters.
    const ToolRun push = controllerctl({"teach", "push", "pick"});
    EXPECT_EQ(push.exit_code, 0) << push.err;
    const ToolRun missing = controllerctl({"teach", "push", "never_pulled"});
    EXPECT_EQ(missing.exit_code, 1);
}

TEST_F(ControllerctlSim, ClockSetRunsThePendantsClockCommands) {
    // The log is emptied first so that index 0 below is the first command of this run.
    sim.clear_log();
    const ToolRun run = controllerctl({"clock", "set"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("ok: controller clock "), std::string::npos) << run.out;
    const QStringList commands = sim.ssh_commands();
    ASSERT_GE(commands.size(), 3);
    // The time set differs from run to run, so only the start of the command is compared.
    EXPECT_TRUE(commands[0].startsWith(QLatin1String("date -s"))) << commands[0].toStdString();
    EXPECT_EQ(commands[1], QStringLiteral("date +%Y-%m-%d-%T"));  // read back before it is kept
    // Writes the system time to the hardware clock; it must come after the read-back, so that a
    // wrong time is not kept.
    EXPECT_EQ(commands[2], QStringLiteral("/sbin/hwclock -w"));
}

TEST_F(ControllerctlSim, KnownHostLinesArePrintedNeverWritten) {
    QFile known(dir.file(QStringLiteral("known_hosts")));
    ASSERT_TRUE(known.open(QIODevice::ReadOnly));
    const QByteArray trusted = known.readAll();
    // The file is closed here and opened again after the run, so the second read sees what is on
    // disk by then.
    known.close();
    const ToolRun run = controllerctl({"known-host", "add"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The final newline is trimmed so that the search depends on the host key text alone.
    EXPECT_NE(run.out.find(trusted.trimmed().toStdString()), std::string::npos) << run.out;
    // How to read the fingerprints on the controller, for both servers it may run.
    for (const char* command : {"ssh-keygen -l -f /etc/ssh/", "dropbearkey -y -f /etc/dropbear/"}) {
        EXPECT_NE(run.out.find(command), std::string::npos) << command << "\n" << run.out;
    }
    ASSERT_TRUE(known.open(QIODevice::ReadOnly));
    EXPECT_EQ(known.readAll(), trusted);
}

TEST_F(ControllerctlSim, RefusalsExitWithTwo) {
    // The cases are an option that is not accepted, an unknown command, a pull without a name, and
    // no command at all. Even the empty list still gets the settings option, so it is the missing
    // command that is refused.
    for (const QStringList& arguments : {QStringList{"--root-password", "secret", "status"}, QStringList{"fly"},
                                         QStringList{"teach", "pull"}, QStringList{}}) {
        const ToolRun run = controllerctl(arguments);
        EXPECT_EQ(run.exit_code, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.empty());
    }
}

}  // namespace
}  // namespace pendant
