// Jogging by hand: the start-up exchange of the jog engine, speed and pitch settings, the jog
// press and release, the pitch step, and one pass of the continuous jog loop that keeps up to
// four short steps queued at the controller while a button is held.
// Thread rules: start_up, change_jog_speed, jog_ready and the release steps run in one thread at
// a time (the controller service's command lane in the program), halt in any thread;
// rbmotion and end_loop run in the jog loop thread; they meet only through JogState.
#pragma once

#include "link/rblib3.h"
#include "motion/motion_status.h"
#include "motion/jog_state.h"
#include "motion/motion_view.h"

#include <array>
#include <atomic>
#include <memory>
#include <stop_token>
#include <string>

namespace pendant {

class JogMotion {
public:
    JogMotion(std::shared_ptr<Robot> robot, JogState& state, MotionStatus& status, MotionView& view);

    // Takes the motion permission (asking again once a second until given or `stop`), then
    // asyncm(1), passm(1), changetool(0), slspeed(move_pose_spd), rel_permission.
    // False when stopped before the permission came.
    bool start_up(std::stop_token stop);

    // The robot position now (mark_mt or mark, and jmark).
    [[nodiscard]] PositionReading get_position();

    // Whether a speed change is also sent to the controller or only kept for the next press.
    enum class SpeedExchange { Send, LocalOnly };
    // Applies the slider value: in speed mode the percentage (sends slspeed under the
    // permission unless LocalOnly), in pitch mode the Cartesian or joint step. Returns the
    // value label text.
    std::string change_jog_speed(int slider_value, SpeedExchange exchange = SpeedExchange::Send);
    // The speed exchange alone: slspeed of the kept speed under the permission.
    void send_speed();

    // A jog button is pressed (in the thread that will see its release, before jog_ready).
    void begin_press();
    // A jog button press with its six increments and mode. Pitch mode: one step at once.
    // Continuous mode: hands the jog to the loop.
    void jog_ready(const std::array<double, 6>& increments, int button_mode, int slider_value);
    // Stops a continuous jog at once: the loop sends no further step, then abortm. Used when
    // a hold is lost before its release event; the release that follows does not stop again.
    void stop_jog();
    // A jog button release: stops a continuous jog (abortm at once, unless stop_jog already
    // did) and restores the mode. Returns the value label text of the speed setting.
    std::string jog_released(int slider_value);

    // The same two steps for the controller service, which sends the stop on its stop lane:
    // halt (any thread, at once) keeps the loop from sending another step; stop_exchange (the
    // stop lane) waits for a step already on its way, then stops the robot; after_release (the
    // command lane, after the stop) restores the mode and, when the controller answered the
    // stop, sends the speed. A completed pitch press is not stopped at its release.
    [[nodiscard]] bool release_needs_stop() const { return !completed_pitch_press_.load(); }
    void halt();
    bool stop_exchange(Robot& robot);
    std::string after_release(int slider_value, bool stopped, bool stop_answered);

    // How a pass of the jog loop ended: Woken when a press ended its stopped pause, so the loop
    // runs its next pass at once instead of pausing again.
    enum class PassEnd { Done, Woken };
    // One pass of the jog loop (while the activity is Jog).
    PassEnd rbmotion(std::stop_token stop);
    // The loop ends: a permission it still holds is given back after one more abort.
    void end_loop();
    // The loop's reaction to an error inside a pass: stop the jog and the robot.
    void stop_after_error();

private:
    void pitch_step(const std::array<double, 6>& increments, int button_mode, const PositionReading& reading);
    // One step of the running jog, sent only while STOP is still false.
    void send_loop_step(const JogRequest& request);
    [[nodiscard]] CommandResult send_step(const JogRequest& request, int count, double factor,
                                          const SpeedSettings& speeds);
    // The refusal that ended the jog stops holding the status line.
    void end_held_refusal();
    // Status label (for the alarm the step went under), moving flags and the end of the jog
    // after a refused step.
    void report_step(const CommandResult& result, const JogRequest& request, MotionStatus::JogAlarm alarm);

    std::shared_ptr<Robot> robot_;
    JogState& state_;
    MotionStatus& status_;
    MotionView& view_;
    // True only after a pitch press completed: its step runs to its end at release. Any other
    // press, also one that failed midway, is stopped at release.
    std::atomic<bool> completed_pitch_press_{false};
    // The press's button has been released (a refusal of its jog then no longer holds the status
    // line); any thread.
    std::atomic<bool> released_{true};
    // stop_jog ran since the press; whether the controller answered that stop. GUI thread.
    bool stopped_before_release_ = false;
    bool early_stop_answered_ = false;
};

}  // namespace pendant
