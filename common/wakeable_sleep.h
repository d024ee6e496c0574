// A sleep that another thread can cut short (wake) and that ends at once when its thread is
// asked to stop: a worker loop that waits between passes but must react to a press now.
// Thread rules: any thread may wake; one thread sleeps at a time. The lock is released while
// sleeping.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace pendant {

class WakeableSleep {
public:
    // Ends the sleep under way, or the next one if none is.
    void wake() {
        {
            const std::lock_guard lock(mutex_);
            ++wakes_;
        }
        woken_.notify_all();
    }

    // Sleeps for `duration`, or less when woken or stopped; false when stopped.
    bool sleep_for(std::stop_token stop, std::chrono::milliseconds duration) {
        (void)sleep_until_woken(stop, duration);
        return !stop.stop_requested();
    }

    // Sleeps as sleep_for does; true when a wake ended the sleep (not the time, not the stop).
    [[nodiscard]] bool sleep_until_woken(std::stop_token stop, std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex_);
        const bool woken = woken_.wait_for(lock, stop, duration, [this] { return wakes_ != seen_; });
        seen_ = wakes_;
        return woken;
    }

private:
    std::mutex mutex_;
    std::condition_variable_any woken_;
    std::uint64_t wakes_ = 0;  // under mutex_
    std::uint64_t seen_ = 0;   // under mutex_
};

}  // namespace pendant
