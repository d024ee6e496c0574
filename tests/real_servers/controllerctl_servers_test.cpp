// controllerctl's tool check, tool update, teach push and clock set against every stock server
// of the fixture: a table of (server, operation) rows, a row an operation cannot use skipped with
// the reason (the tools and the clock go over SSH, a teach file over FTP). Each must end in time
// with the truth: "ok" only when the controller holds what was asked.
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

#include <chrono>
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
        const auto start = std::chrono::steady_clock::now();
        process.start(QStringLiteral(CONTROLLERCTL_PATH), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << "controllerctl did not finish";
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        longest_ = std::max(longest_, took);
        ToolRun run{process.exitCode(), process.readAllStandardOutput().toStdString(),
                    process.readAllStandardError().toStdString()};
        std::cout << "controllerctl " << arguments.mid(2).join(QLatin1Char(' ')).toStdString() << " -> "
                  << run.exit_code << " in " << took.count() << " ms\n"
                  << run.out << run.err;
        return run;
    }

    QString settings_;
    TempDir dir;
    std::chrono::milliseconds longest_{0};  // the longest controllerctl run so far
};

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

// --- The table ---------------------------------------------------------------------------------

enum class Operation { ToolsCheck, ToolsUpdate, TeachPush, ClockSet };
enum class Serves { Ssh, Ftp };

struct Server {
    const char* name;
    const char* settings;  // the fixture's settings file naming it
    Serves serves;
    const char* clock_refusal;  // SSH: what its clock set says it could not do
    bool replaces;              // FTP: an existing teach file may be replaced
};

// Every server here is kept from setting the machine's clock (the fixture takes that right away),
// and none reaches a hardware clock: each clock set must fail, saying what failed.
constexpr Server kServers[] = {
    {"OpenSsh", "pendant.ini", Serves::Ssh, "invalid date", false},  // GNU date does not take the set form
    {"OpenSshScpOnly", "pendant_scp.ini", Serves::Ssh, "invalid date", false},
    {"DropbearNoSftpServer", "pendant_dropbear.ini", Serves::Ssh, "invalid date", false},
    {"DropbearSftp", "pendant_dropbear_sftp.ini", Serves::Ssh, "invalid date", false},
    {"BusyBox", "pendant_busybox.ini", Serves::Ssh, "but not its hardware clock", false},
    {"Vsftpd", "pendant_vsftpd.ini", Serves::Ftp, nullptr, true},
    {"PureFtpd", "pendant_pure-ftpd.ini", Serves::Ftp, nullptr, true},
    {"PureFtpdAutoRename", "pendant_pure-ftpd-autorename.ini", Serves::Ftp, nullptr, true},
    {"ProFtpd", "pendant_proftpd.ini", Serves::Ftp, nullptr, true},
    {"ProFtpdNoOverwrite", "pendant_proftpd-no-overwrite.ini", Serves::Ftp, nullptr, false},
};

struct Row {
    Server server;
    Operation operation;
};

std::string row_name(const Row& row) {
    static const char* const operations[] = {"ToolsCheck", "ToolsUpdate", "TeachPush", "ClockSet"};
    return std::string(row.server.name) + "_" + operations[int(row.operation)];
}
void PrintTo(const Row& row, std::ostream* out) { *out << row_name(row); }

// Why `row` cannot run; empty when it can.
std::string why_not(const Row& row) {
    const bool over_ftp = row.operation == Operation::TeachPush;
    if (over_ftp && row.server.serves == Serves::Ssh)
        return std::string("a teach push goes over FTP; ") + row.server.name + " is an SSH server (its FTP rows push)";
    if (!over_ftp && row.server.serves == Serves::Ftp)
        return std::string("the tools and the clock go over SSH; ") + row.server.name + " is an FTP server";
    const QString dropbear = fixture_file(QStringLiteral("dropbear_unavailable.txt"));
    if (QByteArray(row.server.settings).contains("dropbear") && QFileInfo::exists(dropbear))
        return read_file(dropbear).trimmed().toStdString();
    return {};
}

std::vector<Row> all_rows() {
    std::vector<Row> rows;
    for (const Server& server : kServers) {
        for (const Operation operation :
             {Operation::ToolsCheck, Operation::ToolsUpdate, Operation::TeachPush, Operation::ClockSet}) {
            rows.push_back({server, operation});
        }
    }
    return rows;
}

class ControllerctlTable : public ControllerctlServers, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        ControllerctlServers::SetUp();
        if (IsSkipped()) return;
        if (const std::string why = why_not(GetParam()); !why.empty()) GTEST_SKIP() << why;
        use(GetParam().server.settings);
    }
    // As root through the row's own server: each sees the controller's folders its own way.
    std::string as_root(const std::string& command) const {
        return on_servers(command, ControllerAccount::Root, QString::fromLatin1(GetParam().server.settings));
    }
    void check_tools(const char* expected, int exit_code, const char* version_line) {
        const ToolRun check = controllerctl({QStringLiteral("tools"), QStringLiteral("check")});
        EXPECT_EQ(check.exit_code, exit_code) << check.err;
        EXPECT_TRUE(contains(check.out, expected)) << check.out;
        if (version_line != nullptr) {
            EXPECT_TRUE(contains(check.out, version_line)) << check.out;
        }
    }
    void push_teach_file();
};

TEST_P(ControllerctlTable, EndsInTimeWithTheTruth) {
    switch (GetParam().operation) {
    case Operation::ToolsCheck:
        as_root("printf 1.0.3.0 > /opt/k730/tools/TP_version");
        check_tools("the tools differ", 1, "controller tools: 1.0.3.0\n");
        as_root(std::string("printf ") + kPendantVersion + " > /opt/k730/tools/TP_version");
        check_tools("the tools are current", 0, nullptr);
        // A version file that cannot be fetched is unknown, never current.
        as_root("rm -f /opt/k730/tools/TP_version && mkdir /opt/k730/tools/TP_version");
        check_tools("the tools' version is unknown", 1, "could not be read");
        as_root("rmdir /opt/k730/tools/TP_version");
        break;
    case Operation::ToolsUpdate: {
        stage_tool_files(dir);
        as_root("printf 1.0.3.0 > /opt/k730/tools/TP_version && rm -f /usr/lib/python2.7/site-packages/k730sys.py");
        const ToolRun update = controllerctl({QStringLiteral("tools"), QStringLiteral("update")});
        EXPECT_EQ(update.exit_code, 0) << update.err;
        EXPECT_TRUE(contains(update.out, std::string("Updating Version : ") + kPendantVersion)) << update.out;
        EXPECT_EQ(as_root("cat /opt/k730/tools/TP_version"), kPendantVersion);
        EXPECT_EQ(as_root("cat /usr/lib/python2.7/site-packages/k730sys.py"), "# system library\n");
        EXPECT_EQ(as_root("stat -c %a /opt/k730/tools/preprocessor.py"), "755\n");
        check_tools("the tools are current", 0, nullptr);
        break;
    }
    case Operation::TeachPush: push_teach_file(); break;
    case Operation::ClockSet: {
        const ToolRun run = controllerctl({QStringLiteral("clock"), QStringLiteral("set")});
        EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
        EXPECT_FALSE(contains(run.out, "ok")) << run.out;
        EXPECT_TRUE(contains(run.err, GetParam().server.clock_refusal)) << run.err;
        break;
    }
    }
    EXPECT_LT(longest_, std::chrono::seconds(30)) << "a controllerctl run took longer than its deadlines allow";
}

void ControllerctlTable::push_teach_file() {
    const Server& server = GetParam().server;
    const std::string name = std::string("push_") + server.name;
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

INSTANTIATE_TEST_SUITE_P(Rows, ControllerctlTable, ::testing::ValuesIn(all_rows()),
                         [](const ::testing::TestParamInfo<Row>& row_info) { return row_name(row_info.param); });

}  // namespace
