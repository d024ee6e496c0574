/*
 * Moves the robot to a reference position while a button is held and stops it on release. A press
 * of an armed button claims it and move sends the motion; a press of an idle one only has the
 * position checked, and the answer shows a box or asks the question that arms the button. A
 * release sends the stop first, then ends the hold and tests arrival. Home and encoder reset are
 * joint moves to a fixed target, while hand alignment is a Cartesian move whose target is worked
 * out from the present pose.
 */
#include "motion/reference_motion.h"

#include "common/app_log.h"
#include "motion/motion_link.h"
#include "motion/motion_values.h"

#include <chrono>
#include <thread>

namespace pendant {
namespace {

using namespace std::chrono_literals;

}  // namespace

ReferenceMotion::ReferenceMotion(std::shared_ptr<Robot> robot, JogState& state, MotionStatus& status, MotionView& view,
                                 HoldArming& arming)
    : robot_(std::move(robot)), state_(state), status_(status), view_(view), arming_(arming) {}

std::optional<Joints> ReferenceMotion::encreset_position_for(const std::string& model_name) {
    const std::string code = model_name.substr(0, 3);
    // The length test protects the read of index 7: an HXK name under 8 characters gets no
    // position. With "P" as its 8th character the third joint goes to 180, with "N" to 145.
    if (code == "HXK" && model_name.size() >= 8) {
        if (model_name[7] == 'P') return Joints{0, 0, 180, 0, 0, 0};
        if (model_name[7] == 'N') return Joints{0, 0, 145, 0, 0, 0};
        return std::nullopt;
    }
    if (code == "HXN") return Joints{0, 0, 0, 0, 0, 0};
    return std::nullopt;
}

// A reading without joints counts as not there, so false means either another position or a failed
// read. One joint outside values_match is enough to fail.
bool ReferenceMotion::joints_at(const Joints& target) {
    const PositionReading reading = read_position(*robot_);
    if (!reading.curjnt) return false;
    for (std::size_t i = 0; i < 6; ++i) {
        if (!values_match((*reading.curjnt)[i], target[i])) return false;
    }
    return true;
}

bool ReferenceMotion::check_arrived_home() { return joints_at(Joints{0, 0, 0, 0, 0, 0}); }

// Without a stored position the test ends at the first operand, so the empty optional is never
// dereferenced.
bool ReferenceMotion::check_arrived_encreset() { return encreset_position_ && joints_at(*encreset_position_); }

// There is no stored target: each angle is compared with its own aligned value. Only indexes 4 and
// 5 count, the two that hand_align changes, so the angle at index 3 may have any value.
bool ReferenceMotion::check_arrived_handalign() {
    const PositionReading reading = read_position(*robot_);
    if (!reading.curpos) return false;
    const auto& c = reading.curpos->coords;
    return values_match(c[4], align_val(c[4])) && values_match(c[5], align_val(c[5]));
}

bool ReferenceMotion::check_align_complete() {
    const PositionReading reading = read_position(*robot_);
    bool aligned = reading.curpos.has_value();
    if (aligned) {
        // Starts at index 3, so this test also needs the angle that check_arrived_handalign leaves
        // out.
        for (std::size_t i = 3; i < 6; ++i) {
            const double angle = reading.curpos->coords[i];
            aligned = aligned && angle_matches(angle, align_val(angle));
        }
    }
    if (aligned) {
        view_.notice("MoveTo", "Hand Aligned");
    } else {
        LOG_INFO("Hand Align Failed");
    }
    return aligned;
}

bool ReferenceMotion::hand_align() {
    const PositionReading reading = read_position(*robot_);
    if (!reading.curpos) {
        view_.notice("ERR!", "Hand alignment not started:\nthe robot position could not be read");
        return false;
    }
    const CartesianReading& now = reading.curpos.value();
    // Permission is taken after the reading, so the early return above has none to give back.
    robot_->acq_permission();
    // The position, the angle at index 3 and the posture are carried over from the reading; only
    // the last two angles change, so the hand turns in place.
    const Pose target{now.coords[0],
                      now.coords[1],
                      now.coords[2],
                      now.coords[3],
                      double(align_val(now.coords[4])),
                      double(align_val(now.coords[5])),
                      now.posture,
                      1};
    const CommandResult result = robot_->cpmove(target, state_.speeds.get().move_cp_spd / 100000, 0.4, 0.4);
    robot_->rel_permission();
    status_.flag_stsmsg = true;
    if (result.ok()) {
        status_.ret_moving = true;
        view_.show_status("HAND ALIGN");
        // The first value, false, marks a Cartesian target; move passes true with joints. The
        // coordinates go in the order of the reading: x, y, z, rz, ry, rx.
        status_.move_progress.follow(
            "HAND ALIGN",
            HeldMoveTarget{false, {target.x, target.y, target.z, target.rz, target.ry, target.rx}, now.posture});
        std::this_thread::sleep_for(10ms);
        return true;
    }
    robot_->abortm();
    view_.notice("ERR!", refusal_message(result));
    return false;
}

namespace {
constexpr const char* kHomeTitle = "Home Position";
}  // namespace

// The entries are static, so the returned reference stays valid after the call. A button other
// than Home or EncReset gets the hand alignment texts.
const ReferenceMotion::Reference& ReferenceMotion::reference_of(HoldButton button) {
    static const Reference home{HoldButton::Home,
                                "Home Position",
                                kHomeTitle,
                                "Arrived Home Position.",
                                "Arrived Home Position",
                                kHomeTitle,
                                "Are you sure to\nMove to Home Position?",
                                "home position"};
    static const Reference encreset{HoldButton::EncReset,
                                    "Encoder Reset Position",
                                    "MoveTo Encoder Reset Position",
                                    "Arrived Encoder Reset Position",
                                    "Arrived Encoder Reset Position",
                                    "Encoder Reset Position",
                                    "Are you sure to\nMove to Encoder Reset Position?",
                                    "encoder reset position"};
    static const Reference hand{HoldButton::HandAlign,
                                "Hand Alignment",
                                "MoveTo Hand Alignment Position",
                                "Arrived Hand Alignment Position",
                                "Arrived Hand Alignment Position",
                                "Hand Alignment",
                                "Are you sure to do Hand Alignment?",
                                "hand alignment"};
    if (button == HoldButton::Home) return home;
    if (button == HoldButton::EncReset) return encreset;
    return hand;
}

std::optional<Joints> ReferenceMotion::joint_target(HoldButton button) const {
    if (button == HoldButton::Home) return Joints{0, 0, 0, 0, 0, 0};
    if (button == HoldButton::EncReset) return encreset_position_;
    return std::nullopt;
}

bool ReferenceMotion::arrived(HoldButton button) {
    if (button == HoldButton::HandAlign) return check_arrived_handalign();
    const std::optional<Joints> target = joint_target(button);
    return target && joints_at(*target);
}

bool ReferenceMotion::checking(HoldButton button) const { return checking_[index_of(button)]; }

// True only for a button that was already armed, and the caller must then call move. For example,
// a first press of Home away from zero returns false and a yes to the question arms it; the second
// press claims it and returns true.
bool ReferenceMotion::begin_press(HoldButton button) {
    // A model without this position: the button does nothing.
    if (button != HoldButton::HandAlign && !joint_target(button)) return false;
    // A second touch while the first one's check is out changes nothing.
    if (checking(button)) return false;
    // The claim comes first: from here the arming timer cannot disarm the button under the press.
    const bool claimed = arming_.claim(button);
    // Every reference press takes the robot from the loops, hand alignment too: a path check
    // still armed after its release would otherwise stop this motion as one of its own.
    state_.activity.claim(Activity::None);
    if (claimed) return true;
    if (arming_.armed(button)) return false;  // already held: a second touch changes nothing
    // Where the robot stands is the controller's answer: asked off the GUI thread, answered
    // back on it with the box or the question.
    checking_[index_of(button)] = true;
    view_.set_hold_pending(button, true);
    // Both callbacks may run after this function has returned, so they copy the button, and this
    // object must outlive a check that is still out.
    const auto then = [this, button](std::optional<bool> arrived) { answer_idle_press(button, arrived); };
    const auto check = [this, button] { return arrived(button); };
    if (check_lane_) {
        check_lane_(reference_of(button).operation, check, then);
    } else {
        then(check());
    }
    return false;
}

void ReferenceMotion::answer_idle_press(HoldButton button, std::optional<bool> arrived) {
    // Cleared before the early returns, so a check that brought no answer does not block the next
    // press.
    checking_[index_of(button)] = false;
    view_.set_hold_pending(button, false);
    const Reference& ref = reference_of(button);
    if (!arrived) {
        LOG_WARNING("{} pressed: the robot position was not read; nothing armed", ref.operation);
        return;
    }
    if (*arrived) {
        // Already there: the box only, no change of the arming.
        view_.notice(ref.arrived_title, ref.arrived_at_press);
        return;
    }
    // The arming is tested again because the answer can come well after the press; an armed button
    // is not asked about twice, and a no leaves it idle.
    if (!arming_.armed(button) && view_.ask(ref.question_title, ref.question_text)) arming_.arm(button);
}

// Call only after begin_press returned true: the joint target is dereferenced below without a
// test, and begin_press has turned away models that lack one.
void ReferenceMotion::move(HoldButton button) {
    const Reference& ref = reference_of(button);
    // Clears the refusal of an earlier hold, which would otherwise suppress the arrival test of
    // this one.
    refused_[index_of(button)] = false;
    status_.move_progress.stop();
    if (arrived(button)) {
        // Already there: the box only; the hold gives its claim back, so its release ends
        // nothing and the button stays armed.
        arming_.unclaim(button);
        view_.notice(ref.arrived_title, ref.arrived_at_press);
        return;
    }
    view_.history(ref.history_words, "Button", "Pressed");
    state_.arming.wait_flag = 0;
    // A loop's stop that began before the press took the robot has gone out before this motion.
    state_.loop_stops.barrier();
    if (button == HoldButton::HandAlign) {
        // hand_align also returns false when the position could not be read, so that case skips
        // the arrival test at release too.
        refused_[index_of(button)] = !hand_align();
        return;
    }
    robot_->acq_permission();
    const CommandResult result = robot_->jntmove(*joint_target(button), state_.speeds.get().jnt_spd, 0.4, 0.4);
    // Given back before the result is judged, so the overtaken and refused paths do not keep the
    // permission.
    robot_->rel_permission();
    // A release's stop overtook the press: the move was never sent.
    if (!result.ok() && ChannelTurn::overtaken()) return;
    status_.flag_stsmsg = true;
    if (result.ok()) {
        const std::string text = accepted_motion_text(status_, "Close to Singular Point", "Home Position..");
        view_.show_status(text);
        status_.move_progress.follow(text, HeldMoveTarget{true, *joint_target(button), std::nullopt});
        std::this_thread::sleep_for(10ms);
    } else {
        refused_[index_of(button)] = true;
        robot_->abortm();
        view_.notice("ERR!", refusal_message(result));
    }
}

void ReferenceMotion::release(HoldButton button) {
    // Stop first, whatever the arming state: a release never leaves the robot moving.
    after_release(button, stop_exchange(*robot_));
}

// The stop's outcome is reported for every release, but the rest needs a hold that is still
// claimed. After move found the robot already there and gave the claim back, the release ends at
// end_hold.
void ReferenceMotion::after_release(HoldButton button, bool stop_answered) {
    status_.move_progress.stop();
    tell_stop_outcome(status_, stop_answered);
    if (!arming_.end_hold(button)) return;
    const Reference& ref = reference_of(button);
    view_.history(ref.history_words, "Button", "Released");
    // A refused motion never arrives, wherever the robot happens to stand.
    if (stop_answered && !refused_[index_of(button)] && arrived(button)) {
        // Disarming on arrival makes the next press start with the position check again. A release
        // short of the target leaves the arming alone here.
        arming_.disarm(button);
        view_.notice(ref.arrived_title, ref.arrived_at_release);
    }
    // This wait blocks the calling thread after every ended hold, arrived or not, before the
    // status flag is cleared.
    std::this_thread::sleep_for(50ms);
    status_.flag_stsmsg = false;
}

// A press that only asks the question sends no motion, even after a yes: move runs only when
// begin_press claimed an armed button.
void ReferenceMotion::Teach_MoveToHome_pressed() {
    if (begin_press(HoldButton::Home)) move(HoldButton::Home);
}

void ReferenceMotion::Teach_MoveToHome_released() { release(HoldButton::Home); }

void ReferenceMotion::Teach_MoveToEncReset_pressed() {
    if (begin_press(HoldButton::EncReset)) move(HoldButton::EncReset);
}

// The stop goes out even for a model without this position; only the steps after it depend on a
// hold.
void ReferenceMotion::Teach_MoveToEncReset_released() { release(HoldButton::EncReset); }

void ReferenceMotion::Teach_MoveToHandAlign_pressed() {
    if (begin_press(HoldButton::HandAlign)) move(HoldButton::HandAlign);
}

void ReferenceMotion::Teach_MoveToHandAlign_released() { release(HoldButton::HandAlign); }

}  // namespace pendant
