#include "motion/jog_motion.h"

#include "common/python_float.h"
#include "common/stoppable_sleep.h"
#include "common/app_log.h"
#include "motion/motion_link.h"
#include "motion/motion_values.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

namespace pendant {

namespace {

// The controller's text for a refused jog step; for a joint range refusal of a joint jog, which
// moves one joint only, the joint is named as well; what to do comes last.
std::string held_jog_refusal_text(const CommandResult& result, const JogRequest& request) {
    std::string text = controller_message(result);
    const auto key = result.error_key();
    const bool joint_range = key && key->first == 3 && (key->second == 11 || key->second == 13);
    if (joint_range && request.mode == MODE_JNTMOVE) {
        for (std::size_t i = 0; i < request.increments.size(); ++i) {
            if (request.increments[i] != 0.0) {
                text += "\n(J" + std::to_string(i + 1) + (request.increments[i] > 0 ? "+" : "-") + ")";
                break;
            }
        }
    }
    return with_what_to_do(text, result);
}

using namespace std::chrono_literals;

// One non-zero rotation component is enough to select the rotation speed, even if the step also
// translates; a step of all zeros counts as translation.
bool rotates(const std::array<double, 6>& increments) {
    return increments[3] != 0.0 || increments[4] != 0.0 || increments[5] != 0.0;
}

Delta delta_of(const std::array<double, 6>& v) { return Delta{v[0], v[1], v[2], v[3], v[4], v[5]}; }

Pose pose_of(const std::array<double, 6>& c, int posture, int coord) {
    return Pose{c[0], c[1], c[2], c[3], c[4], c[5], posture, coord};
}

}  // namespace

JogMotion::JogMotion(std::shared_ptr<Robot> robot, JogState& state, MotionStatus& status, MotionView& view)
    : robot_(std::move(robot)), state_(state), status_(status), view_(view) {}

bool JogMotion::start_up(std::stop_token stop) {
    // Blocks the caller until the controller grants the permission. A stop request during the
    // one-second wait returns false with none of the set-up commands sent.
    while (!robot_->acq_permission().ok()) {
        LOG_INFO("Fail to acquire permission!");
        if (!sleep_for(stop, 1s)) return false;
    }
    LOG_INFO("Success Acquire Permission");
    robot_->asyncm(1);
    robot_->passm(1);
    robot_->changetool(0);
    robot_->slspeed(state_.speeds.get().move_pose_spd);
    robot_->rel_permission();
    return true;
}

PositionReading JogMotion::get_position() { return read_position(*robot_); }

std::string JogMotion::change_jog_speed(int slider_value, SpeedExchange exchange) {
    if (!state_.speeds.get().pitch_mode) {
        const int p = std::clamp(slider_value, 1, 100);
        state_.set_speed_percent(p);
        if (exchange == SpeedExchange::Send) send_speed();
        return std::to_string(p);
    }
    if (state_.mode == MODE_CPMOVE) {
        const double pitch = 0.01 * std::pow(10.0, std::clamp(slider_value, 1, 3));
        state_.speeds.update([pitch](SpeedSettings& s) { s.pitch_cp = pitch; });
        return python_float_repr(pitch);
    }
    const double pitch = 0.001 * std::pow(10.0, std::clamp(slider_value, 1, 4));
    state_.speeds.update([pitch](SpeedSettings& s) { s.pitch_jnt = pitch; });
    return python_float_repr(pitch);
}

void JogMotion::send_speed() {
    robot_->acq_permission();
    robot_->slspeed(state_.speeds.get().move_pose_spd);
    robot_->rel_permission();
}

void JogMotion::begin_press() { released_ = false; }

void JogMotion::jog_ready(const std::array<double, 6>& increments, int button_mode, int slider_value) {
    completed_pitch_press_ = false;
    stopped_before_release_ = false;
    state_.loop.last_mode = state_.mode.load();
    state_.mode = button_mode;
    const PositionReading reading = get_position();
    change_jog_speed(slider_value);
    const bool joint = button_mode == MODE_JNTMOVE;
    // A jog needs the reading it counts its steps from; without one nothing may move.
    const bool has_start = joint ? reading.curjnt.has_value() : reading.curpos.has_value();
    if (!has_start) {
        view_.show_status("Jog not started:\nthe robot position could not be read");
        return;
    }
    if (state_.speeds.get().pitch_mode) {
        pitch_step(increments, button_mode, reading);
        completed_pitch_press_ = true;
        return;
    }
    auto request = std::make_shared<JogRequest>();
    request->mode = button_mode;
    request->increments = increments;
    if (reading.curpos) request->start_pos = *reading.curpos;
    if (reading.curjnt) request->start_jnt = *reading.curjnt;
    state_.loop.jog_request.store(std::move(request));
    state_.loop.jog_cnt = 0;
    state_.loop.jog_mode = MODE_JOG;
    state_.loop.flag_jog = JOG_MID;
    // Clearing STOP publishes the request to the loop; the wake spares the press its wait. A
    // release that came while this press was on its way has overtaken it: its stop sets STOP
    // under the same gate, so the jog is published either before the stop or not at all.
    const bool published =
        state_.gate.send_if([] { return !ChannelTurn::overtaken(); }, [this] { state_.loop.STOP = false; });
    if (!published) return;
    state_.note_change();
    state_.loop.pause.wake();
}

void JogMotion::pitch_step(const std::array<double, 6>& increments, int button_mode, const PositionReading& reading) {
    const SpeedSettings speeds = state_.speeds.get();
    robot_->acq_permission();
    CommandResult result = CommandResult::not_sent();
    const bool joint = button_mode == MODE_JNTMOVE;
    if (joint) {
        Joints target{};
        for (std::size_t i = 0; i < 6; ++i) {
            target[i] = round_half_even((*reading.curjnt)[i] + increments[i] * speeds.pitch_jnt * 5, 2);
        }
        result = robot_->jntmove(target, PITCH_JNT_SPD, 0.2, 0.2);
    } else {
        std::array<double, 6> step{};
        for (std::size_t i = 0; i < 3; ++i) step[i] = increments[i] * speeds.pitch_cp * 0.5;
        for (std::size_t i = 3; i < 6; ++i) step[i] = increments[i] * speeds.pitch_cp * 2;
        double speed = rotates(step) ? PITCH_CP_SPD_ROT : PITCH_CP_SPD;
        if (!status_.near_singular) speed *= LOW_SPEED_FACTOR;
        if (!state_.tool_selected) {
            const CartesianReading& now = *reading.curpos;
            std::array<double, 6> target{};
            for (std::size_t i = 0; i < 6; ++i) target[i] = round_half_even(now.coords[i] + step[i], 2);
            result = robot_->cpmove(pose_of(target, now.posture, 1), speed, 0.2, 0.2);
        } else {
            result = robot_->trmove(delta_of(step), speed, 0.2, 0.2);
        }
    }
    if (!result.ok() && ChannelTurn::overtaken()) {
        // A release's stop overtook the press: the step was never sent.
        robot_->rel_permission();
        return;
    }
    status_.flag_stsmsg = true;
    if (result.ok()) {
        const std::string text =
            accepted_motion_text(status_, joint ? "Singular Point" : "Close to Singular Point", "MOVE");
        if (text == "MOVE") {
            status_.ret_moving = true;
            if (joint) status_.ret_jnt_moving = true;
        }
        view_.show_status(text);
    } else {
        robot_->abortm();
        view_.notice("ERR!", refusal_message(result));
    }
    robot_->rel_permission();
}

// STOP has to be set before the barrier: the other way round, the loop could begin another step
// after the barrier and have it arrive behind the abort. The answer is kept for jog_released,
// which may run later.
void JogMotion::stop_jog() {
    // A step the loop is sending has gone out before the barrier lets the abort follow it.
    state_.loop.STOP = true;
    state_.gate.barrier();
    early_stop_answered_ = answered(robot_->abortm());
    stopped_before_release_ = true;
    state_.note_change();
}

std::string JogMotion::jog_released(int slider_value) {
    const bool continuous = !completed_pitch_press_.exchange(false);
    end_held_refusal();
    bool stop_answered = true;
    if (continuous) {
        // Stop first: the speed exchange below must not delay the abort. A stop already sent
        // for a lost hold is not sent twice: on a controller that does not answer, each send
        // holds the screen for a reply time-out.
        if (!stopped_before_release_) stop_jog();
        stopped_before_release_ = false;
        stop_answered = early_stop_answered_;
        tell_stop_outcome(status_, stop_answered);
        state_.mode = state_.loop.last_mode.load();
        state_.loop.jog_cnt = 0;
        state_.loop.flag_jog = JOG_FIRST;
    }
    // A controller that did not answer the stop will not answer the speed either: asking it
    // would hold the screen for three more reply time-outs. The next press sends the speed.
    std::string label = change_jog_speed(slider_value, stop_answered ? SpeedExchange::Send : SpeedExchange::LocalOnly);
    std::this_thread::sleep_for(50ms);
    status_.flag_stsmsg = false;
    view_.history("jog", "Button", "Released");
    return label;
}

void JogMotion::halt() {
    state_.loop.STOP = true;
    state_.note_change();
    end_held_refusal();
}

void JogMotion::end_held_refusal() {
    // Released: a refusal that ended the jog no longer holds the status line. Marked first, so a
    // refusal the loop reports at this moment takes itself down again (see report_step).
    released_ = true;
    status_.status_line.clear(StatusCondition::HeldJogRefused);
}

bool JogMotion::stop_exchange(Robot& robot) {
    // A step the loop is sending has gone out before the gate lets the abort follow it; STOP
    // set again under the gate ends a press still on its way (see jog_ready).
    state_.gate.send_if([] { return true; }, [this] { state_.loop.STOP = true; });
    return pendant::stop_exchange(robot);
}

std::string JogMotion::after_release(int slider_value, bool stopped, bool stop_answered) {
    if (stopped) {
        completed_pitch_press_ = false;
        state_.mode = state_.loop.last_mode.load();
        state_.loop.jog_cnt = 0;
        state_.loop.flag_jog = JOG_FIRST;
    } else {
        completed_pitch_press_ = false;
    }
    // A controller that did not answer the stop will not answer the speed either; the next
    // press sends it.
    std::string label = change_jog_speed(slider_value, stop_answered ? SpeedExchange::Send : SpeedExchange::LocalOnly);
    status_.flag_stsmsg = false;
    view_.history("jog", "Button", "Released");
    return label;
}

JogMotion::PassEnd JogMotion::rbmotion(std::stop_token stop) {
    if (state_.loop.STOP) {
        if (state_.loop.permission_flag == 0) {
            abort_exchange(*robot_);
            state_.loop.permission_flag = 1;
            state_.note_change();
        }
        // A press wakes this sleep: the loop then goes straight to its next pass.
        return state_.loop.pause.sleep_until_woken(stop, 10ms) ? PassEnd::Woken : PassEnd::Done;
    }
    if (state_.loop.permission_flag == 1) {
        robot_->acq_permission();
        robot_->asyncm(1);
        robot_->passm(1);
        state_.loop.permission_flag = 0;
        state_.note_change();
    }
    const std::optional<int> depth = queue_depth(*robot_, status_);
    if (!depth) {
        // Without the depth the loop cannot keep the queue short: end the jog rather than
        // send blindly.
        state_.loop.STOP = true;
        robot_->abortm();
        state_.note_change();
        view_.show_status("Jog stopped:\nthe motion queue depth could not be read");
        return PassEnd::Done;
    }
    if (*depth >= JOG_QUEUE_DEPTH || *depth < 0) return PassEnd::Done;
    const std::shared_ptr<const JogRequest> request = state_.loop.jog_request.load();
    if (!request) return PassEnd::Done;
    send_loop_step(*request);
    return PassEnd::Done;
}

void JogMotion::send_loop_step(const JogRequest& request) {
    const bool joint = request.mode == MODE_JNTMOVE;
    const MotionStatus::JogAlarm alarm = status_.jog_alarm(joint);
    const double factor = alarm == MotionStatus::JogAlarm::None ? 1.0 : LOW_SPEED_FACTOR;
    const SpeedSettings speeds = state_.speeds.get();
    CommandResult result = CommandResult::not_sent();
    // A release between the check of STOP and the send would let this step reach the
    // controller after the release's abort: the gate makes the check and the send one step.
    const bool sent = state_.gate.send_if([this] { return !state_.loop.STOP.load(); },
                                          [&] { result = send_step(request, ++state_.loop.jog_cnt, factor, speeds); });
    // A release came while the step waited for the channel: its stop refused the step unsent
    // and the release tells the operator what happened.
    if (!sent || state_.loop.STOP) return;
    report_step(result, request, alarm);
}

CommandResult JogMotion::send_step(const JogRequest& request, int count, double factor, const SpeedSettings& speeds) {
    const bool joint = request.mode == MODE_JNTMOVE;
    CommandResult result = CommandResult::not_sent();
    if (joint) {
        Joints target{};
        for (std::size_t i = 0; i < 6; ++i) target[i] = request.start_jnt[i] + request.increments[i] * count;
        result = robot_->jntmove(target, speeds.jnt_spd * factor, 0.0, 0.0);
    } else {
        const double speed = (rotates(request.increments) ? speeds.jog_cp_spd_rot : speeds.jog_cp_spd) * factor;
        if (!state_.tool_selected) {
            std::array<double, 6> target{};
            for (std::size_t i = 0; i < 6; ++i) target[i] = request.start_pos.coords[i] + request.increments[i] * count;
            result =
                robot_->cpmove(pose_of(target, request.start_pos.posture, request.start_pos.coord), speed, 0.0, 0.0);
        } else {
            result = robot_->trmove(delta_of(request.increments), speed, 0.0, 0.0);
        }
    }
    return result;
}

void JogMotion::report_step(const CommandResult& result, const JogRequest& request, MotionStatus::JogAlarm alarm) {
    const bool joint = request.mode == MODE_JNTMOVE;
    status_.flag_stsmsg = true;
    if (result.ok()) {
        // The controller took a motion command: a motion is under way, also in the low speed
        // mode, so the alarm watcher judges its alarms (and clears the flags once it ends).
        status_.ret_moving = true;
        if (joint) status_.ret_jnt_moving = true;
        switch (alarm) {
        case MotionStatus::JogAlarm::Singular: view_.show_status("Close to Singular Point\n(low speed mode)"); break;
        case MotionStatus::JogAlarm::AngleLimit: view_.show_status("Close to Angle Limit\n(low speed mode)"); break;
        case MotionStatus::JogAlarm::SpeedLimit: view_.show_status("Speed Limit\n(low speed mode)"); break;
        case MotionStatus::JogAlarm::None: view_.show_status("JOG MOVE"); break;
        }
        return;
    }
    robot_->abortm();
    // The jog ends although the button is still held: why stays on the status line until the
    // button is released.
    state_.loop.STOP = true;
    state_.note_change();
    const std::string why = held_jog_refusal_text(result, request);
    status_.status_line.raise(StatusCondition::HeldJogRefused, why);
    // A release that came meanwhile has already cleared what it found.
    if (released_) status_.status_line.clear(StatusCondition::HeldJogRefused);
    view_.show_status(why);
    if (is_unreachable(result)) view_.alert();
}

void JogMotion::end_loop() {
    // If an earlier pass with STOP set has already returned the permission, nothing is sent.
    if (state_.loop.permission_flag == 0) {
        abort_exchange(*robot_);
        state_.loop.permission_flag = 1;
        state_.note_change();
    }
}

void JogMotion::stop_after_error() {
    // STOP comes first so that the jog ends even if the abort fails too; that second failure is
    // logged and not passed on to the loop.
    state_.loop.STOP = true;
    state_.note_change();
    try {
        robot_->abortm();
    } catch (const std::exception& e) {
        LOG_WARNING("jog loop: abortm after an error failed: {}", e.what());
    }
}

}  // namespace pendant
