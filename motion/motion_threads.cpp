/*
 * Runs the jog loop, the path check and the arming timer on three threads that start in the
 * constructor. Each loop repeats one pass and a stoppable pause until its stop token is set. A
 * std::exception from a pass is logged and the loop goes on, since one leaving a thread function
 * would end the program. The referenced objects must outlive the threads.
 */
#include "motion/motion_threads.h"

#include "common/stoppable_sleep.h"
#include "common/app_log.h"

#include <chrono>
#include <exception>

namespace pendant {
namespace {

using namespace std::chrono_literals;

}  // namespace

MotionThreads::MotionThreads(JogMotion& jog, PathCheckMotion& path, HoldArming& arming, JogState& state)
    : jog_(jog), path_(path), arming_(arming), state_(state) {
    thread_jog = std::jthread([this](std::stop_token stop) { run_jog(stop); });
    thread_pathcheck = std::jthread([this](std::stop_token stop) { run_pathcheck(stop); });
    thread_button_reset = std::jthread([this](std::stop_token stop) { run_button_reset(stop); });
}

MotionThreads::~MotionThreads() { stop(); }

void MotionThreads::stop() {
    // All three are asked to stop before the first join, so they wind down together rather than
    // one after another.
    for (std::jthread* thread : {&thread_jog, &thread_pathcheck, &thread_button_reset}) thread->request_stop();
    for (std::jthread* thread : {&thread_jog, &thread_pathcheck, &thread_button_reset}) {
        // A joined thread is no longer joinable, so the destructor can call stop() again after an
        // explicit call.
        if (thread->joinable()) thread->join();
    }
}

void MotionThreads::run_jog(std::stop_token stop) {
    while (!stop.stop_requested()) {
        JogMotion::PassEnd end = JogMotion::PassEnd::Done;
        if (state_.activity.is(Activity::Jog)) {
            try {
                end = jog_.rbmotion(stop);
            } catch (const std::exception& e) {
                LOG_WARNING("thread_jog: jog loop pass failed, jog stopped: {}", e.what());
                jog_.stop_after_error();
            } catch (...) {
                LOG_WARNING("thread_jog: jog loop pass failed with an unknown error, jog stopped");
                jog_.stop_after_error();
            }
        }
        // A woken pass goes straight into the next one. After an exception, end is still Done, so
        // a pass that keeps failing is retried with the 3 ms pause between.
        if (end != JogMotion::PassEnd::Woken) state_.loop.pause.sleep_for(stop, 3ms);
    }
    try {
        // Runs on the jog thread after its last pass, so it cannot overlap with rbmotion there,
        // and stop() waits for it.
        jog_.end_loop();
    } catch (const std::exception& e) {
        LOG_WARNING("thread_jog: giving back the motion permission failed: {}", e.what());
    }
}

void MotionThreads::run_pathcheck(std::stop_token stop) {
    while (!stop.stop_requested()) {
        try {
            path_.loop_pass(stop);
        } catch (const std::exception& e) {
            LOG_WARNING("thread_pathcheck: path check pass failed, path check stopped: {}", e.what());
            // Ends the path in the shared state: the running flag drops, and the error and refused
            // result are set before note_change() announces them.
            state_.path.path_flag = false;
            state_.path.errcheck = true;
            state_.path.ret_path_check = PassResult::Refused;
            state_.note_change();
        }
        sleep_for(stop, 50ms);
    }
}

void MotionThreads::run_button_reset(std::stop_token stop) {
    // The sleep comes first, so the first tick runs about a second after the start, and a false
    // return ends the loop.
    while (sleep_for(stop, 1s)) {
        try {
            arming_.tick();
        } catch (const std::exception& e) {
            LOG_WARNING("thread_button_reset: arming timer tick failed: {}", e.what());
        }
    }
}

}  // namespace pendant
