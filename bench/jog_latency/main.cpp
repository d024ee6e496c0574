// Benchmark: latency of a continuous jog as the operator feels it. The jog engine is wired to
// the real teaching page form and its +X / -X buttons are pressed and released in turn; the
// simulator stamps every command it receives with the monotonic clock (the same clock as
// std::chrono::steady_clock), so the time from the press to the first motion command and from
// the release to the abortm come straight from its log. Reports median, 99th percentile and
// maximum of each over the presses.
//
// It starts its own simulator on free ports (through the simulator's CTest fixture script,
// which reads its ready line) and stops it at the end.
#include "bench/support/teaching_rig.h"
#include "common/app_log.h"
#include "link/rblib3_ids.h"

#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pendant::bench::now_seconds;
using pendant::bench::pump_until;

struct Summary {
    double median_ms;
    double p99_ms;
    double max_ms;
};

Summary summarise(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))];
    };
    return {at(0.5), at(0.99), samples.back()};
}

int bench(int presses, std::chrono::milliseconds hold) {
    pendant::bench::TeachingRig rig;
    rig.get<QSlider>(QStringLiteral("tchPosSpd"))->setValue(100);
    const auto idle = [&] { return rig.engine().state().loop.STOP.load() && rig.queue_depth() == 0; };
    std::vector<double> press_ms;
    std::vector<double> release_ms;
    for (int n = 0; n < presses + 3; ++n) {  // the first three warm up caches and the channel
        auto* button = rig.get<QPushButton>(n % 2 == 0 ? QStringLiteral("tchXHighBtn") : QStringLiteral("tchXLowBtn"));
        if (!pump_until(idle, 5s)) {
            std::fprintf(stderr, "the robot did not come to rest before press %d\n", n);
            return 1;
        }
        pump_until([] { return false; }, 30ms);  // the jog loop's abort pass of the last release is over
        rig.sim.clear_log();
        const double pressed = now_seconds();
        Q_EMIT button->pressed();
        pump_until([] { return false; }, hold);
        const double released = now_seconds();
        Q_EMIT button->released();
        pump_until(idle, 5s);
        const QJsonArray log = rig.sim.log(QStringLiteral("command"));
        const auto first_motion = pendant::bench::first_at(log, pendant::_CPMOVE, pressed);
        const auto abort = pendant::bench::first_at(log, pendant::_ABORTM, released);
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
    std::printf("  %-32s median %7.2f ms   p99 %7.2f ms   max %7.2f ms   (goal: median < 5 ms)\n",
                "press to first motion command", press.median_ms, press.p99_ms, press.max_ms);
    std::printf("  %-32s median %7.2f ms   p99 %7.2f ms   max %7.2f ms   (goal: median < 2 ms, max < 10 ms)\n",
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
    try {
        pendant::bench::OwnSimulator simulator;
        return bench(presses, std::chrono::milliseconds(hold_ms));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jog_latency_bench: %s\n", e.what());
        return 1;
    }
}
