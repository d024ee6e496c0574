/*
 * Tells whether the controller can be reached, either by running ping or by opening a TCP
 * connection. Each factory returns a callable that blocks for one probe and gives false once a
 * stop is requested. The ping probe carries the port probe as its fallback and switches to it for
 * good when sudo asks for a password. Waits are cut into short slices or use a stoppable sleep, so
 * a shutdown is noticed quickly.
 */
#include "app/link_probe.h"

#include "common/app_log.h"
#include "common/stoppable_sleep.h"
#include "common/sudo_password.h"

#include <QProcess>
#include <QTcpSocket>

#include <memory>

namespace pendant {
namespace {

bool command_port_answers(const QString& host, int port, const std::stop_token& stop) {
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    // Waits in short slices so a shutdown is not held up by a silent controller.
    for (int slice = 0; slice < 10 && !stop.stop_requested(); ++slice) {
        // Ten slices of 100 ms make the time-out of one second. The connection itself is the
        // answer, so it is dropped without sending anything.
        if (socket.waitForConnected(100)) {
            socket.abort();
            return true;
        }
        // A refused connection falls back to this state at once, so there is no point in using up
        // the remaining slices.
        if (socket.state() == QAbstractSocket::UnconnectedState) return false;
    }
    return false;
}

// What one ping probe remembers between calls (the watcher thread only).
struct PingProbeState {
    // Not cleared again: after the sudoers rule has been added, only a newly made probe goes back
    // to ping.
    bool use_fallback = false;
    QString last_error_output;
};

}  // namespace

ProbeRun run_probe_process(const QString& program, const QStringList& arguments, const std::stop_token& stop) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(5000)) {
        return {false, QStringLiteral("%1 could not be started: %2").arg(program, process.errorString())};
    }
    // False after 100 ms without an end, which gives the loop its chance to look at the stop.
    while (!process.waitForFinished(100)) {
        if (stop.stop_requested()) {
            process.kill();
            // Collects the killed process, so that the QProcess is not destroyed while its child
            // still runs.
            process.waitForFinished(1000);
            return {};
        }
    }
    ProbeRun run;
    // The exit code means something only after a normal exit, so a crashed process is ruled out
    // first.
    run.succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.error_output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

LinkProbe ping_probe(const QString& host, LinkProbe fallback, PingProbeOptions options) {
    // Shared because std::function copies its callable; copies of the probe then agree on the
    // fallback and on the last error.
    auto state = std::make_shared<PingProbeState>();
    return [host, fallback = std::move(fallback), options, state](const std::stop_token& stop) {
        if (state->use_fallback) return fallback(stop);
        const auto started = std::chrono::steady_clock::now();
        // -n: a sudo that wants a password fails at once instead of waiting for a terminal.
        const ProbeRun run = run_probe_process(options.sudo_program,
                                               {QStringLiteral("-n"), QStringLiteral("ping"), QStringLiteral("-c"),
                                                QStringLiteral("1"), QStringLiteral("-w"), QStringLiteral("1"), host},
                                               stop);
        if (sudo_wants_password(run.error_output)) {
            LOG_WARNING(
                "Socket_Checker: configuration error: \"{}\": the pendant's account may not run ping "
                "through sudo without a password. Add the sudoers rule \"{}\". Until then the link is "
                "probed on the command port.",
                run.error_output.toStdString(), kSudoRule);
            state->use_fallback = true;
            return fallback(stop);
        }
        // The same error on every ping is logged once. A ping without error output clears the
        // remembered text, so an error that goes away and returns is logged again.
        if (!run.error_output.isEmpty() && run.error_output != state->last_error_output) {
            LOG_WARNING("Socket_Checker: ping {}: {}", host.toStdString(), run.error_output.toStdString());
        }
        state->last_error_output = run.error_output;
        // A ping answered in a millisecond must not turn into a flood of processes.
        const auto spent = std::chrono::steady_clock::now() - started;
        // A ping that took 2.4 ms leaves 497.6 ms of the default 500, and ceil makes that 498, so
        // the period is not undercut. One that took a full second adds no wait.
        if (spent < options.min_period) {
            sleep_for(stop, std::chrono::ceil<std::chrono::milliseconds>(options.min_period - spent));
        }
        return run.succeeded && !stop.stop_requested();
    };
}

LinkProbe command_port_probe(const QString& host, int port) {
    return [host, port](const std::stop_token& stop) {
        if (!command_port_answers(host, port, stop)) return false;
        // Paces the probe only after an answer; a failed connection is reported without this
        // pause.
        sleep_for(stop, std::chrono::seconds(1));
        return !stop.stop_requested();
    };
}

LinkProbe link_probe_for(const PendantSettings& settings) {
    // Built in both cases, since the ping probe needs it as its fallback.
    LinkProbe port_probe = command_port_probe(settings.controller_host, settings.command_port);
    if (settings.on_pendant_hardware()) return ping_probe(settings.controller_host, std::move(port_probe));
    return port_probe;
}

}  // namespace pendant
