// A timer on the GUI thread that ticks every 10 ms while the screen answers: the longest gap
// between two ticks (or since the last one, while the GUI thread is held now) is how long the
// operator would have seen the screen frozen. A second witness beside the stall watchdog.
// Thread rules: construct, start and destroy in the GUI thread; reset and read from any thread.
#pragma once

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

namespace pendant::test {

class GuiTicker {
public:
    static constexpr std::chrono::milliseconds kPeriod{10};

    GuiTicker() {
        timer_.setInterval(static_cast<int>(kPeriod.count()));
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }

    void start() {
        reset();
        timer_.start();
    }
    // Forgets the gaps so far; the next gap counts from now.
    void reset() {
        last_ms_.store(now_ms());
        longest_ms_.store(0);
    }
    // The longest gap beyond the period, the gap still open included.
    [[nodiscard]] std::chrono::milliseconds longest_gap() const {
        const std::int64_t open = now_ms() - last_ms_.load() - kPeriod.count();
        return std::chrono::milliseconds(std::max<std::int64_t>(longest_ms_.load(), open));
    }
    [[nodiscard]] int ticks() const { return ticks_.load(); }

private:
    static std::int64_t now_ms() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void tick() {
        const std::int64_t now = now_ms();
        const std::int64_t gap = now - last_ms_.exchange(now) - kPeriod.count();
        if (gap > longest_ms_.load()) longest_ms_.store(gap);
        ticks_.fetch_add(1);
    }

    QTimer timer_;
    std::atomic<std::int64_t> last_ms_{0};
    std::atomic<std::int64_t> longest_ms_{0};
    std::atomic<int> ticks_{0};
};

}  // namespace pendant::test
