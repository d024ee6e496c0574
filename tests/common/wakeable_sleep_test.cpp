#include "common/wakeable_sleep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

namespace pendant {
namespace {

using namespace std::chrono_literals;

// A press wakes the jog loop's pause; the loop must tell a wake from the time running out or a
// shutdown, since only a wake lets it skip its next pause.
TEST(WakeableSleep, TellsAWakeFromTheTimeAndFromAStop) {
    WakeableSleep pause;
    std::stop_source running;

    pause.wake();  // before the sleep: the next sleep ends at once
    EXPECT_TRUE(pause.sleep_until_woken(running.get_token(), 10s));
    EXPECT_FALSE(pause.sleep_until_woken(running.get_token(), 1ms));  // the wake was used up

    std::jthread waker([&] {
        std::this_thread::sleep_for(20ms);
        pause.wake();
    });
    EXPECT_TRUE(pause.sleep_until_woken(running.get_token(), 10s));

    running.request_stop();
    EXPECT_FALSE(pause.sleep_until_woken(running.get_token(), 10s));
    EXPECT_FALSE(pause.sleep_for(running.get_token(), 10s));
}

}  // namespace
}  // namespace pendant
