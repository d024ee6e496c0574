#include "motion/hold_arming.h"

namespace pendant {
namespace {

std::size_t index_of(HoldButton button) { return static_cast<std::size_t>(button); }

}  // namespace

void HoldArming::arm(HoldButton button) {
    state_.armed[index_of(button)] = true;
    view_.set_hold_look(button, true);
    state_.wait_flag = static_cast<int>(button);
}

void HoldArming::show_armed(HoldButton button) {
    state_.armed[index_of(button)] = true;
    view_.set_hold_look(button, true);
}

void HoldArming::disarm(HoldButton button) {
    state_.armed[index_of(button)] = false;
    view_.set_hold_look(button, false);
}

bool HoldArming::armed(HoldButton button) const { return state_.armed[index_of(button)]; }

void HoldArming::rearm_after_release(HoldButton button) {
    state_.wait_flag = static_cast<int>(button);
    state_.button_cnt[index_of(button) - 1] = 0;
}

void HoldArming::tick() {
    const int wait_flag = state_.wait_flag;
    if (wait_flag == 0) {
        for (auto& counter : state_.button_cnt) counter = 0;
    } else {
        ++state_.button_cnt[static_cast<std::size_t>(wait_flag - 1)];
        if (wait_flag != last_wait_flag_) {
            for (std::size_t i = 0; i < state_.button_cnt.size(); ++i) {
                if (static_cast<int>(i) != wait_flag - 1) state_.button_cnt[i] = 11;
            }
        }
    }
    for (std::size_t i = 0; i < state_.button_cnt.size(); ++i) {
        if (state_.button_cnt[i] <= kIdleTicks) continue;
        state_.button_cnt[i] = 0;
        const auto button = static_cast<HoldButton>(i + 1);
        disarm(button);
        // Only the path check this button runs is ended; a jog or another move keeps its loop.
        if (button == HoldButton::Cycle) {
            int running = 1;
            state_.thread_flag.compare_exchange_strong(running, -1);
        } else if (button == HoldButton::Step) {
            int running = 2;
            state_.thread_flag.compare_exchange_strong(running, -1);
            state_.step_flag = true;  // frees a pass waiting at the step gate
        }
        int slot = static_cast<int>(i + 1);
        state_.wait_flag.compare_exchange_strong(slot, 0);
    }
    last_wait_flag_ = wait_flag;
}

}  // namespace pendant
