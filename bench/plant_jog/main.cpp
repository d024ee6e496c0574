// Benchmark: the jog beside the plant link. The jog engine on the real teaching page form is
// pressed and released in turn (+X / -X) as in the jog latency benchmark, three times: without a
// plant link, with one publishing to a live broker, and with the broker frozen (SIGSTOP) under
// the link's open session. Meanwhile a feeder thread hands the link a moving status 5 times a
// second and an event per press, as supervision does. Press to first motion command and release
// to abortm come from the simulator's time-stamped log; each run prints median, 99th percentile
// and maximum, and the ratios against the run without a plant link.
// Run: build-dir/bench/plant_jog/plant_jog_bench [--presses N] [--hold-ms MS]
#include "bench/support/own_broker.h"
#include "bench/support/teaching_rig.h"
#include "common/app_log.h"
#include "link/rblib3_ids.h"
#include "plant/plant_node.h"

#include <QApplication>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pendant::bench::now_seconds;
using pendant::bench::pump_until;

struct Figures {
    double press_median = 0, press_p99 = 0, press_max = 0;
    double release_median = 0, release_p99 = 0, release_max = 0;
};

void summarise(std::vector<double> samples, double& median, double& p99, double& max) {
    std::sort(samples.begin(), samples.end());
    median = samples[samples.size() / 2];
    p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    max = samples.back();
}

// A plant link fed as supervision feeds it, for as long as it lives.
class FedPlantLink {
public:
    FedPlantLink(int port, const QString& folder) {
        pendant::PendantSettings settings;
        settings.platform = pendant::Platform::Desktop;
        settings.plant.broker = QStringLiteral("mqtt://127.0.0.1:%1").arg(port);
        settings.plant.edge_node_id = QStringLiteral("tp-jog-bench");
        pendant::plant::PlantConfig c = pendant::plant::plant_config(settings, {}, folder);
        c.publish_period = 200ms;
        node_ = std::make_unique<pendant::plant::PlantNode>(c);
        feeder_ = std::jthread([this](std::stop_token stop) {
            for (int tick = 0; !stop.stop_requested(); ++tick) {
                pendant::plant::RobotState s;
                s.coords = {500.0 + tick, 10, 600, 180, 0, 180};
                s.serial = "R1";
                s.record_ms = QDateTime::currentMSecsSinceEpoch();
                node_->status(s);
                std::this_thread::sleep_for(200ms);
            }
        });
    }
    [[nodiscard]] pendant::plant::PlantNode& node() { return *node_; }
    void event(int n) {
        pendant::events::EventRecord e;
        e.start_ms = QDateTime::currentMSecsSinceEpoch();
        e.end_ms = e.start_ms;
        e.kind = pendant::events::EventKind::Servo;
        e.code = QStringLiteral("JOG %1").arg(n);
        node_->event(e, false);
    }

private:
    std::unique_ptr<pendant::plant::PlantNode> node_;
    std::jthread feeder_;  // last: stops before the node goes
};

bool jog(pendant::bench::TeachingRig& rig, int presses, std::chrono::milliseconds hold, FedPlantLink* plant,
         Figures& out) {
    const auto idle = [&] { return rig.engine().state().loop.STOP.load() && rig.queue_depth() == 0; };
    std::vector<double> press_ms, release_ms;
    for (int n = 0; n < presses + 3; ++n) {  // the first three warm up caches and the channel
        auto* button = rig.get<QPushButton>(n % 2 == 0 ? QStringLiteral("tchXHighBtn") : QStringLiteral("tchXLowBtn"));
        if (!pump_until(idle, 5s)) return false;
        pump_until([] { return false; }, 30ms);
        rig.sim.clear_log();
        if (plant != nullptr) plant->event(n);
        const double pressed = now_seconds();
        Q_EMIT button->pressed();
        pump_until([] { return false; }, hold);
        const double released = now_seconds();
        Q_EMIT button->released();
        pump_until(idle, 5s);
        const QJsonArray log = rig.sim.log(QStringLiteral("command"));
        const auto first_motion = pendant::bench::first_at(log, pendant::_CPMOVE, pressed);
        const auto abort = pendant::bench::first_at(log, pendant::_ABORTM, released);
        if (!first_motion || !abort) return false;
        if (n < 3) continue;
        press_ms.push_back((*first_motion - pressed) * 1000.0);
        release_ms.push_back((*abort - released) * 1000.0);
    }
    summarise(press_ms, out.press_median, out.press_p99, out.press_max);
    summarise(release_ms, out.release_median, out.release_p99, out.release_max);
    return true;
}

void print(const char* label, const Figures& f, const Figures& base) {
    std::printf(
        "%-34s press to motion median %6.2f p99 %6.2f max %6.2f ms | release to abortm median %6.2f "
        "p99 %6.2f max %6.2f ms | ratio median %4.2f / %4.2f\n",
        label, f.press_median, f.press_p99, f.press_max, f.release_median, f.release_p99, f.release_max,
        base.press_median > 0 ? f.press_median / base.press_median : 0.0,
        base.release_median > 0 ? f.release_median / base.release_median : 0.0);
}

int bench(int presses, std::chrono::milliseconds hold) {
    pendant::bench::TeachingRig rig;
    rig.get<QSlider>(QStringLiteral("tchPosSpd"))->setValue(100);
    pendant::bench::OwnBroker broker;
    QTemporaryDir store;
    Figures without, live, frozen;
    if (!jog(rig, presses, hold, nullptr, without)) return 1;
    {
        FedPlantLink plant(broker.port(), store.path());
        if (!pump_until([&] { return plant.node().online(); }, 5s)) {
            std::fprintf(stderr, "the plant link did not come online\n");
            return 1;
        }
        if (!jog(rig, presses, hold, &plant, live)) return 1;
        broker.freeze();
        if (!jog(rig, presses, hold, &plant, frozen)) return 1;
        broker.thaw();
    }
    std::printf("%d presses of +X / -X at 100 %%, held %lld ms each\n", presses, static_cast<long long>(hold.count()));
    print("without a plant link", without, without);
    print("plant link, live broker", live, without);
    print("plant link, broker frozen", frozen, without);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pendant::app_log().set_level(spdlog::level::err);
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
        std::fprintf(stderr, "plant_jog_bench: %s\n", e.what());
        return 1;
    }
}
