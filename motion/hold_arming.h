// The hold buttons that a confirmed first press arms (Home, Encoder reset, Cycle, Step, Hand
// alignment): arming, disarming, and the once-a-second tick of the arming timer that disarms
// a button left alone for 5 to 6 s.
// Thread rules: arm/disarm/rearm in the GUI thread, tick in the arming timer's thread; they
// meet only through JogState's atomics, and looks go through MotionView.
#pragma once

#include "motion/jog_state.h"
#include "motion/motion_view.h"

namespace pendant {

class HoldArming {
public:
    // Idle seconds after which an armed button disarms itself.
    static constexpr int kIdleTicks = 5;

    HoldArming(JogState& state, MotionView& view) : state_(state), view_(view) {}

    // Checked, "(Hold)" caption, its slot in wait_flag.
    void arm(HoldButton button);
    // Checked and "(Hold)" caption, wait_flag left as it is (the button is being held).
    void show_armed(HoldButton button);
    // Unchecked, idle caption.
    void disarm(HoldButton button);
    [[nodiscard]] bool armed(HoldButton button) const;
    // A hold ends: the slot is armed again in wait_flag and its idle counter restarts.
    void rearm_after_release(HoldButton button);

    // One tick of the arming timer.
    void tick();

private:
    JogState& state_;
    MotionView& view_;
    int last_wait_flag_ = 0;  // the timer thread's own memory
};

}  // namespace pendant
