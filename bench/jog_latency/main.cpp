// Benchmark: latency of a continuous jog as the operator feels it. The jog engine is wired to
// the real teaching page form and its +X / -X buttons are pressed and released in turn; the
// simulator stamps every command it receives with the monotonic clock (the same clock as
// std::chrono::steady_clock), so the time from the press to the first motion command and from
// the release to the abortm come straight from its log. Reports median, 99th percentile and
// maximum of each over the presses.
//
// It starts its own simulator on free ports (through the simulator's CTest fixture script,
// which reads its ready line) and stops it at the end.
#include "common/app_log.h"
#include "link/rblib3.h"
#include "link/rblib3_ids.h"
#include "motion/jog.h"
#include "tests/support/sim_control.h"
#include "ui/form_loader.h"
#include "ui/posture_dialogs.h"
#include "ui/style.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double now_seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

struct Summary {
    double median_ms;
    double p99_ms;
    double max_ms;
};

Summary summarise(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))]; };
    return {at(0.5), at(0.99), samples.back()};
}

bool run_fixture(const QString& action, const QString& folder) {
    QProcess fixture;
    fixture.setProcessChannelMode(QProcess::ForwardedChannels);
    fixture.start(QStringLiteral(PENDANT_PYTHON),
                  {QStringLiteral(PENDANT_SOURCE_DIR "/sim/ctest_fixture.py"), action, QStringLiteral("--dir"), folder});
    return fixture.waitForFinished(120000) && fixture.exitStatus() == QProcess::NormalExit && fixture.exitCode() == 0;
}

// Runs the event loop (the jog loop posts its status texts here) until `done` or `timeout`.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        QApplication::processEvents();
        if (done()) return true;
        QThread::msleep(2);
    }
    return done();
}

// Time stamp of the first command `cmd` in `log` at or after `from`.
std::optional<double> first_at(const QJsonArray& log, int cmd, double from) {
    for (const auto& entry : log) {
        const QJsonObject e = entry.toObject();
        const double t = e.value(QStringLiteral("t")).toDouble();
        if (t >= from && e.value(QStringLiteral("request")).toObject().value(QStringLiteral("cmd")).toInt() == cmd) {
            return t;
        }
    }
    return std::nullopt;
}

int bench(int presses, std::chrono::milliseconds hold) {
    pendant::test::SimControl sim;
    const pendant::PendantSettings settings = sim.settings();
    auto robot = std::make_shared<pendant::Robot>(settings.controller_host.toStdString(), settings.command_port);
    if (!robot->open()) {
        std::fprintf(stderr, "cannot open the command channel: %s\n", robot->last_connect_error().c_str());
        return 1;
    }
    pendant::ui::Form form = pendant::ui::Form::load(QStringLiteral("TP_9.ui"), nullptr,
                                                     QStringLiteral(PENDANT_SOURCE_DIR "/_uiFiles"));
    form.root()->show();
    QLabel status;
    pendant::ui::MsgBox box;
    pendant::ControllerLink link;
    pendant::MotionStatus motion;
    link.rb.store(robot);
    pendant::ui::JogDialogBoxes dialogs(form.root(), &box);
    pendant::jog engine(form.root(), &status, [] {}, dialogs, nullptr, link, motion);
    engine.JOG_init();
    form.get<QSlider>(QStringLiteral("tchPosSpd"))->setValue(100);

    const auto idle = [&] {
        return engine.state().loop.STOP.load() &&
               sim.request({{"op", "state"}}).value(QStringLiteral("state")).toObject().value(QStringLiteral("queue_depth")).toInt() == 0;
    };
    std::vector<double> press_ms;
    std::vector<double> release_ms;
    for (int n = 0; n < presses + 3; ++n) {  // the first three warm up caches and the channel
        QPushButton* button = form.get<QPushButton>(n % 2 == 0 ? QStringLiteral("tchXHighBtn") : QStringLiteral("tchXLowBtn"));
        if (!wait_until(idle, 5s)) {
            std::fprintf(stderr, "the robot did not come to rest before press %d\n", n);
            return 1;
        }
        QThread::msleep(30);  // the jog loop's abort pass of the last release is over
        sim.clear_log();
        const double pressed = now_seconds();
        Q_EMIT button->pressed();
        wait_until([] { return false; }, hold);
        const double released = now_seconds();
        Q_EMIT button->released();
        wait_until(idle, 5s);
        const QJsonArray log = sim.log(QStringLiteral("command"));
        const auto first_motion = first_at(log, pendant::_CPMOVE, pressed);
        const auto abort = first_at(log, pendant::_ABORTM, released);
        if (!first_motion || !abort) {
            std::fprintf(stderr, "press %d: no %s in the simulator's log\n", n, first_motion ? "abortm" : "cpmove");
            return 1;
        }
        if (n < 3) continue;
        press_ms.push_back((*first_motion - pressed) * 1000.0);
        release_ms.push_back((*abort - released) * 1000.0);
    }
    const Summary press = summarise(press_ms);
    const Summary release = summarise(release_ms);
    std::printf("%d presses of +X / -X at 100 %%, held %lld ms each\n", presses, static_cast<long long>(hold.count()));
    std::printf("  %-32s median %7.2f ms   p99 %7.2f ms   max %7.2f ms   (goal: median < 10 ms)\n",
                "press to first motion command", press.median_ms, press.p99_ms, press.max_ms);
    std::printf("  %-32s median %7.2f ms   p99 %7.2f ms   max %7.2f ms   (goal: median < 5 ms, max < 20 ms)\n",
                "release to abortm", release.median_ms, release.p99_ms, release.max_ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The jog engine logs a history line per press and release; only problems are of interest here.
    pendant::app_log().set_level(spdlog::level::warn);
    int presses = 40;
    int hold_ms = 120;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--presses")) presses = std::max(5, args[i + 1].toInt());
        if (args[i] == QLatin1String("--hold-ms")) hold_ms = std::max(20, args[i + 1].toInt());
    }
    // The form's pictures are found as "../image/..." from a folder beside them.
    QDir::setCurrent(QStringLiteral(PENDANT_SOURCE_DIR "/bench"));
    QTemporaryDir simulator_dir;
    if (!run_fixture(QStringLiteral("start"), simulator_dir.path())) {
        std::fprintf(stderr, "could not start the simulator\n");
        return 1;
    }
    qputenv("PENDANT_SIM_FIXTURE_DIR", simulator_dir.path().toLocal8Bit());
    int status = 1;
    try {
        status = bench(presses, std::chrono::milliseconds(hold_ms));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jog_latency_bench: %s\n", e.what());
    }
    run_fixture(QStringLiteral("stop"), simulator_dir.path());
    return status;
}
