// IOSet: the indicator refresh the I/O watcher runs once a second (watcher thread). Every
// widget change is posted to the GUI thread; the output states are shared atomics.
#include "io/IO_Control.h"

#include "common/gui_post.h"

#include <QAbstractButton>

#include <chrono>
#include <thread>

namespace pendant {

void IOSet::set_check_later(QAbstractButton* button, bool on) {
    QPointer<QAbstractButton> target(button);
    post_to_gui([target, on] {
        if (target) target->setChecked(on);
    });
}

bool IOSet::check_DI(double delay_s) {
    const int start = io::DIStartAddr.load();
    const std::string bits = din(start, io::DIEndAddr.load());  // highest address first
    const auto pause = std::chrono::duration<double>(delay_s);
    for (std::size_t k = 0; k < io::kDigitalInputs && k < bits.size(); ++k) {
        const char reading = bits[bits.size() - 1 - k];
        if (reading == previous_di_[k]) continue;
        previous_di_[k] = reading;
        set_check_later(di_buttons_[k], reading == '1');
        std::this_thread::sleep_for(pause);
    }
    return true;
}

void IOSet::check_AI(std::int64_t arm_io_word) {
    for (std::size_t k = 0; k < io::kArmInputs; ++k) {
        const int bit = static_cast<int>((arm_io_word >> k) & 1);
        if (bit == previous_ai_[k]) continue;
        previous_ai_[k] = bit;
        set_check_later(ai_buttons_[k], bit == 1);
    }
}

void IOSet::check_DO(std::int64_t digital_io_word) {
    const bool tqw = io::is_tqw(model().toStdString());
    // TQW reports its 32 outputs as a signed word: -1 is all of them on.
    const std::int64_t word = (tqw && digital_io_word < 0) ? digital_io_word + (std::int64_t{1} << 32) : digital_io_word;
    const int outputs = tqw ? io::kDigitalOutputs : 16;
    const int first_bit = tqw ? 0 : 16;
    for (int k = 1; k <= outputs; ++k) {
        const auto slot = static_cast<std::size_t>(k - 1);
        const bool on = ((word >> (first_bit + k - 1)) & 1) != 0;
        io::DO_Status[slot].store(on ? 1 : 0);
        set_check_later(tch_out_buttons_[slot], on);
        set_check_later(do_buttons_[slot], on);
    }
}

void IOSet::check_AO(std::int64_t arm_io_word) {
    for (int k = 1; k <= io::kArmOutputs; ++k) {
        const auto slot = static_cast<std::size_t>(k - 1);
        const bool on = ((arm_io_word >> (k + 15)) & 1) != 0;
        io::AO_Status[slot].store(on ? 1 : 0);
        set_check_later(tch_aout_buttons_[slot], on);
        set_check_later(ao_buttons_[slot], on);
    }
}

}  // namespace pendant
