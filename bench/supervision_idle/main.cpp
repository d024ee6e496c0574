// Benchmark: supervision of an idle robot. Runs the status poller VARO and the alarm watcher
// against the simulator (its own on free ports, or the controller of --settings) for
// --seconds (60), then prints this process's CPU use (percent of one core), its resident
// memory, the poll period achieved, and the status script's own time measured over the same
// kind of connection beforehand. The baseline of the period is 0.2 s plus the script's time.
#include "app/varo.h"
#include "app/watchers_alarm.h"
#include "link/rblib3.h"
#include "link/ssh_login.h"
#include "link/controller_link.h"
#include "motion/motion_status.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace pendant;
using Clock = std::chrono::steady_clock;

// Counts passes by the time each position arrives; the screen is not part of this figure.
class PassClock : public VaroSink {
public:
    // The lock allows positions to arrive on another thread than the one that calls times().
    void show_position(const teach::RobotPosition&, const std::array<QString, 14>&) override {
        std::lock_guard lock(mutex_);
        times_.push_back(Clock::now());
    }
    void set_servo(bool) override {}
    void show_status_message(const QString&) override {}
    void hand_over_model(const ModelHandover&) override {}
    void print_date_time() override {}
    void set_key_mode(int) override {}
    void show_system_status(const SystemStatusView&) override {}
    void trigger_home() override {}
    void lock_down() override {}
    void show_encoder_resetter() override {}
    void check_logout(int) override {}
    void show_notice(const QString&, const QString&) override {}
    void close_notice() override {}
    void controller_reset() override {}
    void trigger_login() override {}
    // The one override that must return something; fixed zeros keep any measuring of the load out
    // of the figures.
    std::array<QString, 4> pendant_load() override { return {"0", "0", "0", "0"}; }
    void show_pendant_load(const PendantLoadTexts&) override {}
    // Goes to stderr, so an interruption shows up without mixing into the results on stdout.
    void show_status_lost(const QString& reason) override {
        std::fprintf(stderr, "status lost: %s\n", qPrintable(reason));
    }
    void show_program_lists(const std::vector<ProgramEntry>&, const ProgramEntry&) override {}

    // Returns a copy made under the lock, so the caller can walk it freely.
    std::vector<Clock::time_point> times() {
        std::lock_guard lock(mutex_);
        return times_;
    }

private:
    std::mutex mutex_;
    std::vector<Clock::time_point> times_;
};

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: of 20 samples, the eleventh smallest.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// User plus system time summed over all threads, so the work of the poller and the watcher counts
// although main() only sleeps meanwhile.
double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

// The kernel gives the value in kB after the label: "VmRSS:   51200 kB" is cut to "51200" and
// becomes 50.0 MiB. Returns 0 if the file or the line is missing.
double resident_mib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// Blocks until the script ends. QProcess::execute() returns a negative number if the script cannot
// start or crashes, so comparing with 0 covers those cases as well as a failing exit code.
bool run_fixture(const QString& action, const QString& folder) {
    return QProcess::execute(QStringLiteral(PENDANT_PYTHON),
                             {QStringLiteral(PENDANT_SOURCE_DIR "/sim/ctest_fixture.py"), action,
                              QStringLiteral("--dir"), folder}) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int seconds = 60;
    QString settings_file;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--seconds") seconds = args[i + 1].toInt();
        if (args[i] == "--settings") settings_file = args[i + 1];
    }
    QTemporaryDir own_sim;
    const bool start_sim = settings_file.isEmpty();
    // Done ahead of the try block: if the start fails there is nothing to stop, while any
    // exception later still reaches the stop at the end.
    if (start_sim) {
        if (!run_fixture("start", own_sim.path())) {
            std::fprintf(stderr, "could not start the simulator\n");
            return 1;
        }
        settings_file = own_sim.filePath("pendant.ini");
    }
    int result = 0;
    try {
        const PendantSettings settings = load_settings(settings_file);
        const RemoteLogin login = controller_login(settings, ControllerAccount::User);

        // The status script's own time over an open connection: the poll period's baseline.
        SshSession probe(login);
        // Timed before supervision starts, so the script does not compete with the poller's own
        // calls, and closed again so that this connection adds nothing to the CPU figure.
        probe.connect();
        std::vector<double> script_ms;
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            (void)probe.run(VARO::kStatusCommand);
            script_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        probe.close();
        const double script = median(script_ms);

        auto robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
        if (!robot->open()) throw std::runtime_error("command channel: " + robot->last_connect_error());
        ControllerLink link;
        MotionStatus motion;
        // Stored before the alarm watcher, which is given this link, is started.
        link.rb.store(robot);

        // The order of declaration matters: the watcher is built on the poller's shared state and
        // the poller reports to the clock, so destruction in reverse takes the users down first.
        PassClock clock;
        VARO poller(login, clock, motion);
        // Connecting comes before the first CPU reading, which keeps the SSH handshake out of the
        // percentage.
        poller.connect();
        Alarm_Checker alarms(poller.shared(), link, motion, [] {});
        const double cpu_before = cpu_seconds();
        const auto started = Clock::now();
        poller.start();
        alarms.start();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        // The measured time is used and not the requested seconds, because sleep_for() may
        // overrun.
        const double wall = std::chrono::duration<double>(Clock::now() - started).count();
        const double cpu = (cpu_seconds() - cpu_before) / wall * 100.0;
        // Read while both are still running, so their threads and connections are included.
        const double rss = resident_mib();
        // Stopped in the reverse order of starting: first the watcher that uses the poller's
        // state, then the poller, and the robot is taken out of the link last.
        alarms.stop();
        poller.disconnect();
        link.rb.store(nullptr);

        const std::vector<Clock::time_point> times = clock.times();
        std::vector<double> periods;
        // Each period is the gap between neighbouring arrivals, so n passes give n - 1 periods;
        // with fewer than two passes the median is 0.
        for (std::size_t i = 1; i < times.size(); ++i) {
            periods.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
        }
        const double period = median(periods);
        // With a script median of 50 ms the baseline is 250 ms, and a measured period of 260 ms
        // gives 1.04, within the goal.
        const double baseline = 200.0 + script;
        std::printf("passes                 %zu in %.1f s\n", times.size(), wall);
        std::printf("CPU use                %.2f %% of one core   (goal below 5 %%)\n", cpu);
        std::printf("resident memory        %.1f MiB             (goal below 150 MB)\n", rss);
        std::printf("status script          %.1f ms median\n", script);
        std::printf("poll period            %.1f ms median\n", period);
        std::printf("period / (200 ms + script)  %.3f         (goal at most 1.10)\n",
                    baseline > 0 ? period / baseline : 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "supervision_idle_bench: %s\n", e.what());
        result = 1;
    }
    // Reached after success and after a caught exception alike; a controller named by --settings
    // is left running.
    if (start_sim) run_fixture("stop", own_sim.path());
    return result;
}
