// A sleep that ends early when its thread is asked to stop, so worker loops end at once at
// shutdown.
#pragma once

#include <chrono>
#include <stop_token>

namespace pendant {

// Sleeps for `duration` or until `stop` is requested; false when stopped.
bool sleep_for(std::stop_token stop, std::chrono::milliseconds duration);

}  // namespace pendant
