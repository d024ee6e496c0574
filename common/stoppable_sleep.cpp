/*
 * Waits out a duration on a condition variable that a stop request interrupts.
 */
#include "common/stoppable_sleep.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace pendant {

bool sleep_for(std::stop_token stop, std::chrono::milliseconds duration) {
    if (!stop.stop_possible()) {
        std::this_thread::sleep_for(duration);
        return true;
    }
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate stays false, so a spurious wake-up resumes waiting until timeout or stop.
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace pendant
