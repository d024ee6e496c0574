// `Socket_Checker`, the link watcher: starts the controller-side watchdog for this pendant over
// a remote shell as root, then probes the controller until it stops answering; then it
// withdraws the shared command client `rb` and has the main window closed, which ends the run.
// Thread rules: connect, start and disconnect from one thread at a time; abort_connect() from any
// thread; the link-lost handler is called in the watcher thread and must post its screen work to
// the GUI thread.
#pragma once

#include "app/link_probe.h"
#include "common/settings.h"
#include "link/controller_link.h"
#include "link/ssh_session.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace pendant {

class Socket_Checker {
public:
    inline static const std::string kWatchdogScript = "/opt/k730/tools/socket_checker.sh";
    using LinkLost = std::function<void()>;

    // `on_link_lost` runs once when the link is lost (not at shutdown), after the link's client
    // has been emptied. Without a probe the host's own (link_probe_for) is used. `link` must
    // outlive the watcher. SettingsError when the root login cannot be read.
    Socket_Checker(PendantSettings settings, ControllerLink& link, LinkLost on_link_lost, LinkProbe probe = {});
    ~Socket_Checker();
    Socket_Checker(const Socket_Checker&) = delete;
    Socket_Checker& operator=(const Socket_Checker&) = delete;

    // Opens the remote shell as root. SshError when it cannot.
    void connect();
    // Wakes a connect() in progress on another thread (shutdown during start-up); it then fails.
    void abort_connect() { shell_->abort(); }
    // Stops the thread and closes the remote shell; true.
    bool disconnect();
    void start();
    [[nodiscard]] bool running() const { return running_.load(); }

    // The pendant address the watchdog is started for: the configured pendant address on the
    // pendant, the address the host's own name resolves to elsewhere.
    [[nodiscard]] static QString reported_address(const PendantSettings& settings);

private:
    void run(std::stop_token stop);
    void start_watchdog(const std::stop_token& stop);

    PendantSettings settings_;
    ControllerLink& link_;
    LinkLost on_link_lost_;
    LinkProbe probe_;
    std::unique_ptr<SshSession> shell_;
    std::atomic<bool> running_{false};
    std::jthread thread_;
};

}  // namespace pendant
