// Benchmark: the jog beside the plant link. The jog engine on the real teaching page form is
// pressed and released in turn (+X / -X) as in the jog latency benchmark, three times: without a
// plant link, with one publishing to a live broker, and with the broker frozen (SIGSTOP) under
// the link's open session. Meanwhile a feeder thread hands the link a moving status 5 times a
// second and an event per press, as supervision does. Press to first motion command and release
// to abortm come from the simulator's time-stamped log; each run prints median, 99th percentile
// and maximum, and the ratios against the run without a plant link.
// Run: build-dir/bench/plant_jog/plant_jog_bench [--presses N] [--hold-ms MS]
#include "bench/support/own_broker.h"
#include "bench/support/jog_presses.h"
#include "plant/plant_node.h"

#include <QSlider>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using pendant::bench::pump_until;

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
         pendant::bench::JogTimes& out) {
    std::function<void(int)> before_press;
    if (plant != nullptr) before_press = [plant](int n) { plant->event(n); };
    const auto times = pendant::bench::time_jog_presses(rig, presses, hold, before_press);
    if (times) out = *times;
    return times.has_value();
}

void print(const char* label, const pendant::bench::JogTimes& f, const pendant::bench::JogTimes& base) {
    std::printf(
        "%-34s press to motion median %6.2f p99 %6.2f max %6.2f ms | release to abortm median %6.2f "
        "p99 %6.2f max %6.2f ms | ratio median %4.2f / %4.2f\n",
        label, f.press.median_ms, f.press.p99_ms, f.press.max_ms, f.release.median_ms, f.release.p99_ms,
        f.release.max_ms, base.press.median_ms > 0 ? f.press.median_ms / base.press.median_ms : 0.0,
        base.release.median_ms > 0 ? f.release.median_ms / base.release.median_ms : 0.0);
}

int bench(int presses, std::chrono::milliseconds hold) {
    pendant::bench::TeachingRig rig;
    rig.get<QSlider>(QStringLiteral("tchPosSpd"))->setValue(100);
    pendant::bench::OwnBroker broker;
    QTemporaryDir store;
    pendant::bench::JogTimes without, live, frozen;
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
    return pendant::bench::jog_bench_main(argc, argv, "plant_jog_bench", spdlog::level::err, bench);
}
