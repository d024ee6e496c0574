// What the stock-server tests share: the fixture's files, a skip where the servers cannot run,
// shells on the servers' machine, and private FTP server instances a test may kill or freeze.
#pragma once

#include "common/settings.h"
#include "common/shell_quote.h"
#include "link/ssh_login.h"
#include "link/ssh_session.h"
#include "tests/support/file_io.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <memory>
#include <string>

namespace pendant::test {

inline QString fixture_file(const QString& name) {
    return QDir(qEnvironmentVariable("REAL_SERVERS_DIR")).filePath(name);
}

// Empty when the servers run; else why they cannot (the fixture wrote it).
inline std::string why_servers_unavailable() {
    const QString unavailable = fixture_file(QStringLiteral("unavailable.txt"));
    if (QFileInfo::exists(unavailable)) return read_file(unavailable).trimmed().toStdString();
    return {};
}

inline PendantSettings fixture_settings(const QString& file) { return load_settings(fixture_file(file)); }

// A shell on the servers' machine as k730usr (or root), through the OpenSSH server with SFTP
// (or the server `settings_file` names).
inline std::unique_ptr<SshSession> fixture_shell(ControllerAccount account = ControllerAccount::User,
                                                 const QString& settings_file = QStringLiteral("pendant.ini")) {
    auto session = std::make_unique<SshSession>(controller_login(fixture_settings(settings_file), account));
    session->connect();
    return session;
}

// Runs `command` on the servers' machine; its standard output.
inline std::string on_servers(const std::string& command, ControllerAccount account = ControllerAccount::User,
                              const QString& settings_file = QStringLiteral("pendant.ini")) {
    const ExecResult result = fixture_shell(account, settings_file)->run(command);
    EXPECT_EQ(result.exit_status, 0) << command << ": " << result.err;
    return result.out;
}

// One FTP or SSH server of its own for one test ("vsftpd", "pure-ftpd", ..., "openssh",
// "dropbear"), started inside the fixture's namespace; stopped (its sessions too) when the object goes.
class PrivateServer {
public:
    explicit PrivateServer(const std::string& kind, int rate_kb = 0) {
        const QJsonObject reply =
            run({QStringLiteral("serve"), QStringLiteral("--server"), QString::fromStdString(kind),
                 QStringLiteral("--rate-kb"), QString::number(rate_kb)});
        port_ = reply.value(QStringLiteral("port")).toInt();
        pid_ = reply.value(QStringLiteral("pid")).toInt();
    }
    ~PrivateServer() {
        if (pid_ > 0)
            (void)run({QStringLiteral("signal"), QStringLiteral("--pid"), QString::number(pid_),
                       QStringLiteral("--signal"), QStringLiteral("KILL")});
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] bool started() const { return port_ > 0; }
    // "KILL" (the server and its sessions end), "STOP" (they freeze), "CONT".
    void send(const char* signal) const {
        (void)run({QStringLiteral("signal"), QStringLiteral("--pid"), QString::number(pid_), QStringLiteral("--signal"),
                   QLatin1String(signal)});
    }

private:
    static QJsonObject run(QStringList arguments) {
        arguments << QStringLiteral("--dir") << qEnvironmentVariable("REAL_SERVERS_DIR");
        arguments.prepend(qEnvironmentVariable("REAL_SERVERS_FIXTURE"));
        QProcess process;
        process.start(qEnvironmentVariable("PENDANT_PYTHON"), arguments);
        const bool finished = process.waitForFinished(30000);
        EXPECT_TRUE(finished && process.exitCode() == 0)
            << arguments.join(QLatin1Char(' ')).toStdString() << ": " << process.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    int port_ = 0;
    int pid_ = 0;
};

}  // namespace pendant::test
