#include "app/watchers_link.h"

#include "common/shell_quote.h"
#include "common/stoppable_sleep.h"
#include "common/app_log.h"
#include "link/rblib3.h"
#include "link/ssh_login.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <QTcpSocket>

namespace pendant {
namespace {

bool command_port_answers(const QString& host, int port, const std::stop_token& stop) {
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    // Waits in short slices so a shutdown is not held up by a silent controller.
    for (int slice = 0; slice < 10 && !stop.stop_requested(); ++slice) {
        if (socket.waitForConnected(100)) {
            socket.abort();
            return true;
        }
        if (socket.state() == QAbstractSocket::UnconnectedState) return false;
    }
    return false;
}

}  // namespace

bool run_probe_process(const QString& program, const QStringList& arguments, const std::stop_token& stop) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(5000)) {
        LOG_WARNING("Socket_Checker: the probe {} could not be started: {}", program.toStdString(),
                    process.errorString().toStdString());
        return false;
    }
    while (!process.waitForFinished(100)) {
        if (stop.stop_requested()) {
            process.kill();
            process.waitForFinished(1000);
            return false;
        }
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

LinkProbe link_probe_for(const PendantSettings& settings) {
    const QString host = settings.controller_host;
    if (settings.on_pendant_hardware()) {
        // -n: a sudo that wants a password fails at once instead of waiting for a terminal.
        return [host](const std::stop_token& stop) {
            return run_probe_process(QStringLiteral("sudo"),
                                     {QStringLiteral("-n"), QStringLiteral("ping"), QStringLiteral("-c"),
                                      QStringLiteral("1"), QStringLiteral("-w"), QStringLiteral("1"), host},
                                     stop);
        };
    }
#if defined(Q_OS_WIN)
    return [host](const std::stop_token& stop) {
        return run_probe_process(QStringLiteral("ping"), {QStringLiteral("-n"), QStringLiteral("2"), host}, stop);
    };
#else
    const int port = settings.command_port;
    return [host, port](const std::stop_token& stop) {
        if (!command_port_answers(host, port, stop)) return false;
        sleep_for(stop, std::chrono::seconds(1));
        return !stop.stop_requested();
    };
#endif
}

QString Socket_Checker::reported_address(const PendantSettings& settings) {
    if (settings.on_pendant_hardware()) return settings.pendant_address;
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

Socket_Checker::Socket_Checker(PendantSettings settings, ControllerLink& link, LinkLost on_link_lost, LinkProbe probe)
    : settings_(std::move(settings)),
      link_(link),
      on_link_lost_(std::move(on_link_lost)),
      probe_(probe ? std::move(probe) : link_probe_for(settings_)) {}

Socket_Checker::~Socket_Checker() { disconnect(); }

void Socket_Checker::connect() {
    shell_ = std::make_unique<SshSession>(controller_login(settings_, ControllerAccount::Root));
    shell_->connect();
}

bool Socket_Checker::disconnect() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    if (shell_) shell_->close();
    return true;
}

void Socket_Checker::start() {
    if (thread_.joinable()) return;
    running_.store(true);
    thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

void Socket_Checker::start_watchdog(const std::stop_token& stop) {
    if (!shell_) throw SshError("the link watcher's remote shell was not connected");
    const ExecResult chmod = shell_->run("chmod 755 " + kWatchdogScript);
    if (chmod.exit_status != 0) {
        throw SshError("chmod of " + kWatchdogScript + " failed on " + shell_->where() + ": " + chmod.err);
    }
    LOG_INFO("change the Permisision of 'socket_checker.sh'");
    const std::string address = reported_address(settings_).toStdString();
    const std::string answer = shell_->first_line(kWatchdogScript + " " + shell_quote(address));
    LOG_INFO("Socket_Checker: watchdog started for {}: {}", address, answer);
    sleep_for(stop, std::chrono::milliseconds(100));
    shell_->close();
}

void Socket_Checker::run(std::stop_token stop) {
    std::stop_callback wake(stop, [this] {
        if (shell_) shell_->abort();
    });
    try {
        start_watchdog(stop);
        while (!stop.stop_requested() && probe_(stop)) {
        }
        if (!stop.stop_requested()) LOG_WARNING("Socket_Checker: the controller at {} stopped answering",
                                                settings_.controller_host.toStdString());
    } catch (const std::exception& e) {
        if (!stop.stop_requested()) LOG_WARNING("Socket_Checker: {}", e.what());
    } catch (...) {
        LOG_WARNING("Socket_Checker: unknown error");
    }
    if (!stop.stop_requested()) {
        // The link is gone: nobody may use the command client any more (its calls return at
        // once, it sends no release), and the run ends.
        link_.give_up();
        try {
            if (on_link_lost_) on_link_lost_();
        } catch (const std::exception& e) {
            LOG_WARNING("Socket_Checker: closing the main window failed: {}", e.what());
        }
    }
    running_.store(false);
}

}  // namespace pendant
