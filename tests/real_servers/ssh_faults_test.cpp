// The SSH shell and file copies against stock servers that fail under them: a table of (server,
// operation, fault) rows with a short deadline in the settings. Each row checks what the caller
// sees, that it ended within the deadline and a second, and what the server holds afterwards:
// nothing partial under the real name. The faults hit only the row's own connection (its
// server processes are found by the connection's port) and its own folder.
#include "common/shell_quote.h"
#include "link/ssh_file_copy.h"
#include "link/ssh_session.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <libssh/libssh.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace pendant;
using namespace std::chrono_literals;
using pendant::test::contains;
using pendant::test::message_of;
using pendant::test::read_file;
using pendant::test::TempDir;
using pendant::test::write_file;
using Clock = std::chrono::steady_clock;

constexpr auto kStep = 2000ms;
constexpr auto kCommand = 3000ms;
constexpr auto kSftpStart = 1000ms;
constexpr auto kGrace = 1s;                    // what a call may take beyond its deadline
constexpr qint64 kBigFile = 16 * 1024 * 1024;  // long enough on loopback to be hit mid-way
constexpr qint64 kFile = 2 * 1024 * 1024;
constexpr qint64 kMidTransfer = 1024 * 1024;         // the fault comes once this much has arrived
const QByteArray kOldVersion = "old version\n";      // on the server before a put
const QByteArray kEarlierLocal = "earlier local\n";  // on the pendant before a get

QString fixture_file(const QString& name) { return QDir(qEnvironmentVariable("REAL_SERVERS_DIR")).filePath(name); }

struct Server {
    const char* name;
    const char* settings_file;
};
const Server kServers[] = {{"OpenSshSftp", "pendant.ini"},
                           {"OpenSshScpOnly", "pendant_scp.ini"},
                           {"DropbearNoSftpServer", "pendant_dropbear.ini"},
                           {"DropbearSftp", "pendant_dropbear_sftp.ini"}};

bool is_dropbear(const Server& server) {
    return std::string(server.settings_file).find("dropbear") != std::string::npos;
}

// Why the servers of this row cannot run here; empty when they can.
std::string unavailable(const Server& server) {
    for (const char* name : {"unavailable.txt", is_dropbear(server) ? "dropbear_unavailable.txt" : ""}) {
        if (*name != '\0' && QFileInfo::exists(fixture_file(QLatin1String(name)))) {
            return read_file(fixture_file(QLatin1String(name))).trimmed().toStdString();
        }
    }
    return {};
}

PendantSettings short_deadlines(const Server& server) {
    PendantSettings settings = load_settings(fixture_file(QLatin1String(server.settings_file)));
    settings.ssh_timeouts.step_ms = int(kStep.count());
    settings.ssh_timeouts.command_ms = int(kCommand.count());
    settings.ssh_timeouts.sftp_start_ms = int(kSftpStart.count());
    return settings;
}

std::unique_ptr<SshSession> connected(const PendantSettings& settings, ControllerAccount account) {
    auto session = std::make_unique<SshSession>(controller_login(settings, account));
    session->connect();
    return session;
}

// A path on the servers' machine as this test sees it: the servers run in a mount namespace
// of their own, whose root is the launcher's.
QString on_server(const std::string& remote_path) {
    const QString launcher = QString::fromLatin1(read_file(fixture_file(QStringLiteral("launcher.pid"))).trimmed());
    return QStringLiteral("/proc/") + launcher + QStringLiteral("/root") + QString::fromStdString(remote_path);
}

// One client connection to a server, as the fixture finds its server processes.
struct Connection {
    int server_port = 0;
    int client_port = 0;
};

Connection connection_of(const SshSession& session) {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    EXPECT_EQ(::getsockname(ssh_get_fd(session.handle()), reinterpret_cast<sockaddr*>(&local), &len), 0);
    return {session.login().ssh_port, ntohs(local.sin_port)};
}

// Signals (STOP, CONT, KILL) the server processes of `connection`; returns their ids.
std::vector<pid_t> signal_server(const Connection& connection, const char* name) {
    QProcess signaller;
    signaller.start(qEnvironmentVariable("PENDANT_PYTHON", QStringLiteral("/usr/bin/python3")),
                    {qEnvironmentVariable("REAL_SERVERS_FIXTURE"), QStringLiteral("signal"), QStringLiteral("--dir"),
                     qEnvironmentVariable("REAL_SERVERS_DIR"), QStringLiteral("--port"),
                     QString::number(connection.server_port), QStringLiteral("--client-port"),
                     QString::number(connection.client_port), QStringLiteral("--signal"), QLatin1String(name)});
    EXPECT_TRUE(signaller.waitForFinished(10000));
    EXPECT_EQ(signaller.exitCode(), 0) << signaller.readAllStandardError().constData();
    std::vector<pid_t> pids;
    for (const QByteArray& pid : signaller.readAllStandardOutput().simplified().split(' ')) {
        if (!pid.isEmpty()) pids.push_back(pid.toInt());
    }
    return pids;
}

// The size of the biggest file under `folder` that this process has open: a download's
// temporary file has no name to look for.
qint64 biggest_open_file_in(const QString& folder) {
    qint64 biggest = 0;
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files)) {
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        struct stat st {};
        if (n > 0 && QByteArray(target, int(n)).startsWith(prefix) && ::stat(link.constData(), &st) == 0) {
            biggest = std::max<qint64>(biggest, st.st_size);
        }
    }
    return biggest;
}

// The size of the biggest file in `folder` other than `except`.
qint64 biggest_file_in(const QString& folder, const QString& except) {
    qint64 biggest = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (info.fileName() != except) biggest = std::max(biggest, info.size());
    }
    return biggest;
}

enum class Operation { Put, Get, Command };
enum class Fault { None, KilledMidTransfer, Frozen };

struct Row {
    Server server;
    Operation operation;
    Fault fault;
};

std::string row_name(const Row& row) {
    static const char* const operations[] = {"Put", "Get", "Command"};
    static const char* const faults[] = {"NoFault", "KilledMidTransfer", "Frozen"};
    return std::string(row.server.name) + operations[int(row.operation)] + faults[int(row.fault)];
}
void PrintTo(const Row& row, std::ostream* out) { *out << row_name(row); }

std::vector<Row> all_rows() {
    std::vector<Row> rows;
    for (const Server& server : kServers) {
        for (const Operation operation : {Operation::Put, Operation::Get, Operation::Command}) {
            for (const Fault fault : {Fault::None, Fault::KilledMidTransfer, Fault::Frozen}) {
                // A command's output has no file on either side to watch for the middle.
                if (operation == Operation::Command && fault == Fault::KilledMidTransfer) continue;
                rows.push_back({server, operation, fault});
            }
        }
    }
    return rows;
}

class SshFaults : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("REAL_SERVERS_DIR")) << "run this test through ctest";
        if (const std::string why = unavailable(GetParam().server); !why.empty()) GTEST_SKIP() << why;
        settings = short_deadlines(GetParam().server);
        folder = "/home/k730usr/faults/" + row_name(GetParam());
        target = folder + "/data.bin";
        const auto user = connected(settings, ControllerAccount::User);
        ASSERT_EQ(user->run("rm -rf " + shell_quote(folder) + " && mkdir -p " + shell_quote(folder) +
                            " && printf 'old version\\n' > " + shell_quote(target))
                      .exit_status,
                  0);
    }
    void TearDown() override {
        if (folder.empty()) return;
        try {
            (void)connected(settings, ControllerAccount::User)->run("rm -rf " + shell_quote(folder));
        } catch (const std::exception&) {
        }
    }

    // The names in the row's folder on the server, other than the target, that are not the
    // hidden temporary name of a copy to it.
    [[nodiscard]] QStringList strays_on_server() const {
        QStringList strays;
        for (const QString& name :
             QDir(on_server(folder)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name == QLatin1String("data.bin")) continue;
            if (!(name.startsWith(QLatin1String(".data.bin.")) && name.endsWith(QLatin1String(".part"))))
                strays << name;
        }
        return strays;
    }
    [[nodiscard]] QStringList temporaries_on_server() const {
        return QDir(on_server(folder)).entryList({QStringLiteral(".data.bin.*.part")}, QDir::Files | QDir::Hidden);
    }

    PendantSettings settings;
    std::string folder;
    std::string target;
    TempDir dir;
};

TEST_P(SshFaults, CallEndsInTimeAndLeavesNothingPartialUnderTheRealName) {
    const Row row = GetParam();
    const QString local = dir.file(QStringLiteral("data.bin"));
    QByteArray content(row.operation == Operation::Command     ? 64
                       : row.fault == Fault::KilledMidTransfer ? kBigFile
                                                               : kFile,
                       '\0');
    for (int i = 0; i < content.size(); ++i) content[i] = char(i * 7 + i / 4096);
    if (row.operation == Operation::Get) {
        write_file(local, kEarlierLocal);
        write_file(on_server(target), content);
    } else {
        write_file(local, content);
    }

    const auto user = connected(settings, ControllerAccount::User);
    const auto copy = std::make_unique<SshFileCopy>(*user);
    const Connection connection = connection_of(*user);
    std::atomic<bool> hit{false};
    std::jthread killer;
    if (row.fault == Fault::Frozen) {
        (void)signal_server(connection, "STOP");
    } else if (row.fault == Fault::KilledMidTransfer) {
        // Found before the copy, killed at once when the middle is reached: the copy is fast.
        const std::vector<pid_t> serving = signal_server(connection, "CONT");
        killer = std::jthread([&, serving](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                const qint64 arrived = row.operation == Operation::Put
                                           ? biggest_file_in(on_server(folder), QStringLiteral("data.bin"))
                                           : biggest_open_file_in(dir.path());
                if (arrived >= kMidTransfer) {
                    for (const pid_t pid : serving) ::kill(pid, SIGKILL);
                    hit = true;
                    return;
                }
                std::this_thread::sleep_for(1ms);
            }
        });
    }

    std::string error;
    const auto start = Clock::now();
    try {
        switch (row.operation) {
        case Operation::Put: copy->put(local, target); break;
        case Operation::Get: copy->get(target, local); break;
        case Operation::Command: (void)user->run("cat " + shell_quote(target)); break;
        }
    } catch (const SshError& e) {
        error = e.what();
    }
    const auto took = Clock::now() - start;
    if (killer.joinable()) {
        killer.request_stop();
        killer.join();
    }
    // A frozen session's processes would outlive the fixture's orderly stop.
    if (row.fault == Fault::Frozen) (void)signal_server(connection, "KILL");

    const std::string where = "127.0.0.1:" + std::to_string(settings.ssh_port);
    switch (row.fault) {
    case Fault::None: EXPECT_EQ(error, ""); break;
    case Fault::KilledMidTransfer:
        EXPECT_TRUE(hit) << "the copy ended before the server could be killed in its middle";
        EXPECT_TRUE(contains(error, "Copying")) << error;
        EXPECT_TRUE(contains(error, where)) << error;
        break;
    case Fault::Frozen:
        EXPECT_TRUE(contains(error, "the controller did not answer within 2 s")) << error;
        EXPECT_TRUE(contains(error, where)) << error;
        break;
    }
    // A fault ends the call within a block's deadline; a whole copy may take longer than one.
    if (row.fault != Fault::None) {
        EXPECT_LT(took, kStep + kGrace) << error;
    }

    // What is under the real names afterwards: the whole new file or the old one, never part.
    switch (row.operation) {
    case Operation::Put:
        EXPECT_EQ(read_file(on_server(target)), row.fault == Fault::None ? content : kOldVersion);
        if (row.fault == Fault::None) {
            EXPECT_EQ(temporaries_on_server(), QStringList());
        }
        EXPECT_EQ(strays_on_server(), QStringList());
        break;
    case Operation::Get:
        EXPECT_EQ(read_file(local), row.fault == Fault::None ? content : kEarlierLocal);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.bin")});
        break;
    case Operation::Command: break;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SshFaults, ::testing::ValuesIn(all_rows()),
                         [](const ::testing::TestParamInfo<Row>& row_info) { return row_name(row_info.param); });

// Remote commands that do not end, or write only to their error output, on each server.
class SshCommands : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("REAL_SERVERS_DIR")) << "run this test through ctest";
        if (const std::string why = unavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
        settings = short_deadlines(GetParam());
    }
    PendantSettings settings;
};

TEST_P(SshCommands, ACommandThatDoesNotEndIsCutAtItsDeadline) {
    const auto user = connected(settings, ControllerAccount::User);
    for (const bool first_line_only : {false, true}) {
        const auto session = connected(settings, ControllerAccount::User);
        const auto start = Clock::now();
        const std::string error = message_of<SshError>([&] {
            if (first_line_only) {
                (void)session->first_line("sleep 60");
            } else {
                (void)session->run("sleep 60");
            }
        });
        EXPECT_LT(Clock::now() - start, kCommand + kGrace) << error;
        EXPECT_TRUE(contains(error, "Running \"sleep 60\" on k730usr@127.0.0.1:" + std::to_string(settings.ssh_port)))
            << error;
        EXPECT_TRUE(contains(error, "the controller did not answer within 3 s")) << error;
    }
}

TEST_P(SshCommands, ACommandThatWritesOnlyErrorOutputReturnsWithIt) {
    const auto user = connected(settings, ControllerAccount::User);
    const auto start = Clock::now();
    EXPECT_EQ(user->first_line("echo 'status script failed' >&2; echo more >&2; exit 3"), "status script failed");
    EXPECT_EQ(user->first_line("true"), "");
    EXPECT_EQ(user->first_line("echo out; echo err >&2"), "out");
    const ExecResult result = user->run("echo oops >&2; exit 4");
    EXPECT_EQ(result.err, "oops\n");
    EXPECT_EQ(result.exit_status, 4);
    EXPECT_LT(Clock::now() - start, kCommand);
}

// File-copy sessions and commands one after another on one connection, as the tool update
// makes them: none may close its channel while the server's program still runs (Dropbear then
// drops the whole connection, or leaves the next channel unanswered).
TEST_P(SshCommands, CopySessionsAndCommandsFollowEachOtherOnOneConnection) {
    const auto user = connected(settings, ControllerAccount::User);
    const TempDir dir;
    const QString local = dir.file(QStringLiteral("tool.py"));
    write_file(local, "print('tool')\n");
    const std::string folder = "/home/k730usr/cycles " + std::string(GetParam().name);
    ASSERT_EQ(user->run("rm -rf " + shell_quote(folder) + " && mkdir " + shell_quote(folder)).exit_status, 0);
    for (int cycle = 0; cycle < 12; ++cycle) {
        SCOPED_TRACE(cycle);
        const std::string remote = folder + "/tool" + std::to_string(cycle) + ".py";
        {
            SshFileCopy copy(*user);
            copy.put(local, remote);
        }
        EXPECT_EQ(user->run("chmod 755 " + shell_quote(remote)).exit_status, 0);
    }
    EXPECT_EQ(user->run("ls " + shell_quote(folder) + " | wc -l").out, "12\n");
    (void)user->run("rm -rf " + shell_quote(folder));
}

INSTANTIATE_TEST_SUITE_P(Servers, SshCommands, ::testing::ValuesIn(kServers),
                         [](const ::testing::TestParamInfo<Server>& server_info) {
                             return std::string(server_info.param.name);
                         });

// A shutdown does not wait for a deadline: abort() ends a copy stuck on a frozen server at once.
TEST_P(SshCommands, AbortEndsACopyStuckOnAFrozenServerAtOnce) {
    PendantSettings patient = settings;
    patient.ssh_timeouts.step_ms = 60000;
    const auto user = connected(patient, ControllerAccount::User);
    SshFileCopy copy(*user);
    const Connection connection = connection_of(*user);
    const TempDir dir;
    write_file(dir.file(QStringLiteral("frozen.bin")), QByteArray(1024 * 1024, 'x'));
    (void)signal_server(connection, "STOP");
    std::jthread stopper([&] {
        std::this_thread::sleep_for(300ms);
        user->abort();
    });
    const auto start = Clock::now();
    const std::string error = message_of<SshError>([&] {
        copy.put(dir.file(QStringLiteral("frozen.bin")), "/home/k730usr/frozen " + std::string(GetParam().name));
    });
    const auto took = Clock::now() - start;
    stopper.join();
    (void)signal_server(connection, "KILL");
    EXPECT_LT(took, 2s) << error;
    EXPECT_TRUE(contains(error, "interrupted")) << error;
}

// Dropbear refusing a login for one of its settings: the message names the setting, the deadline holds.
TEST(SshLoginRefusals, ADropbearSettingIsNamedNotTakenForAWrongPassword) {
    const struct {
        const char* settings_file;
        ControllerAccount account;
        const char* names;  // in the message
    } cases[] = {
        {"pendant_dropbear_nopass.ini", ControllerAccount::User, "takes no password login (it offers publickey)"},
        {"pendant_dropbear_nopass.ini", ControllerAccount::Root, "Dropbear: start it without -s, -g and -w"},
        {"pendant_dropbear_norootpass.ini", ControllerAccount::Root, "refuses logins as root"},
        {"pendant_dropbear_noroot.ini", ControllerAccount::Root, "refuses logins as root"},
    };
    for (const auto& c : cases) {
        const Server server{c.settings_file, c.settings_file};
        if (const std::string why = unavailable(server); !why.empty()) GTEST_SKIP() << why;
        SCOPED_TRACE(c.settings_file);
        const PendantSettings settings = short_deadlines(server);
        const auto start = Clock::now();
        const std::string error =
            message_of<SshError>([&] { SshSession(controller_login(settings, c.account)).connect(); });
        EXPECT_LT(Clock::now() - start, kStep + kGrace);
        EXPECT_TRUE(contains(error, c.names)) << error;
        EXPECT_TRUE(contains(error, "Dropbear")) << error;
    }
    // The same accounts log in where the settings allow it.
    const Server plain{"dropbear", "pendant_dropbear.ini"};
    if (!unavailable(plain).empty()) return;
    for (const ControllerAccount account : {ControllerAccount::User, ControllerAccount::Root}) {
        EXPECT_EQ(connected(short_deadlines(plain), account)->run("true").exit_status, 0);
    }
}

}  // namespace
