// The GUI stall watchdog: a timer on the GUI thread beats every 20 ms and a worker of its own
// checks the beat; a stall over 250 ms goes to the application log with its length, once it
// ends (and once while it lasts past a second, so a GUI thread that never comes back is seen).
// It runs in the shipped program; tests read the longest stall it measured.
// Thread rules: created, started and destroyed in the GUI thread; the figures from any thread.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace pendant {

class GuiStallWatchdog : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kBeat{20};
    static constexpr std::chrono::milliseconds kReported{250};

    explicit GuiStallWatchdog(QObject* parent = nullptr);
    ~GuiStallWatchdog() override;
    GuiStallWatchdog(const GuiStallWatchdog&) = delete;
    GuiStallWatchdog& operator=(const GuiStallWatchdog&) = delete;

    // The longest time between two beats since the start (or the last reset), beyond the beat
    // itself: how long the GUI thread was kept from its event loop.
    [[nodiscard]] std::chrono::milliseconds longest_stall() const {
        return std::chrono::milliseconds(longest_ms_.load());
    }
    void reset_longest() { longest_ms_.store(0); }

private:
    void beat();
    void watch(std::stop_token stop);
    static std::int64_t now_ms();

    QTimer beat_timer_;
    std::atomic<std::int64_t> last_beat_ms_;
    std::atomic<std::int64_t> longest_ms_{0};
    std::jthread watcher_;  // last: stopped before the members above go
};

}  // namespace pendant
