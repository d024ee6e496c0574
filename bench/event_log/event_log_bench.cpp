// Times the event log where the pendant feels it:
//   writing   100,000 events reported from one thread as fast as it can (the writer thread
//             batches them into transactions), against the baseline of the same inserts made
//             directly in one transaction on the reporting thread; also the longest time one
//             report held its thread (a watcher must never wait for the disk).
//   opening   the Events page on a full log of 200,000 events spread over 30 days: the time to
//             show it (active strip, counts per code, first page of rows) for the last 24 hours
//             and for all events, against the goal of 200 ms.
// Every figure is the best of several runs.
#include "device/event_log.h"
#include "device/event_store.h"
#include "ui/events/events_page.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace pendant::events;
using Clock = std::chrono::steady_clock;

constexpr int kWritten = 100000;
constexpr qint64 kFull = 200000;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const QString kCodes[] = {"E05", "C13", "3-12", "3-15", "EMS", "SINGULAR", "SERVO OFF", "LOGIN"};
const EventKind kKinds[] = {EventKind::Alarm,         EventKind::Alarm, EventKind::Refusal, EventKind::Refusal,
                            EventKind::EmergencyStop, EventKind::Alarm, EventKind::Servo,   EventKind::Login};

struct WriteRun {
    double total_ms = 0;
    std::vector<double> report_ms;  // what each report cost its thread
    qint64 dropped = 0;
};

WriteRun write_through_log(const QString& path) {
    WriteRun run;
    const auto start = Clock::now();
    {
        EventLog log(path, kFull);
        for (int i = 0; i < kWritten; ++i) {
            const auto before = Clock::now();
            log.note(kKinds[i % 8], kCodes[i % 8], QStringLiteral("Robot program was in an unexecutable mode."),
                     QStringLiteral("ptpmove {\"cmd\":4,\"params\":[[1.0,2.0,3.0]]}"));
            run.report_ms.push_back(ms_since(before));
            // The queue holds at most EventLog::kMaxQueued; a burst beyond it would be dropped,
            // so the reporter lets the writer catch up at that size (as real sources never
            // come close to it).
            if ((i + 1) % 10000 == 0) log.flush();
        }
        log.flush();
        run.dropped = log.dropped();
    }
    run.total_ms = ms_since(start);
    return run;
}

double write_directly(const QString& path) {
    const auto start = Clock::now();
    EventStore store(path, EventStore::Access::ReadWrite);
    store.begin();
    EventRecord e;
    e.text = QStringLiteral("Robot program was in an unexecutable mode.");
    e.command = QStringLiteral("ptpmove {\"cmd\":4,\"params\":[[1.0,2.0,3.0]]}");
    for (int i = 0; i < kWritten; ++i) {
        e.start_ms = QDateTime::currentMSecsSinceEpoch();
        e.end_ms = e.start_ms;
        e.kind = kKinds[i % 8];
        e.code = kCodes[i % 8];
        store.insert(e);
    }
    store.commit();
    return ms_since(start);
}

void fill_full_log(const QString& path, qint64 now) {
    EventStore store(path, EventStore::Access::ReadWrite);
    store.begin();
    EventRecord e;
    e.text = QStringLiteral("Robot program was in an unexecutable mode.");
    e.page = QStringLiteral("teachingPage");
    e.operator_name = QStringLiteral("Engineer admin");
    const qint64 span = qint64(30) * 24 * 3600 * 1000;
    for (qint64 i = 0; i < kFull; ++i) {
        e.start_ms = now - span + i * (span / kFull);
        e.end_ms = e.start_ms + 1500;
        e.kind = kKinds[i % 8];
        e.code = kCodes[i % 8];
        store.insert(e);
    }
    store.commit();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;

    double best_log = 1e18, best_direct = 1e18;
    std::vector<double> reports;
    qint64 dropped = 0;
    for (int round = 0; round < 3; ++round) {
        const WriteRun run = write_through_log(dir.filePath(QStringLiteral("log%1.db").arg(round)));
        best_log = std::min(best_log, run.total_ms);
        reports.insert(reports.end(), run.report_ms.begin(), run.report_ms.end());
        dropped += run.dropped;
        best_direct = std::min(best_direct, write_directly(dir.filePath(QStringLiteral("direct%1.db").arg(round))));
    }
    std::printf("writing %d events from one thread\n", kWritten);
    std::printf("  through the event log (writer thread): %8.1f ms  %9.0f events/s\n", best_log,
                kWritten / best_log * 1000);
    std::printf("  baseline, direct inserts, one transaction: %8.1f ms  %9.0f events/s\n", best_direct,
                kWritten / best_direct * 1000);
    std::sort(reports.begin(), reports.end());
    const auto at = [&reports](double share) {
        return reports[static_cast<std::size_t>(share * (reports.size() - 1))];
    };
    std::printf("  ratio log/direct throughput: %.2f; dropped: %lld\n", best_direct / best_log,
                static_cast<long long>(dropped));
    std::printf("  one report's cost to its thread: median %.4f ms, 99.9 %% %.4f ms, 99.99 %% %.4f ms, max %.3f ms\n",
                at(0.5), at(0.999), at(0.9999), reports.back());
    std::printf(
        "  (the maximum includes the reporting thread losing its core on a busy machine; the writer\n"
        "   holds the queue lock only for one swap of the queue)\n");

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString full = dir.filePath(QStringLiteral("full.db"));
    fill_full_log(full, now);
    pendant::EventsPageSetup setup;
    setup.database = full;
    setup.media_folder = dir.filePath(QStringLiteral("media"));
    setup.now = [now] { return now; };
    std::printf("opening the Events page on %lld events (goal < 200 ms)\n", static_cast<long long>(kFull));
    for (const char* range : {"eventsRange_24h", "eventsRange_0h"}) {
        double best = 1e18;
        for (int round = 0; round < 5; ++round) {
            pendant::EventsPage page(setup);
            page.resize(1170, 700);
            page.findChild<QPushButton*>(QString::fromLatin1(range))->setChecked(true);
            const auto start = Clock::now();
            page.show();  // opens its database, reads the strip, the counts and the first rows
            QApplication::processEvents();
            best = std::min(best, ms_since(start));
        }
        std::printf("  %-16s %8.1f ms\n", range, best);
    }
    return 0;
}
