// The link watcher's probes: on the pendant one `sudo -n ping` of the controller, at most twice a
// second, its error output logged; a sudo that wants a password is a configuration error,
// reported once with the rule to add, after which the command port is probed instead. On a
// desktop a TCP connection to the command port once a second.
// Thread rules: a probe is called from the link watcher's thread only.
#pragma once

#include "common/settings.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <stop_token>

namespace pendant {

// One probe of the controller: true while it answers. Returns false promptly once `stop` is
// requested.
using LinkProbe = std::function<bool(const std::stop_token& stop)>;

struct ProbeRun {
    bool succeeded = false;  // exit status 0
    QString error_output;    // standard error, trimmed
};

// Runs `program` with `arguments` (no shell); the process is killed when `stop` is requested.
[[nodiscard]] ProbeRun run_probe_process(const QString& program, const QStringList& arguments,
                                         const std::stop_token& stop);

// The sudoers line the pendant's account needs for its probe.
inline constexpr const char* kSudoRule = "<pendant user> ALL=(root) NOPASSWD: /usr/bin/ping, /bin/ping";

struct PingProbeOptions {
    QString sudo_program = QStringLiteral("sudo");
    std::chrono::milliseconds min_period{500};
};

// The pendant's probe: `sudo -n ping -c 1 -w 1 host`, no more often than once per min_period.
// When sudo wants a password it logs the configuration error once and from then on probes
// with `fallback`.
[[nodiscard]] LinkProbe ping_probe(const QString& host, LinkProbe fallback, PingProbeOptions options = {});

// A TCP connection to the command port (1 s time-out), then a 1 s pause.
[[nodiscard]] LinkProbe command_port_probe(const QString& host, int port);

// The probe for the host: ping_probe on the pendant, command_port_probe elsewhere.
[[nodiscard]] LinkProbe link_probe_for(const PendantSettings& settings);

}  // namespace pendant
