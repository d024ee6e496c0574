// controllerctl's teach push, tool check and update and clock set against the stock servers:
// every FTP server, and the OpenSSH server with GNU tools beside one whose userland is BusyBox.
// Each must end with the truth: "ok" only when the controller holds what was asked.
#include "common/pendant_version.h"
#include "device/device.h"
#include "tests/real_servers/stock_servers.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <iostream>
#include <map>

namespace {

using namespace pendant;
using namespace pendant::test;

struct ToolRun {
    int exit_code;
    std::string out;
    std::string err;
};

class ControllerctlServers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("REAL_SERVERS_DIR")) << "run this test through ctest";
        const std::string why = why_servers_unavailable();
        if (!why.empty()) GTEST_SKIP() << "stock servers cannot run here: " << why;
    }

    // A working folder of its own holding a copy of `settings_file` and what it names.
    void use(const char* settings_file) {
        for (const QString& name :
             {QString::fromLatin1(settings_file), QStringLiteral("known_hosts"), QStringLiteral("credentials.ini")}) {
            QFile::remove(dir.file(name));
            ASSERT_TRUE(QFile::copy(fixture_file(name), dir.file(name))) << name.toStdString();
        }
        QFile::setPermissions(dir.file(QStringLiteral("credentials.ini")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        settings_ = dir.file(QString::fromLatin1(settings_file));
    }

    ToolRun controllerctl(QStringList arguments) {
        arguments.prepend(settings_);
        arguments.prepend(QStringLiteral("--settings"));
        QProcess process;
        process.start(QStringLiteral(CONTROLLERCTL_PATH), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << "controllerctl did not finish";
        ToolRun run{process.exitCode(), process.readAllStandardOutput().toStdString(),
                    process.readAllStandardError().toStdString()};
        std::cout << "controllerctl " << arguments.mid(2).join(QLatin1Char(' ')).toStdString() << " -> "
                  << run.exit_code << "\n"
                  << run.out << run.err;
        return run;
    }

    QString settings_;
    TempDir dir;
};

TEST_F(ControllerctlServers, TeachPushSaysOkOnlyWithTheWholeFileOnTheController) {
    struct Server {
        const char* settings;
        bool replaces;  // an existing teach file may be replaced
    };
    for (const Server server : {Server{"pendant_vsftpd.ini", true}, Server{"pendant_pure-ftpd.ini", true},
                                Server{"pendant_pure-ftpd-autorename.ini", true}, Server{"pendant_proftpd.ini", true},
                                Server{"pendant_proftpd-no-overwrite.ini", false}}) {
        SCOPED_TRACE(server.settings);
        use(server.settings);
        const std::string name = std::string("push_") + server.settings;
        const std::string remote = "/home/k730usr/" + name;
        on_servers("rm -f " + shell_quote(remote) + " /home/k730usr/." + shell_quote(name) + ".*");
        // An earlier pendant's broken upload under the old fixed temporary name.
        on_servers("echo stale > /home/k730usr/." + shell_quote(name) + ".upload");

        for (const QByteArray& content : {QByteArray("{\"first\": 1}\n"), QByteArray("{\"second\": 2}\n")}) {
            write_file(dir.file(QStringLiteral("teach_files/") + QString::fromStdString(name)), content);
            const ToolRun push =
                controllerctl({QStringLiteral("teach"), QStringLiteral("push"), QString::fromStdString(name)});
            const bool first = content.startsWith("{\"first");
            if (first || server.replaces) {
                EXPECT_EQ(push.exit_code, 0) << push.err;
                EXPECT_TRUE(contains(push.out, "ok: " + name + " is on the controller")) << push.out;
                EXPECT_EQ(on_servers("cat " + shell_quote(remote)), content.toStdString());
            } else {
                EXPECT_EQ(push.exit_code, 1);
                EXPECT_FALSE(contains(push.out, "ok")) << push.out;
                EXPECT_TRUE(contains(push.err, "Rename permission denied")) << push.err;
                EXPECT_TRUE(contains(push.err, "AllowOverwrite on")) << push.err;
                EXPECT_EQ(on_servers("cat " + shell_quote(remote)), "{\"first\": 1}\n");
            }
        }
        // No temporary file of ours is left; the stale one is nobody's business but its owner's.
        EXPECT_EQ(on_servers("cd /home/k730usr && ls -A | grep -F " + shell_quote(name) + " | sort"),
                  "." + name + ".upload\n" + name + "\n");
        on_servers("cd /home/k730usr && rm -f " + shell_quote(name) + " " + shell_quote("." + name + ".upload"));
    }
}

TEST_F(ControllerctlServers, ClockSetIsOkOnlyWhenTheControllerClockReadsTheNewTime) {
    // No server here may set the machine's clock (the fixture takes that right away from them)
    // nor reach a hardware clock, as on a controller that refuses both.
    struct Server {
        const char* settings;
        const char* refusal;
    };
    for (const Server server : {Server{"pendant.ini", "invalid date"},  // GNU date does not take the set form
                                Server{"pendant_dropbear.ini", "invalid date"},
                                Server{"pendant_busybox.ini", "but not its hardware clock"}}) {
        SCOPED_TRACE(server.settings);
        use(server.settings);
        const ToolRun run = controllerctl({QStringLiteral("clock"), QStringLiteral("set")});
        EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
        EXPECT_FALSE(contains(run.out, "ok")) << run.out;
        EXPECT_TRUE(contains(run.err, server.refusal)) << run.err;
    }
}

TEST_F(ControllerctlServers, ABusyBoxDateThatCouldNotSetTheClockIsCaughtByReadingItBack) {
    // BusyBox's date says "can't set date" on standard error and ends with status 0. The
    // pendant's clock is set an hour ahead first, so the controller's clock cannot read the new
    // time by chance.
    PendantSettings settings = fixture_settings(QStringLiteral("pendant_busybox.ini"));
    settings.platform = Platform::Desktop;
    Device pendant(settings, DeviceParts{}, dir.path());
    const QDateTime ahead = QDateTime::currentDateTime().addSecs(3600);
    pendant.RTC1307_TimeWrite(ahead.date().year(), ahead.date().month(), ahead.date().day(), ahead.time().hour(),
                              ahead.time().minute(), ahead.time().second());
    const std::string refused = message_of<ClockSetError>([&] { pendant.RobotRTC_Set(); });
    EXPECT_TRUE(contains(refused, "the controller's clock was not set")) << refused;
    EXPECT_TRUE(contains(refused, "can't set date: Operation not permitted")) << refused;
}

// The tool files of this pendant's stage folder with the maker's three in place of the stand-ins.
void stage_tool_files(const TempDir& dir) {
    const std::map<QString, QByteArray> maker = {{QStringLiteral("read_position.py"), "print('status')\r\n"},
                                                 {QStringLiteral("k730sys.py"), "# system library\r\n"},
                                                 {QStringLiteral("libk730shm.so"), QByteArray("\x7f"
                                                                                              "ELF so",
                                                                                              7)}};
    const QString staged = qEnvironmentVariable("PENDANT_STAGE_DIR") + QStringLiteral("/dist");
    for (const char* folder : {"opt_k730_tools", "opt_k730_lib", "usr_lib_python2.7_sitepackage", "etc_init.d"}) {
        QDirIterator it(staged + QLatin1Char('/') + QLatin1String(folder), QDir::Files);
        while (it.hasNext()) {
            const QString source = it.next();
            const auto replaced = maker.find(it.fileName());
            write_file(dir.file(QLatin1String(folder) + QLatin1Char('/') + it.fileName()),
                       replaced != maker.end() ? replaced->second : read_file(source));
        }
    }
}

TEST_F(ControllerctlServers, ToolCheckAndUpdateOnEverySshServer) {
    // OpenSSH with SFTP and without it (SCP), Dropbear without an SFTP server and with one, and
    // a BusyBox userland whose chmod, dos2unix and touch prepare every file.
    for (const char* settings : {"pendant.ini", "pendant_scp.ini", "pendant_dropbear.ini", "pendant_dropbear_sftp.ini",
                                 "pendant_busybox.ini"}) {
        SCOPED_TRACE(settings);
        use(settings);
        stage_tool_files(dir);
        // Read through the same server: each sees the controller's folders its own way.
        const auto as_root = [&](const std::string& command) {
            return on_servers(command, ControllerAccount::Root, QString::fromLatin1(settings));
        };
        as_root("printf 1.0.3.0 > /opt/k730/tools/TP_version && rm -f /usr/lib/python2.7/site-packages/k730sys.py");

        const ToolRun differs = controllerctl({QStringLiteral("tools"), QStringLiteral("check")});
        EXPECT_EQ(differs.exit_code, 1) << differs.err;
        EXPECT_TRUE(contains(differs.out, "controller tools: 1.0.3.0\n")) << differs.out;
        EXPECT_TRUE(contains(differs.out, "the tools differ")) << differs.out;

        ToolRun update = controllerctl({QStringLiteral("tools"), QStringLiteral("update")});
        // Dropbear now and then wedges a connection on which a channel opens while it still
        // closes the last one (seen in the slower sanitizer build): the copy then ends at its
        // deadline, and the update is tried again on a new connection, as the init screen does.
        // The second try must do it.
        if (update.exit_code != 0 && contains(update.err, "did not answer within") &&
            QByteArray(settings).startsWith("pendant_dropbear")) {
            std::cerr << "first update ended at its deadline, trying again: " << update.err << '\n';
            update = controllerctl({QStringLiteral("tools"), QStringLiteral("update")});
        }
        EXPECT_EQ(update.exit_code, 0) << update.err;
        EXPECT_TRUE(contains(update.out, std::string("Updating Version : ") + kPendantVersion)) << update.out;
        EXPECT_EQ(as_root("cat /opt/k730/tools/TP_version"), kPendantVersion);
        EXPECT_EQ(as_root("cat /usr/lib/python2.7/site-packages/k730sys.py"), "# system library\n");
        EXPECT_EQ(as_root("stat -c %a /opt/k730/tools/preprocessor.py"), "755\n");

        const ToolRun current = controllerctl({QStringLiteral("tools"), QStringLiteral("check")});
        EXPECT_EQ(current.exit_code, 0) << current.err;
        EXPECT_TRUE(contains(current.out, "the tools are current")) << current.out;

        // A version file that cannot be fetched is unknown, never current.
        as_root("rm -f /opt/k730/tools/TP_version && mkdir /opt/k730/tools/TP_version");
        const ToolRun unknown = controllerctl({QStringLiteral("tools"), QStringLiteral("check")});
        EXPECT_EQ(unknown.exit_code, 1) << unknown.err;
        EXPECT_TRUE(contains(unknown.out, "could not be read")) << unknown.out;
        EXPECT_TRUE(contains(unknown.out, "the tools' version is unknown")) << unknown.out;
        as_root("rmdir /opt/k730/tools/TP_version");
    }
}

}  // namespace
