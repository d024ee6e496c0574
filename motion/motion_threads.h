// The jog engine's three worker threads: the jog loop (a pass every 3 ms while the activity
// is Jog, woken at once by a press), the path-check loop (every 50 ms while it is Cycle or
// Step) and the hold-button arming timer (every second). Each stops at once when asked and never touches a widget.
#pragma once

#include "motion/hold_arming.h"
#include "motion/jog_motion.h"
#include "motion/jog_state.h"
#include "motion/path_check.h"

#include <thread>

namespace pendant {

class MotionThreads {
public:
    MotionThreads(JogMotion& jog, PathCheckMotion& path, HoldArming& arming, JogState& state);
    // Stops and joins the three threads; the jog loop gives back a permission it holds.
    ~MotionThreads();
    MotionThreads(const MotionThreads&) = delete;
    MotionThreads& operator=(const MotionThreads&) = delete;

    void stop();

private:
    void run_jog(std::stop_token stop);
    void run_pathcheck(std::stop_token stop);
    void run_button_reset(std::stop_token stop);

    JogMotion& jog_;
    PathCheckMotion& path_;
    HoldArming& arming_;
    JogState& state_;
    std::jthread thread_jog;
    std::jthread thread_pathcheck;
    std::jthread thread_button_reset;
};

}  // namespace pendant
