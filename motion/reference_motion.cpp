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

ReferenceMotion::ReferenceMotion(std::shared_ptr<Robot> robot, JogState& state, MotionStatus& status, MotionView& view, HoldArming& arming)
    : robot_(std::move(robot)), state_(state), status_(status), view_(view), arming_(arming) {}

std::optional<Joints> ReferenceMotion::encreset_position_for(const std::string& model_name) {
    const std::string code = model_name.substr(0, 3);
    if (code == "HXK" && model_name.size() >= 8) {
        if (model_name[7] == 'P') return Joints{0, 0, 180, 0, 0, 0};
        if (model_name[7] == 'N') return Joints{0, 0, 145, 0, 0, 0};
        return std::nullopt;
    }
    if (code == "HXN") return Joints{0, 0, 0, 0, 0, 0};
    return std::nullopt;
}

bool ReferenceMotion::joints_at(const Joints& target) {
    const PositionReading reading = read_position(*robot_);
    if (!reading.curjnt) return false;
    for (std::size_t i = 0; i < 6; ++i) {
        if (!values_match((*reading.curjnt)[i], target[i])) return false;
    }
    return true;
}

bool ReferenceMotion::check_arrived_home() { return joints_at(Joints{0, 0, 0, 0, 0, 0}); }

bool ReferenceMotion::check_arrived_encreset() { return encreset_position_ && joints_at(*encreset_position_); }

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
    robot_->acq_permission();
    const Pose target{now.coords[0], now.coords[1], now.coords[2], now.coords[3], double(align_val(now.coords[4])),
                      double(align_val(now.coords[5])), now.posture, 1};
    const CommandResult result = robot_->cpmove(target, state_.move_cp_spd / 100000, 0.4, 0.4);
    robot_->rel_permission();
    status_.flag_stsmsg = true;
    if (result.ok()) {
        status_.ret_moving = true;
        view_.show_status("HAND ALIGN");
        std::this_thread::sleep_for(10ms);
        return true;
    }
    robot_->abortm();
    view_.notice("ERR!", controller_message(result));
    return false;
}

void ReferenceMotion::reference_pressed(const Reference& ref, const std::optional<Joints>& target) {
    if (!target) return;  // a model without this position: the button does nothing
    state_.thread_flag = -1;
    if (joints_at(*target)) {
        view_.notice(ref.arrived_title, ref.arrived_text);
        return;
    }
    if (!arming_.armed(ref.button)) {
        if (view_.ask(ref.question_title, ref.question_text)) arming_.arm(ref.button);
        return;
    }
    view_.history(ref.history_words, "Button", "Pressed");
    state_.wait_flag = 0;
    robot_->acq_permission();
    const CommandResult result = robot_->jntmove(*target, state_.jnt_spd, 0.4, 0.4);
    robot_->rel_permission();
    status_.flag_stsmsg = true;
    if (result.ok()) {
        view_.show_status(accepted_motion_text(status_, "Close to Singular Point", "Home Position.."));
        std::this_thread::sleep_for(10ms);
    } else {
        robot_->abortm();
        view_.notice("ERR!", controller_message(result));
    }
}

void ReferenceMotion::reference_released(const Reference& ref, const std::optional<Joints>& target) {
    if (!target || !arming_.armed(ref.button)) return;
    // Stop first; everything else of the release follows.
    abort_exchange(*robot_);
    view_.history(ref.history_words, "Button", "Released");
    arming_.rearm_after_release(ref.button);
    if (joints_at(*target)) {
        arming_.disarm(ref.button);
        view_.notice(ref.arrived_title, ref.arrived_text);
    }
    std::this_thread::sleep_for(50ms);
    status_.flag_stsmsg = false;
}

namespace {
constexpr const char* kHomeTitle = "Home Position";
}  // namespace

void ReferenceMotion::Teach_MoveToHome_pressed() {
    reference_pressed({HoldButton::Home, kHomeTitle, "Arrived Home Position.", kHomeTitle,
                       "Are you sure to\nMove to Home Position?", "home position"},
                      Joints{0, 0, 0, 0, 0, 0});
}

void ReferenceMotion::Teach_MoveToHome_released() {
    reference_released({HoldButton::Home, kHomeTitle, "Arrived Home Position", kHomeTitle,
                        "Are you sure to\nMove to Home Position?", "home position"},
                       Joints{0, 0, 0, 0, 0, 0});
}

void ReferenceMotion::Teach_MoveToEncReset_pressed() {
    reference_pressed({HoldButton::EncReset, "MoveTo Encoder Reset Position", "Arrived Encoder Reset Position",
                       "Encoder Reset Position", "Are you sure to\nMove to Encoder Reset Position?",
                       "encoder reset position"},
                      encreset_position_);
}

void ReferenceMotion::Teach_MoveToEncReset_released() {
    reference_released({HoldButton::EncReset, "MoveTo Encoder Reset Position", "Arrived Encoder Reset Position",
                        "Encoder Reset Position", "Are you sure to\nMove to Encoder Reset Position?",
                        "encoder reset position"},
                       encreset_position_);
}

void ReferenceMotion::Teach_MoveToHandAlign_pressed() {
    if (!arming_.armed(HoldButton::HandAlign)) {
        if (view_.ask("Hand Alignment", "Are you sure to do Hand Alignment?")) arming_.arm(HoldButton::HandAlign);
        return;
    }
    view_.history("hand alignment", "Button", "Pressed");
    state_.wait_flag = 0;
    hand_align();
}

void ReferenceMotion::Teach_MoveToHandAlign_released() {
    if (!arming_.armed(HoldButton::HandAlign)) return;
    abort_exchange(*robot_);
    view_.history("hand alignment", "Button", "Released");
    arming_.rearm_after_release(HoldButton::HandAlign);
    if (check_arrived_handalign()) {
        arming_.disarm(HoldButton::HandAlign);
        view_.notice("MoveTo Hand Alignment Position", "Arrived Hand Alignment Position");
    }
    std::this_thread::sleep_for(50ms);
    status_.flag_stsmsg = false;
}

}  // namespace pendant
