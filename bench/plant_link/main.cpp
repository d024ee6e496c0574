// Benchmark: the plant link publishing the robot's status. A mosquitto broker of its own on a
// free loopback port, a host application in a process of its own (subscribed to the device's
// data, decoding each payload) and this process as the pendant's plant link, fed one status
// record every --interval-ms (200) for --records (300), each a new X so every record is
// published (200 ms: the status poller's rate). Prints the time from handing a record to the link to the host's receipt
// (median, 99th percentile, maximum) and this process's CPU for publishing (percent of one core), first alone, then
// again while a load generator runs --sessions (200) other edge nodes on the same broker, each publishing its own
// status 5 times a second. Run: build-dir/bench/plant_link/plant_link_bench [--records 300] [--interval-ms 200]
// [--sessions 200]
#include "bench/support/own_broker.h"
#include "plant/mqtt_connection.h"
#include "plant/plant_node.h"
#include "plant/sparkplug.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pendant;
using Clock = std::chrono::steady_clock;

// The steady clock counts from one origin for every process on a Linux machine, so a receipt
// stamped in the host process can be subtracted from a hand-over stamped here.
std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// User plus system time over all threads of this process. RUSAGE_SELF leaves child processes out,
// so the host application and the load generator do not weigh on the figure.
double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The group "bench" and the device "robot" are shared by every node; only the edge name differs.
// The host's topic filter names the group and the edge "tp-bench", so a change here must be made
// there too.
plant::PlantConfig config(int port, const QString& folder, const std::string& edge, int period_ms) {
    PendantSettings settings;
    settings.platform = Platform::Desktop;
    settings.plant.broker = QStringLiteral("mqtt://127.0.0.1:%1").arg(port);
    settings.plant.group_id = QStringLiteral("bench");
    settings.plant.edge_node_id = QString::fromStdString(edge);
    settings.plant.device_id = QStringLiteral("robot");
    plant::PlantConfig c = plant::plant_config(settings, {}, folder);
    c.publish_period = std::chrono::milliseconds(period_ms);
    return c;
}

// X doubles as the record's key: the host prints it back and measure() finds the hand-over time by
// it, so it must be a whole number and unique over both runs.
plant::RobotState state(double x) {
    plant::RobotState s;
    s.coords = {x, 10, 600, 180, 0, 180};
    s.serial = "R1";
    return s;
}

// The host application: prints "X receipt_ns" for every data message of the measured device.
int run_receiver(int port) {
    plant::MqttConnection connection;
    bool subscribed = false;
    // Only notes that the subscription was asked for; the loop below announces it, once.
    connection.on_connect = [&](int rc) {
        if (rc == 0) subscribed = connection.subscribe("spBv1.0/bench/DDATA/tp-bench/#", 0);
    };
    connection.on_message = [](const std::string&, const std::string& payload) {
        // Stamped before decoding, so the host's own decoding time stays out of the latency.
        const std::int64_t received = now_ns();
        for (const plant::Metric& m : plant::decode_metrics(payload)) {
            if (m.name != "Position/X") continue;
            if (const double* x = std::get_if<double>(&m.value)) {
                // Printed without decimals so that measure() can read X back as an integer. The
                // flush matters because stdout is a pipe here and would otherwise hold lines back
                // until its buffer fills.
                std::printf("%.0f %lld\n", *x, static_cast<long long>(received));
                std::fflush(stdout);
            }
        }
    };
    plant::MqttLogin login;
    login.client_id = "bench-host";
    login.host = "127.0.0.1";
    login.port = port;
    std::string error;
    if (!connection.start(login, nullptr, error)) {
        std::fprintf(stderr, "receiver: %s\n", error.c_str());
        return 1;
    }
    bool announced = false;
    for (;;) {
        // POLLOUT is asked for only while there is something to write; a socket is writable nearly
        // all the time, so asking always would turn the wait into a busy loop. The 100 ms limit
        // lets service() run on a quiet connection too.
        pollfd fd{connection.socket(), static_cast<short>(POLLIN | (connection.wants_write() ? POLLOUT : 0)), 0};
        const int ready = fd.fd >= 0 ? ::poll(&fd, 1, 100) : 0;
        if (connection.service(ready > 0 && (fd.revents & POLLIN) != 0, ready > 0 && (fd.revents & POLLOUT) != 0) !=
            0) {
            return 1;
        }
        // The parent hands over no record until it has read this line, so the host is listening
        // before the first one is published.
        if (subscribed && !announced) {
            std::printf("ready 0\n");
            std::fflush(stdout);
            announced = true;
        }
    }
}

// The load generator: `sessions` edge nodes, each fed a moving status 5 times a second.
int run_load(int port, int sessions) {
    QTemporaryDir dir;
    std::vector<std::unique_ptr<plant::PlantNode>> nodes;
    for (int i = 0; i < sessions; ++i) {
        // Each node gets a folder of its own under the temporary one, and it has to be created
        // first because QTemporaryDir makes only the top level.
        const QString folder = QDir(dir.path()).filePath(QString::number(i));
        QDir().mkpath(folder);
        nodes.push_back(std::make_unique<plant::PlantNode>(config(port, folder, "load-" + std::to_string(i), 100)));
    }
    // Says that the nodes are constructed, not that they are online; main() allows further time
    // for that.
    std::printf("ready %d\n", sessions);
    std::fflush(stdout);
    for (int tick = 0;; ++tick) {
        // The tick as X makes every round a new value. These nodes publish under "load-N", which
        // the host's filter does not match, so they load the broker without adding lines to the
        // host's output.
        for (auto& node : nodes) node->status(state(tick));
        QThread::msleep(200);
    }
}

// Zeros stand when no record came back, and the ratios in main() test for that before dividing.
struct Figures {
    double median_ms = 0, p99_ms = 0, max_ms = 0, cpu_percent = 0;
    std::size_t received = 0, sent = 0;
};

// Works without an event loop, since waitForReadyRead() itself moves the child's output into the
// buffer. Lines with another prefix are read and dropped; the 100 ms slices let the deadline be
// checked in between.
bool wait_for_line(QProcess& process, const char* prefix, int timeout_ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < until) {
        if (process.canReadLine()) {
            if (process.readLine().startsWith(prefix)) return true;
            continue;
        }
        process.waitForReadyRead(100);
    }
    return false;
}

// Hands over records with X from base upwards and pairs them with the host's lines afterwards. The
// two runs use bases 100000 and 200000, so a late line from the first finds no match in the second
// as long as a run has fewer than 100000 records.
Figures measure(int port, QProcess& receiver, int records, int interval_ms, double base) {
    QTemporaryDir dir;
    std::map<long long, std::int64_t> handed;
    Figures f;
    double cpu_start = 0, cpu_end = 0;
    {
        // The publish period is half the feeding interval, 100 ms for 200 ms, and at least 1 ms
        // when the interval is 1. The enclosing block ends the node before the host's output is
        // read.
        plant::PlantNode node(config(port, dir.path(), "tp-bench", std::max(1, interval_ms / 2)));
        while (!node.online()) QThread::msleep(10);
        // Its X, 99999 in the first run, is never entered in the map, so it cannot count as a
        // sample.
        node.status(state(base - 1));  // the device's birth
        QThread::msleep(500);
        cpu_start = cpu_seconds();
        const auto start = Clock::now();
        for (int i = 0; i < records; ++i) {
            // Due times are reckoned from the start and not from the previous record, so delays do
            // not add up: at 200 ms, record 3 is due 600 ms after the start.
            std::this_thread::sleep_until(start + std::chrono::milliseconds(static_cast<long long>(i) * interval_ms));
            handed[static_cast<long long>(base) + i] = now_ns();
            node.status(state(base + i));
        }
        // Leaves the last records time to go out; the 0.5 s in the divisor below accounts for it.
        // 300 records at 200 ms make 60.5 s.
        QThread::msleep(500);
        cpu_end = cpu_seconds();
        f.cpu_percent = 100.0 * (cpu_end - cpu_start) / (static_cast<double>(records) * interval_ms / 1000.0 + 0.5);
    }
    std::vector<double> latencies;
    // Reading this late does no harm because each line carries its own receipt time. The loop ends
    // once the host has been silent for 200 ms.
    while (receiver.canReadLine() || receiver.waitForReadyRead(200)) {
        while (receiver.canReadLine()) {
            long long x = 0, t = 0;
            if (std::sscanf(receiver.readLine().constData(), "%lld %lld", &x, &t) != 2) continue;
            const auto it = handed.find(x);
            if (it != handed.end()) latencies.push_back(static_cast<double>(t - it->second) / 1e6);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    f.sent = handed.size();
    f.received = latencies.size();
    if (!latencies.empty()) {
        // For 300 samples these are indexes 150 and 297 of the sorted list.
        f.median_ms = latencies[latencies.size() / 2];
        f.p99_ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        f.max_ms = latencies.back();
    }
    return f;
}

// The percentiles cover received records only, so a count below the number sent has to be read
// along with them.
void print(const char* label, const Figures& f) {
    std::printf(
        "%s: record to host receipt median %.2f ms, 99th percentile %.2f ms, max %.2f ms (%zu of %zu "
        "received); publishing CPU %.2f %% of one core\n",
        label, f.median_ms, f.p99_ms, f.max_ms, f.received, f.sent, f.cpu_percent);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int records = 300, interval_ms = 200, sessions = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--records")) records = args[i + 1].toInt();
        if (args[i] == QLatin1String("--interval-ms")) interval_ms = args[i + 1].toInt();
        if (args[i] == QLatin1String("--sessions")) sessions = args[i + 1].toInt();
        // The program starts itself again in this role and the next. Both return from inside the
        // loop, before a broker is created, so only the measuring process owns one.
        if (args[i] == QLatin1String("--receiver")) return run_receiver(args[i + 1].toInt());
        if (args[i] == QLatin1String("--load") && i + 2 < args.size()) {
            return run_load(args[i + 1].toInt(), args[i + 2].toInt());
        }
    }

    pendant::bench::OwnBroker broker;
    const int port = broker.port();
    QProcess receiver;
    receiver.start(app.applicationFilePath(), {QStringLiteral("--receiver"), QString::number(port)});
    if (!wait_for_line(receiver, "ready", 10000)) {
        std::fprintf(stderr, "the host application did not subscribe\n");
        return 1;
    }
    std::printf("plant link: %d records, one every %d ms, broker mosquitto on loopback\n", records, interval_ms);
    const Figures alone = measure(port, receiver, records, interval_ms, 100000);
    print("alone", alone);

    QProcess load;
    load.start(app.applicationFilePath(), {QStringLiteral("--load"), QString::number(port), QString::number(sessions)});
    if (!wait_for_line(load, "ready", 60000)) {
        std::fprintf(stderr, "the load generator did not start\n");
        return 1;
    }
    QThread::sleep(3);  // every session born and publishing
    const Figures loaded = measure(port, receiver, records, interval_ms, 200000);
    char label[64];
    std::snprintf(label, sizeof label, "with %d other edge nodes", sessions);
    print(label, loaded);
    std::printf("ratio loaded / alone: median %.2f, 99th percentile %.2f, CPU %.2f\n",
                alone.median_ms > 0 ? loaded.median_ms / alone.median_ms : 0.0,
                alone.p99_ms > 0 ? loaded.p99_ms / alone.p99_ms : 0.0,
                alone.cpu_percent > 0 ? loaded.cpu_percent / alone.cpu_percent : 0.0);
    // Both children run in endless loops and have to be killed. They are waited for here, while
    // the broker, declared before them, still exists.
    load.kill();
    load.waitForFinished(5000);
    receiver.kill();
    receiver.waitForFinished(5000);
    return 0;
}
