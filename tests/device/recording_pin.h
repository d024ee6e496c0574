// An output pin that records every level it is set to, with the time, for the device tests.
#pragma once

#include "device/device.h"

#include <chrono>
#include <utility>
#include <vector>

namespace pendant::test {

class RecordingPin final : public OutputPin {
public:
    using Clock = std::chrono::steady_clock;
    explicit RecordingPin(std::vector<std::pair<bool, Clock::time_point>>& log) : log_(log) {}
    void set(bool high) override { log_.emplace_back(high, Clock::now()); }

private:
    std::vector<std::pair<bool, Clock::time_point>>& log_;
};

}  // namespace pendant::test
