// The hold buttons that a confirmed first press arms (Home, Encoder reset, Cycle, Step, Hand
// alignment): arming, the claim of a hold press, the end of a hold, disarming, and the
// once-a-second tick of the arming timer that disarms a button left alone for 5 to 6 s.
// Thread rules: arm/claim/end_hold/disarm in the GUI thread, tick in the arming timer's
// thread. They meet only through compare-and-swaps on the buttons' slots, so a button that a
// press has claimed (held) is never disarmed under it; looks go through MotionView.
#pragma once

#include "motion/jog_state.h"
#include "motion/motion_view.h"

#include <functional>

namespace pendant {

class HoldArming {
public:
    // Idle seconds after which an armed button disarms itself.
    static constexpr int kIdleTicks = 5;

    HoldArming(JogState& state, MotionView& view) : state_(state), view_(view) {}

    // Checked, "(Hold)" caption, its slot in wait_flag.
    void arm(HoldButton button);
    // A press of an armed button takes it: armed becomes held, atomically. False when the
    // button was not armed (the press asks first) or is already held.
    bool claim(HoldButton button);
    // A claimed press that turned out not to hold (the robot is already there): held
    // becomes armed again, nothing else changes.
    void unclaim(HoldButton button);
    // A hold ends: held becomes armed, the slot is armed again in wait_flag and its idle
    // counter restarts. False when the button was not held (nothing more to do).
    bool end_hold(HoldButton button);
    // Checked and "(Hold)" caption while the button is armed or held (a finished path).
    void show_armed(HoldButton button);
    // Unchecked, idle caption, whatever its state.
    void disarm(HoldButton button);
    // Armed or held.
    [[nodiscard]] bool armed(HoldButton button) const;
    [[nodiscard]] HoldSlot slot(HoldButton button) const;

    // One tick of the arming timer.
    void tick();

    // Runs right after every successful claim; lets a test act in the window between a
    // press's claim and its motion. Set before the timer thread starts.
    void set_claim_observer(std::function<void(HoldButton)> observer) { claim_observer_ = std::move(observer); }

private:
    [[nodiscard]] std::atomic<HoldSlot>& slot_of(HoldButton button);
    void show(HoldButton button, bool armed);

    JogState& state_;
    MotionView& view_;
    std::function<void(HoldButton)> claim_observer_;
    int last_wait_flag_ = 0;  // the timer thread's own memory
};

}  // namespace pendant
