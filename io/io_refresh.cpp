// IOSet: the indicator refresh the I/O watcher runs once a second (watcher thread). The
// indicators are reached through the view; the output states are the shared maps' atomics.
#include "io/IO_Control.h"

#include <chrono>
#include <thread>

namespace pendant {

void IOSet::show(io::Indicator family, int n, bool on) {
    if (view_ != nullptr) view_->set_indicator(family, n, on);
}

bool IOSet::check_DI(double delay_s) {
    const int start = maps_.DIStartAddr.load();
    const std::string bits = din(start, maps_.DIEndAddr.load());  // highest address first
    const auto pause = std::chrono::duration<double>(delay_s);
    for (std::size_t k = 0; k < io::kDigitalInputs && k < bits.size(); ++k) {
        const char reading = bits[bits.size() - 1 - k];
        if (reading == previous_di_[k]) continue;
        previous_di_[k] = reading;
        show(io::Indicator::DigitalInput, static_cast<int>(k) + 1, reading == '1');
        std::this_thread::sleep_for(pause);
    }
    return true;
}

void IOSet::check_AI(std::int64_t arm_io_word) {
    for (std::size_t k = 0; k < io::kArmInputs; ++k) {
        const int bit = static_cast<int>((arm_io_word >> k) & 1);
        if (bit == previous_ai_[k]) continue;
        previous_ai_[k] = bit;
        show(io::Indicator::ArmInput, static_cast<int>(k) + 1, bit == 1);
    }
}

void IOSet::check_DO(std::int64_t digital_io_word) {
    const bool tqw = io::is_tqw(model().toStdString());
    // TQW reports its 32 outputs as a signed word: -1 is all of them on.
    const std::int64_t word =
        (tqw && digital_io_word < 0) ? digital_io_word + (std::int64_t{1} << 32) : digital_io_word;
    const int outputs = tqw ? io::kDigitalOutputs : 16;
    const int first_bit = tqw ? 0 : 16;
    for (int k = 1; k <= outputs; ++k) {
        const auto slot = static_cast<std::size_t>(k - 1);
        const bool on = ((word >> (first_bit + k - 1)) & 1) != 0;
        maps_.DO_Status[slot].store(on ? 1 : 0);
        show(io::Indicator::DigitalOutput, k, on);
    }
}

void IOSet::check_AO(std::int64_t arm_io_word) {
    for (int k = 1; k <= io::kArmOutputs; ++k) {
        const auto slot = static_cast<std::size_t>(k - 1);
        const bool on = ((arm_io_word >> (k + 15)) & 1) != 0;
        maps_.AO_Status[slot].store(on ? 1 : 0);
        show(io::Indicator::ArmOutput, k, on);
    }
}

}  // namespace pendant
