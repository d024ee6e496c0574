// No call of the controller link waits longer than its deadline: one row per kind of exchange
// whose server is frozen (SIGSTOP) under it. The kinds and where each frozen row lives:
//   command exchange            here (a simulator of the test's own, frozen)
//   SSH connect                 here (an OpenSSH and a Dropbear server of the test's own, frozen)
//   channel open                ssh_faults_test: SshFaults ...CommandFrozen (frozen before the exec)
//   remote command              here (frozen while the command runs)
//   SFTP start                  here (frozen before the session's SFTP service starts)
//   SFTP read / write, SCP      ssh_faults_test: SshFaults ...GetFrozen / ...PutFrozen, each server
//   FTP login                   here (each FTP server, frozen before the login)
//   FTP upload/download/rename  ftp_servers_test: FtpServers ..._Frozen (one deadline bounds the
//                               whole upload, its rename and check included)
// Each row checks what the caller is told and that it ended within the deadline and a second.
#include "link/ftp_client.h"
#include "link/rblib3.h"
#include "link/ssh_file_copy.h"
#include "tests/real_servers/stock_servers.h"
#include "tests/support/file_io.h"
#include "tests/support/private_sim.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <libssh/libssh.h>

#include <QProcess>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <memory>

namespace {

using namespace pendant;
using namespace pendant::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kStep = 2000ms;
constexpr auto kCommand = 3000ms;
constexpr auto kGrace = 1s;  // what a call may take beyond its deadline

class FrozenServers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("REAL_SERVERS_DIR")) << "run this test through ctest";
        const std::string why = why_servers_unavailable();
        if (!why.empty()) GTEST_SKIP() << "stock servers cannot run here: " << why;
    }
    static PendantSettings short_deadlines(const char* settings_file) {
        PendantSettings settings = fixture_settings(QLatin1String(settings_file));
        settings.ssh_timeouts.step_ms = int(kStep.count());
        settings.ssh_timeouts.command_ms = int(kCommand.count());
        settings.ssh_timeouts.sftp_start_ms = 1000;
        return settings;
    }
    static bool dropbear_unavailable() {
        return QFileInfo::exists(fixture_file(QStringLiteral("dropbear_unavailable.txt")));
    }
};

// The loopback ports of an SSH connection: the fixture finds its server processes by them.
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

// Signals the server processes of `connection` (and their children).
void signal_connection(const Connection& connection, const char* name) {
    QProcess signaller;
    signaller.start(qEnvironmentVariable("PENDANT_PYTHON", QStringLiteral("/usr/bin/python3")),
                    {qEnvironmentVariable("REAL_SERVERS_FIXTURE"), QStringLiteral("signal"), QStringLiteral("--dir"),
                     qEnvironmentVariable("REAL_SERVERS_DIR"), QStringLiteral("--port"),
                     QString::number(connection.server_port), QStringLiteral("--client-port"),
                     QString::number(connection.client_port), QStringLiteral("--signal"), QLatin1String(name)});
    ASSERT_TRUE(signaller.waitForFinished(10000));
    EXPECT_EQ(signaller.exitCode(), 0) << signaller.readAllStandardError().constData();
}

template <class Error>
std::pair<std::string, Clock::duration> timed_failure(const std::function<void()>& call) {
    const auto start = Clock::now();
    std::string text = message_of<Error>(call);
    return {text, Clock::now() - start};
}

TEST_F(FrozenServers, ACommandExchangeWithAFrozenControllerEndsAtItsReplyTimeOut) {
    PrivateSim sim;
    const PendantSettings settings = sim.settings();
    Robot robot(settings.controller_host.toStdString(), settings.command_port);
    ASSERT_TRUE(robot.open()) << robot.last_connect_error();
    robot.set_reply_timeout(1500ms);
    ASSERT_TRUE(robot.nop().ok());
    const pid_t pid = read_file(sim.folder() + QStringLiteral("/sim.pid")).trimmed().toInt();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const auto start = Clock::now();
    const CommandResult frozen = robot.version();
    const auto took = Clock::now() - start;
    ::kill(pid, SIGCONT);
    EXPECT_FALSE(frozen.ok()) << frozen.to_json();
    EXPECT_LT(took, 1500ms + kGrace);
    // Back from its freeze, the controller's late reply answers nothing later.
    robot.set_reply_timeout(5s);
    const CommandResult after = robot.nop();
    EXPECT_TRUE(after.ok()) << after.to_json() << " " << robot.last_channel_error();
}

TEST_F(FrozenServers, AnSshConnectToAFrozenServerEndsAtItsStepDeadline) {
    for (const char* kind : {"openssh", "dropbear"}) {
        SCOPED_TRACE(kind);
        if (std::string(kind) == "dropbear" && dropbear_unavailable()) continue;
        const PrivateServer server(kind);
        ASSERT_TRUE(server.started());
        server.send("STOP");  // its listener still takes the connection, nobody answers on it
        PendantSettings settings = short_deadlines("pendant.ini");
        settings.ssh_port = server.port();
        const auto [error, took] =
            timed_failure<SshError>([&] { SshSession(controller_login(settings, ControllerAccount::User)).connect(); });
        server.send("CONT");
        EXPECT_LT(took, kStep + kGrace) << error;
        EXPECT_TRUE(contains(error, "Opening an SSH connection to 127.0.0.1:" + std::to_string(server.port())))
            << error;
        EXPECT_TRUE(contains(error, "the controller did not answer within 2 s")) << error;
    }
}

struct SshServer {
    const char* name;
    const char* settings_file;
};
constexpr SshServer kSshServers[] = {{"OpenSshSftp", "pendant.ini"},
                                     {"OpenSshScpOnly", "pendant_scp.ini"},
                                     {"DropbearNoSftpServer", "pendant_dropbear.ini"},
                                     {"DropbearSftp", "pendant_dropbear_sftp.ini"},
                                     {"BusyBox", "pendant_busybox.ini"}};

TEST_F(FrozenServers, AnSftpStartOnAFrozenServerEndsAtItsStepDeadline) {
    for (const SshServer& server : kSshServers) {
        SCOPED_TRACE(server.name);
        if (QByteArray(server.settings_file).contains("dropbear") && dropbear_unavailable()) continue;
        auto session = std::make_unique<SshSession>(
            controller_login(short_deadlines(server.settings_file), ControllerAccount::User));
        session->connect();
        const Connection connection = connection_of(*session);
        signal_connection(connection, "STOP");
        const auto [error, took] = timed_failure<SshError>([&] { SshFileCopy copy(*session); });
        signal_connection(connection, "KILL");
        EXPECT_LT(took, kStep + kGrace) << error;
        EXPECT_TRUE(contains(error, "Starting SFTP on k730usr@127.0.0.1")) << error;
        EXPECT_TRUE(contains(error, "the controller did not answer within 2 s")) << error;
    }
}

TEST_F(FrozenServers, ARemoteCommandWhoseServerFreezesMidWayEndsAtItsCommandDeadline) {
    for (const SshServer& server : kSshServers) {
        SCOPED_TRACE(server.name);
        if (QByteArray(server.settings_file).contains("dropbear") && dropbear_unavailable()) continue;
        auto session = std::make_unique<SshSession>(
            controller_login(short_deadlines(server.settings_file), ControllerAccount::User));
        session->connect();
        const Connection connection = connection_of(*session);
        bool frozen = false;
        const auto [error, took] = timed_failure<SshError>([&] {
            // Frozen once the command has shown it runs; it would go on for half a minute.
            (void)session->run("echo started; sleep 30; echo done", [&](std::string_view line) {
                if (line == "started" && !frozen) {
                    frozen = true;
                    signal_connection(connection, "STOP");
                }
            });
        });
        signal_connection(connection, "KILL");
        EXPECT_TRUE(frozen);
        EXPECT_LT(took, kCommand + kGrace) << error;
        EXPECT_TRUE(contains(error, "Running \"echo started; sleep 30; echo done\"")) << error;
        EXPECT_TRUE(contains(error, "the controller did not answer within 3 s")) << error;
    }
}

TEST_F(FrozenServers, AnFtpLoginOnAFrozenServerEndsAtItsDeadline) {
    for (const char* kind : {"vsftpd", "pure-ftpd", "proftpd"}) {
        SCOPED_TRACE(kind);
        const PrivateServer server(kind);
        ASSERT_TRUE(server.started());
        server.send("STOP");
        PendantSettings settings = fixture_settings(QStringLiteral("pendant.ini"));
        settings.ftp_port = server.port();
        FtpClient ftp(controller_login(settings, ControllerAccount::User), 3000ms);
        const auto [error, took] = timed_failure<FtpError>([&] { ftp.change_directory("/home/k730usr"); });
        server.send("CONT");
        std::cout << kind << ": " << error << "\n";
        EXPECT_LT(took, 3000ms + kGrace) << error;
        EXPECT_TRUE(contains(error, "127.0.0.1:" + std::to_string(server.port()))) << error;
        EXPECT_TRUE(contains(error, "sent no greeting within the 3 s deadline")) << error;
    }
}

}  // namespace
