// Benchmark: the status poller's call (open a channel, run the status script, read its one
// line, close the channel) over one SSH connection kept open, against the same call over a
// fresh SSH connection each time. Reports median and 99th percentile of each and their ratio.
//
// Without --settings it starts its own simulator on free ports (through the simulator's CTest
// fixture script) and stops it at the end; with --settings it measures the controller that
// settings file names.
#include "link/ssh_login.h"
#include "link/ssh_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const std::string kStatusCall = "python /opt/k730/tools/read_position.py";
// A shell built-in: the same exchange without the script's own start-up time, which shows
// what the SSH part alone costs.
const std::string kBuiltinCall = "echo status";

struct Summary {
    double median_ms;
    double p99_ms;
};

Summary summarise(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))];
    };
    return {at(0.5), at(0.99)};
}

std::vector<double> measure(int calls, const std::function<void()>& call) {
    for (int i = 0; i < 5; ++i) call();  // warm-up: first tool start, caches
    std::vector<double> samples;
    samples.reserve(std::size_t(calls));
    for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        call();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return samples;
}

bool run_fixture(const QString& action, const QString& folder) {
    QProcess fixture;
    fixture.setProcessChannelMode(QProcess::ForwardedChannels);
    fixture.start(QStringLiteral(PENDANT_PYTHON), {QStringLiteral(PENDANT_SOURCE_DIR "/sim/ctest_fixture.py"), action,
                                                   QStringLiteral("--dir"), folder});
    return fixture.waitForFinished(120000) && fixture.exitStatus() == QProcess::NormalExit && fixture.exitCode() == 0;
}

int bench(const QString& settings_file, int calls) {
    const pendant::RemoteLogin login =
        pendant::controller_login(pendant::load_settings(settings_file), pendant::ControllerAccount::User);
    std::string line;

    pendant::SshSession kept(login);
    kept.connect();
    std::printf("%d calls each against %s\n", calls, login.host.c_str());
    for (const std::string& command : {kStatusCall, kBuiltinCall}) {
        const auto open_samples = measure(calls, [&] { line = kept.first_line(command); });
        const auto fresh_samples = measure(calls, [&] {
            pendant::SshSession fresh(login);
            fresh.connect();
            line = fresh.first_line(command);
        });
        if (line.empty()) {
            std::fprintf(stderr, "\"%s\" printed nothing\n", command.c_str());
            return 1;
        }
        const Summary open = summarise(open_samples);
        const Summary fresh = summarise(fresh_samples);
        std::printf("\"%s\"\n", command.c_str());
        std::printf("  %-26s median %8.2f ms   p99 %8.2f ms\n", "open connection", open.median_ms, open.p99_ms);
        std::printf("  %-26s median %8.2f ms   p99 %8.2f ms\n", "fresh connection per call", fresh.median_ms,
                    fresh.p99_ms);
        std::printf("  fresh / open: median x%.2f, p99 x%.2f\n", fresh.median_ms / open.median_ms,
                    fresh.p99_ms / open.p99_ms);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString settings_file;
    int calls = 300;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--settings")) settings_file = args[i + 1];
        if (args[i] == QLatin1String("--calls")) calls = std::max(10, args[i + 1].toInt());
    }
    QTemporaryDir simulator_dir;
    const bool own_simulator = settings_file.isEmpty();
    if (own_simulator) {
        if (!run_fixture(QStringLiteral("start"), simulator_dir.path())) {
            std::fprintf(stderr, "could not start the simulator\n");
            return 1;
        }
        settings_file = QDir(simulator_dir.path()).filePath(QStringLiteral("pendant.ini"));
    }
    int status = 1;
    try {
        status = bench(settings_file, calls);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ssh_status_call_bench: %s\n", e.what());
    }
    if (own_simulator) run_fixture(QStringLiteral("stop"), simulator_dir.path());
    return status;
}
