/*
 * Measures how long the GUI thread is kept from its event loop by the gaps between timer beats.
 * The beat runs on the GUI thread itself, so it can judge a stall only afterwards; the worker
 * reads the same time stamp from outside and can speak while the stall lasts. The two share only
 * atomics, so neither waits for the other.
 */
#include "app/gui_stall_watchdog.h"

#include "common/app_log.h"
#include "common/stoppable_sleep.h"

namespace pendant {
namespace {

using namespace std::chrono_literals;

}  // namespace

std::int64_t GuiStallWatchdog::now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

GuiStallWatchdog::GuiStallWatchdog(QObject* parent) : QObject(parent), last_beat_ms_(now_ms()) {
    beat_timer_.setTimerType(Qt::PreciseTimer);
    beat_timer_.setInterval(static_cast<int>(kBeat.count()));
    connect(&beat_timer_, &QTimer::timeout, this, [this] { beat(); });
    beat_timer_.start();
    watcher_ = std::jthread([this](std::stop_token stop) { watch(stop); });
}

GuiStallWatchdog::~GuiStallWatchdog() {
    watcher_.request_stop();
    if (watcher_.joinable()) watcher_.join();
}

void GuiStallWatchdog::beat() {
    const std::int64_t now = now_ms();
    // exchange() returns the previous beat while storing this one. Beats 300 ms apart give 300 -
    // 20 = 280, which is logged; 260 ms apart give 240, which only counts towards the longest
    // stall.
    const std::int64_t stalled = now - last_beat_ms_.exchange(now) - kBeat.count();
    if (stalled <= 0) return;
    std::int64_t longest = longest_ms_.load();
    // A failed exchange reloads `longest`, so the loop ends once this value is stored or a larger
    // one is found, even if reset_longest() runs in between.
    while (stalled > longest && !longest_ms_.compare_exchange_weak(longest, stalled)) {
    }
    if (stalled > kReported.count()) LOG_WARNING("GUI thread stalled for {} ms", stalled);
}

void GuiStallWatchdog::watch(std::stop_token stop) {
    // The beat reports a stall once it is over; this reports one that goes on and on.
    std::int64_t told_for = -1;
    while (sleep_for(stop, 100ms)) {
        try {
            const std::int64_t beat = last_beat_ms_.load();
            const std::int64_t silent = now_ms() - beat;
            // told_for holds the beat already reported, so one stall gives one line here. The next
            // beat changes the stamp and arms the report again.
            if (silent > 1000 && told_for != beat) {
                told_for = beat;
                LOG_WARNING("GUI thread stalled: no event loop pass for {} ms so far", silent);
            }
        } catch (const std::exception& e) {
            LOG_WARNING("GUI stall watchdog: {}", e.what());
        }
    }
}

}  // namespace pendant
