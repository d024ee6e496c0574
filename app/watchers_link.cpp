/*
 * Starts the controller's watchdog script over a remote shell and then probes the controller in a
 * thread of its own. connect() must come before start(), because the thread uses the open shell
 * and closes it once the script has answered. A failed watchdog start and a failed probe end the
 * same way: the command client is withdrawn, then the link-lost handler runs. A requested stop
 * skips both.
 */
#include "app/watchers_link.h"

#include "common/shell_quote.h"
#include "common/stoppable_sleep.h"
#include "common/app_log.h"
#include "link/rblib3.h"
#include "link/ssh_login.h"

#include <QHostAddress>
#include <QHostInfo>

namespace pendant {

QString Socket_Checker::reported_address(const PendantSettings& settings) {
    if (settings.on_pendant_hardware()) return settings.pendant_address;
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    // The first IPv4 address wins. A failed name lookup gives an empty list and so ends at the
    // loopback address below.
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

Socket_Checker::Socket_Checker(PendantSettings settings, ControllerLink& link, LinkLost on_link_lost, LinkProbe probe)
    : settings_(std::move(settings)),
      link_(link),
      on_link_lost_(std::move(on_link_lost)),
      probe_(probe ? std::move(probe) : link_probe_for(settings_)),
      shell_(std::make_unique<SshSession>(controller_login(settings_, ControllerAccount::Root))) {}

Socket_Checker::~Socket_Checker() { disconnect(); }

void Socket_Checker::connect() { shell_->connect(); }

bool Socket_Checker::disconnect() {
    // Stop, join, then close: the thread must be done with the shell first. Not to be called from
    // the link-lost handler, where the thread would join itself.
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    shell_->close();
    return true;
}

void Socket_Checker::start() {
    // A thread that has ended by itself is still joinable, so a new start needs disconnect()
    // first, and connect() for a fresh shell.
    if (thread_.joinable()) return;
    // Set before the thread exists; set afterwards, it could overwrite the false that a quickly
    // ending run() stores.
    running_.store(true);
    thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

void Socket_Checker::start_watchdog(const std::stop_token& stop) {
    if (!shell_->is_open()) throw SshError("the link watcher's remote shell was not connected");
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
    // Runs in the thread that requests the stop and breaks off a remote command that would
    // otherwise hold up the join.
    std::stop_callback wake(stop, [this] { shell_->abort(); });
    try {
        start_watchdog(stop);
        // The loop has no wait of its own; the pace is left to the probe, which gets the stop
        // token.
        while (!stop.stop_requested() && probe_(stop)) {
        }
        if (!stop.stop_requested())
            LOG_WARNING("Socket_Checker: the controller at {} stopped answering",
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
