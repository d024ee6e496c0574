/*
 * Moves each hold button between Idle, Armed and Held by compare-and-swap on its slot, and disarms
 * one left alone. A press goes through arm, claim, then end_hold or unclaim; tick counts idle
 * seconds for the button named in wait_flag and takes Armed to Idle. hold_slots is indexed by the
 * button's value itself, button_cnt by the value minus one, and 0 in wait_flag means that no
 * button waits.
 */
#include "motion/hold_arming.h"

namespace pendant {
namespace {

std::size_t index_of(HoldButton button) { return static_cast<std::size_t>(button); }

}  // namespace

std::atomic<HoldSlot>& HoldArming::slot_of(HoldButton button) { return state_.arming.hold_slots[index_of(button)]; }

HoldSlot HoldArming::slot(HoldButton button) const { return state_.arming.hold_slots[index_of(button)].load(); }

bool HoldArming::armed(HoldButton button) const { return slot(button) != HoldSlot::Idle; }

void HoldArming::show(HoldButton button, bool armed) {
    view_.set_hold_look(button, armed);
    state_.note_change();
}

void HoldArming::arm(HoldButton button) {
    HoldSlot expected = HoldSlot::Idle;
    // The exchange fails on a held slot and leaves it held, so arming again does not take a hold
    // from its press.
    slot_of(button).compare_exchange_strong(expected, HoldSlot::Armed);
    state_.arming.wait_flag = static_cast<int>(button);
    show(button, true);
}

bool HoldArming::claim(HoldButton button) {
    HoldSlot expected = HoldSlot::Armed;
    if (!slot_of(button).compare_exchange_strong(expected, HoldSlot::Held)) return false;
    state_.note_change();
    if (claim_observer_) claim_observer_(button);
    return true;
}

void HoldArming::unclaim(HoldButton button) {
    HoldSlot expected = HoldSlot::Held;
    if (slot_of(button).compare_exchange_strong(expected, HoldSlot::Armed)) state_.note_change();
}

bool HoldArming::end_hold(HoldButton button) {
    HoldSlot expected = HoldSlot::Held;
    if (!slot_of(button).compare_exchange_strong(expected, HoldSlot::Armed)) return false;
    state_.arming.wait_flag = static_cast<int>(button);
    // Ticks also count during a hold; without this reset they would shorten the idle time left
    // after it.
    state_.arming.button_cnt[index_of(button) - 1] = 0;
    state_.note_change();
    return true;
}

void HoldArming::show_armed(HoldButton button) {
    if (armed(button)) show(button, true);
}

void HoldArming::disarm(HoldButton button) {
    slot_of(button) = HoldSlot::Idle;
    show(button, false);
}

void HoldArming::tick() {
    ArmingState& arming = state_.arming;
    const int wait_flag = arming.wait_flag;
    if (wait_flag == 0) {
        for (auto& counter : arming.button_cnt) counter = 0;
    } else {
        ++arming.button_cnt[static_cast<std::size_t>(wait_flag - 1)];
        if (wait_flag != last_wait_flag_) {
            for (std::size_t i = 0; i < arming.button_cnt.size(); ++i) {
                // 11 is above kIdleTicks, so the loop below disarms the other buttons at this same
                // tick: arm Cycle while Home waits, and Home goes idle.
                if (static_cast<int>(i) != wait_flag - 1) arming.button_cnt[i] = 11;
            }
        }
    }
    for (std::size_t i = 0; i < arming.button_cnt.size(); ++i) {
        // The count passes at 6: a button armed just after a tick waits nearly 6 s, one armed just
        // before a tick little more than 5 s.
        if (arming.button_cnt[i] <= kIdleTicks) continue;
        arming.button_cnt[i] = 0;
        const auto button = static_cast<HoldButton>(i + 1);
        // Only an armed button that nobody holds disarms: a held one belongs to its press
        // until its release.
        HoldSlot expected = HoldSlot::Armed;
        if (!slot_of(button).compare_exchange_strong(expected, HoldSlot::Idle)) continue;
        show(button, false);
        // Only the path check this button runs is ended; a jog or another move keeps its loop.
        if (button == HoldButton::Cycle) {
            state_.activity.release_if(Activity::Cycle);
        } else if (button == HoldButton::Step) {
            state_.activity.release_if(Activity::Step);
            state_.path.step_flag = true;  // frees a pass waiting at the step gate
        }
        int slot = static_cast<int>(i + 1);
        // Clears wait_flag only if it still names this button; another one armed meanwhile keeps
        // its place.
        arming.wait_flag.compare_exchange_strong(slot, 0);
    }
    last_wait_flag_ = wait_flag;
}

}  // namespace pendant
