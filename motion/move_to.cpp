/*
 * Drives the robot by hold-to-run to a typed target and back through earlier positions. A Move-to
 * press claims the activity, turns the field texts into a target in both coordinate systems,
 * stores the present position and sends one motion between taking and giving back the permission;
 * report_move then updates the status and the progress line. A release stops the robot before
 * anything else and tests arrival only if the stop was answered. before_pos_ and before_jnt_ are
 * parallel stacks: the same index in both describes one position, so they must grow, shrink and
 * clear together.
 */
#include "motion/move_to.h"

#include "common/app_log.h"
#include "motion/motion_link.h"
#include "motion/motion_values.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

namespace pendant {
namespace {

using namespace std::chrono_literals;

// Leaves out the multi-turn value, so a cpmove is sent without one; pose_mt_of adds it for the
// point-to-point command.
Pose pose_of(const CartesianReading& p) {
    return Pose{p.coords[0], p.coords[1], p.coords[2], p.coords[3], p.coords[4], p.coords[5], p.posture, 1};
}

std::int64_t ik_option(bool use_cc) { return use_cc ? IK_OPTION_USE_CC : IK_OPTION_NO_CC; }

// A position without a multi-turn value is sent with MULTITURN_FREE rather than 0, because 0 would
// be a value like any other.
PoseMt pose_mt_of(const CartesianReading& p, bool use_cc) {
    return PoseMt{pose_of(p), p.multiturn.value_or(MULTITURN_FREE), static_cast<int>(ik_option(use_cc))};
}

}  // namespace

MoveToMotion::MoveToMotion(std::shared_ptr<Robot> robot, JogState& state, MotionStatus& status, MotionView& view,
                           ReferenceMotion& reference, std::size_t history_capacity)
    : robot_(std::move(robot)),
      state_(state),
      status_(status),
      view_(view),
      reference_(reference),
      history_capacity_(history_capacity) {}

// Hand alignment is kept in both modes, while MOVETO_LIN under MODE_JNTMOVE becomes MOVETO_PTP.
// The cpmove branch of move_pressed therefore runs only with a Cartesian target that format_target
// has filled.
int MoveToMotion::move_kind() const {
    const int kind = state_.moveto_mode;
    if (kind != MOVETO_HND && state_.mode == MODE_JNTMOVE) return MOVETO_PTP;
    return kind;
}

// Tests all twelve number fields whatever the mode, so an unreadable joint field also refuses a
// Cartesian move. The multi-turn text is not looked at here; parse_hex throws for it later, in
// format_target.
bool MoveToMotion::format_check(const TargetFieldTexts& fields) {
    // Only finite numbers make a target: a field left empty for a record cell that is not a
    // number, or an infinity, is named in the refusal and never sent.
    static const char* const kColumns[] = {"PosX", "PosY", "PosZ", "PosRz", "PosRy", "PosRx",
                                           "Jnt1", "Jnt2", "Jnt3", "Jnt4",  "Jnt5",  "Jnt6"};
    std::string not_numbers;
    for (std::size_t i = 0; i < 12; ++i) {
        const std::string& text = i < 6 ? fields.cartesian[i] : fields.joints[i - 6];
        bool finite = false;
        // Two ways lead to a refusal: parse_real throws for text that is no number, and it accepts
        // "nan" and "inf", which isfinite then turns down. The exception is swallowed so that the
        // loop goes on and one box can name every bad field.
        try {
            finite = std::isfinite(parse_real(text));
        } catch (const FieldParseError&) {
        }
        // With "abc" in cartesian[2] and "inf" in joints[0] the list becomes "PosZ, Jnt1".
        if (!finite) not_numbers += std::string(not_numbers.empty() ? "" : ", ") + kColumns[i];
    }
    if (!not_numbers.empty()) {
        const std::string of = fields.record_name.empty() ? "the target" : fields.record_name;
        view_.notice("ERR!", "Target Position Error: " + not_numbers + " of " + of + " is not a number");
        return false;
    }
    // Postures 0 to 7 pass and "8" gets the box, but "3.0" makes parse_whole throw, which leaves
    // this method without a box and ends in the catch of the press handler.
    const std::int64_t posture = parse_whole(fields.posture);
    const bool usable = posture >= 0 && posture <= 7;
    if (!usable) view_.notice("ERR!", "Target Position Error");
    return usable;
}

// Fills only the target of the current mode: target_pos_ for MODE_CPMOVE, otherwise target_jnt_.
// The other one comes from the conversion in cal_target.
bool MoveToMotion::format_target(const TargetFieldTexts& fields) {
    if (!format_check(fields)) return false;
    if (state_.mode == MODE_CPMOVE) {
        for (std::size_t i = 0; i < 6; ++i) target_pos_.coords[i] = parse_real(fields.cartesian[i]);
        target_pos_.posture = static_cast<int>(parse_whole(fields.posture));
        target_pos_.coord = 1;
        target_pos_.multiturn = parse_hex(fields.multiturn);
    } else {
        for (std::size_t i = 0; i < 6; ++i) target_jnt_[i] = parse_real(fields.joints[i]);
    }
    return true;
}

// Runs before any motion, so a target the controller cannot convert ends the press with nothing
// sent. Hand alignment passes straight through, since it uses none of the fields.
bool MoveToMotion::cal_target(const TargetFieldTexts& fields) {
    if (state_.moveto_mode == MOVETO_HND) return true;
    if (!format_target(fields)) return false;
    if (state_.mode == MODE_CPMOVE) {
        const auto& p = target_pos_;
        // Sent through call(): the conversion option 0xFF000000 does not fit PoseMt's int.
        const CommandResult result = robot_->call(
            _R2J_MT, {p.coords[0], p.coords[1], p.coords[2], p.coords[3], p.coords[4], p.coords[5],
                      std::int64_t{p.posture}, std::int64_t{1}, p.multiturn.value_or(0), IK_OPTION_CONVERT});
        // The six converted values are read from places 1 to 6, so an accepted answer must hold at
        // least seven entries. A shorter one is handled like a refusal: box, fields rolled back,
        // no move.
        if (!result.ok() || result.size() < 7) {
            view_.notice("ERR!", with_what_to_do("Target Position Error1", result));
            view_.rollback_target_fields();
            return false;
        }
        for (std::size_t i = 0; i < 6; ++i) target_jnt_[i] = result.real(i + 1);
        view_.show_target_joints(target_jnt_);
    } else {
        const CommandResult result = robot_->j2r(target_jnt_, 1);
        if (!result.ok() || result.size() < 7) {
            view_.notice("ERR!", with_what_to_do("Target Position Error", result));
            view_.rollback_target_fields();
            return false;
        }
        // Only the coordinates are replaced; posture and multi-turn value of target_pos_ stay as
        // they were. That is enough here, because a joint-mode move sends target_jnt_.
        for (std::size_t i = 0; i < 6; ++i) target_pos_.coords[i] = result.real(i + 1);
        view_.show_target_cartesian(target_pos_.coords);
    }
    return true;
}

// Refuses a full history before it asks the robot anything. Both readings must be present, because
// pushing just one would shift the two stacks against each other and Back would then pair a pose
// with the joints of another position.
void MoveToMotion::record() {
    if (before_pos_.size() >= history_capacity_) {
        throw MoveBackHistoryFull("the move-back history is full (" + std::to_string(history_capacity_) +
                                  " positions): press Back to use it, nothing was moved");
    }
    const PositionReading reading = read_position(*robot_);
    if (!reading.curpos || !reading.curjnt) {
        throw std::runtime_error("the robot position could not be read for the move-back history");
    }
    before_pos_.push_back(*reading.curpos);
    before_jnt_.push_back(*reading.curjnt);
}

void MoveToMotion::forget_history() {
    LOG_INFO("move-back history of {} positions forgotten", before_pos_.size());
    before_pos_.clear();
    before_jnt_.clear();
}

// Shared by Move To and Back. After an accepted command the progress line starts with the status
// text as its head. After a refused one the robot is stopped before the box appears. A press
// overtaken by its release changes nothing here, so the flags and the label are left to the
// release.
bool MoveToMotion::report_move(const CommandResult& result, bool joint, bool linear, const HeldMoveTarget& target) {
    // A release's stop overtook the press: the move was never sent, the release tells the rest.
    if (!result.ok() && ChannelTurn::overtaken()) return false;
    status_.flag_stsmsg = true;
    if (!result.ok()) {
        robot_->abortm();
        view_.notice("ERR!", refusal_message(result));
        return false;
    }
    const std::string text = accepted_motion_text(status_, "Close to Singular Point", "MOVE");
    view_.show_status(text);
    status_.move_progress.follow(text, target);
    // Only the plain "MOVE" text sets the moving flags; with the singular-point text they keep
    // their values.
    if (text == "MOVE") {
        status_.ret_moving = true;
        if (joint) status_.ret_jnt_moving = true;
    }
    // A linear Move To with ret_singular false ends the press with false although the command was
    // accepted, so move_pressed does not go on to set ret_moveto_. No stop is sent on this path,
    // and the box appears only if the answer carries an error key. Back passes false for `linear`
    // and never comes here.
    if (linear && !status_.ret_singular) {
        if (result.error_key()) view_.notice("ERR!", refusal_message(result));
        return false;
    }
    std::this_thread::sleep_for(10ms);
    return true;
}

// The order matters: target first, then the history entry, then the barrier, and only then the
// permission and the motion.
void MoveToMotion::move_pressed(const TargetFieldTexts& fields) {
    if (!cal_target(fields)) {
        ret_moveto_ = false;
        return;
    }
    const int kind = move_kind();
    // Alignment returns before record(), so it adds no entry to the move-back history.
    if (kind == MOVETO_HND) {
        // A refused alignment is not tested for arrival at the release.
        state_.loop_stops.barrier();
        ret_moveto_ = reference_.hand_align();
        LOG_INFO("Finish Teach_movetobutton_pressed");
        return;
    }
    format_target(fields);
    // Stands before acq_permission because it can throw: a full history or an unreadable position
    // then leaves no permission held and no motion sent.
    record();
    const bool joint = state_.mode == MODE_JNTMOVE;
    const SpeedSettings speeds = state_.speeds.get();
    // A loop's stop that began before the press took the robot has gone out before this motion.
    state_.loop_stops.barrier();
    robot_->acq_permission();
    CommandResult result = CommandResult::not_sent();
    if (kind == MOVETO_LIN) {
        result = robot_->cpmove(pose_of(target_pos_), speeds.move_cp_spd, 0.4, 0.4);
    } else if (!joint) {
        result = robot_->ptpmove_mt(pose_mt_of(target_pos_, fields.use_cc), speeds.jnt_spd, 0.4, 0.4);
    } else {
        result = robot_->jntmove(target_jnt_, speeds.jnt_spd, 0.4, 0.4);
    }
    robot_->rel_permission();
    // What the progress line measures against: joints alone in joint mode, otherwise the pose with
    // its posture, so that a robot in place with another posture is not reported as arrived.
    const HeldMoveTarget target = joint ? HeldMoveTarget{true, target_jnt_, std::nullopt}
                                        : HeldMoveTarget{false, target_pos_.coords, target_pos_.posture};
    if (!report_move(result, joint && kind == MOVETO_PTP, kind == MOVETO_LIN, target)) return;
    ret_moveto_ = true;
    LOG_INFO("Finish Teach_movetobutton_pressed");
}

void MoveToMotion::Teach_movetobutton_pressed(const TargetFieldTexts& fields) {
    LOG_INFO("Start Teach_movetobutton_pressed");
    // The claim must come before the barrier in move_pressed. Once the activity has changed, a
    // path pass can start no new stop of its own, and the barrier then waits for one already under
    // way.
    state_.activity.claim(Activity::None);
    status_.move_progress.stop();
    try {
        view_.history("moveto target", "Button", "Pressed");
        move_pressed(fields);
    } catch (const std::exception& e) {
        LOG_WARNING("Exception from Teach_movetobutton_pressed\nfile name:{}\nerror line :{}\n{}", __FILE__, __LINE__,
                    e.what());
        // Unreadable fields, a full history and a failed position read all end here: they are
        // logged, a stop is sent, and the exception does not reach the caller.
        robot_->abortm();
    }
}

void MoveToMotion::Teach_movetobutton_released(const TargetFieldTexts& fields) {
    // Stop first; the history line and the arrival test follow.
    after_moveto_release(fields, stop_exchange(*robot_));
}

// The progress line ends first, so a late position reading cannot overwrite the stop outcome.
// ret_moveto_ is empty until a press sets it, and an empty optional does not equal true, so a
// release without an earlier Move To runs no arrival test.
void MoveToMotion::after_moveto_release(const TargetFieldTexts& fields, bool stop_answered) {
    status_.move_progress.stop();
    tell_stop_outcome(status_, stop_answered);
    try {
        view_.history("moveto target", "Button", "Released");
        // After an unanswered stop the position reads would each wait a reply time-out.
        if (stop_answered && ret_moveto_ == true) {
            if (state_.moveto_mode == MOVETO_HND) {
                reference_.check_align_complete();
            } else {
                check_arrived_target(fields);
            }
        }
    } catch (const std::exception& e) {
        LOG_WARNING("Exception from Teach_movetobutton_released: {}", e.what());
    }
    // flag_stsmsg falls last, so it stays set through the arrival test and 50 ms beyond.
    std::this_thread::sleep_for(50ms);
    status_.flag_stsmsg = false;
}

// Moves towards the top of the history without removing it. The entry goes only when
// check_arrived_back confirms the arrival, so a Back released halfway can be pressed again for the
// same position. Unlike the Move-to press it catches nothing, so exceptions reach the caller.
void MoveToMotion::Teach_movebacktobutton_pressed(bool use_cc) {
    state_.activity.claim(Activity::None);
    status_.move_progress.stop();
    view_.history("back", "Button", "Pressed");
    if (before_pos_.empty()) return;
    const CartesianReading& top_pos = before_pos_.back();
    const JointReading& top_jnt = before_jnt_.back();
    const int kind = state_.moveto_mode;
    // Uses moveto_mode directly instead of move_kind(): with the hand or linear kind, Back drives
    // a cpmove to the recorded pose even in joint mode.
    const bool joint = kind == MOVETO_PTP && state_.mode == MODE_JNTMOVE;
    // A position recorded without its multi-turn value: its joints are what fix each turn, so
    // "Use multi-turn" goes point to point to them.
    const bool turns_by_joints = kind == MOVETO_PTP && use_cc && !top_pos.multiturn;
    const SpeedSettings speeds = state_.speeds.get();
    // A loop's stop that began before the press took the robot has gone out before this motion.
    state_.loop_stops.barrier();
    robot_->acq_permission();
    CommandResult result = CommandResult::not_sent();
    if (kind == MOVETO_HND || kind == MOVETO_LIN) {
        result = robot_->cpmove(pose_of(top_pos), speeds.move_cp_spd, 0.4, 0.4);
    } else if (!joint && !turns_by_joints) {
        result = robot_->ptpmove_mt(pose_mt_of(top_pos, use_cc), speeds.jnt_spd, 0.4, 0.4);
    } else {
        result = robot_->jntmove(top_jnt, speeds.jnt_spd, 0.4, 0.4);
    }
    robot_->rel_permission();
    // The progress target follows the command sent: a point-to-point Back with use_cc and no
    // recorded multi-turn value went out as a jntmove, so its distance is counted in joint angles.
    report_move(result, joint || turns_by_joints, false,
                joint || turns_by_joints ? HeldMoveTarget{true, top_jnt, std::nullopt}
                                         : HeldMoveTarget{false, top_pos.coords, top_pos.posture});
}

void MoveToMotion::Teach_movebacktobutton_released(bool use_cc) {
    after_moveback_release(use_cc, stop_exchange(*robot_));
}

void MoveToMotion::after_moveback_release(bool use_cc, bool stop_answered) {
    status_.move_progress.stop();
    tell_stop_outcome(status_, stop_answered);
    view_.history("back", "Button", "Released");
    if (stop_answered && ret_moveto_ == true) check_arrived_back(use_cc);
    std::this_thread::sleep_for(50ms);
    status_.flag_stsmsg = false;
}

// Compares with the field texts handed to the release, not with the stored target. Matching is to
// one decimal: a reading of 99.96 reaches a target of 100.04, as both round to 100.0, and an angle
// of 180 reaches -180.
bool MoveToMotion::check_arrived_target(const TargetFieldTexts& fields) {
    const PositionReading reading = read_position(*robot_);
    if (state_.mode == MODE_CPMOVE) {
        if (!reading.curpos) return false;
        std::array<double, 6> target{};
        for (std::size_t i = 0; i < 6; ++i) target[i] = parse_real(fields.cartesian[i]);
        if (!cartesian_matches(reading.curpos->coords, target)) return false;
        bool posture_ok = reading.curpos->posture == parse_whole(fields.posture);
        // The multi-turn value counts only with use_cc. A reading that lacks it is an empty
        // optional, which equals no number, so the test then fails.
        if (fields.use_cc) posture_ok = posture_ok && reading.curpos->multiturn == parse_hex(fields.multiturn);
        if (!posture_ok) {
            LOG_INFO("Posture or Multiturn Value is wrong.");
            return false;
        }
    } else {
        if (!reading.curjnt) return false;
        std::array<double, 6> target{};
        for (std::size_t i = 0; i < 6; ++i) target[i] = parse_real(fields.joints[i]);
        if (!joints_match(*reading.curjnt, target)) return false;
    }
    view_.notice("MoveTo", "Target Arrived");
    return true;
}

// Returns false and keeps the entry unless the robot stands at the top position. In Cartesian mode
// the posture must match too, in joint mode the joints decide alone.
bool MoveToMotion::check_arrived_back(bool use_cc) {
    if (before_pos_.empty()) return false;
    const PositionReading reading = read_position(*robot_);
    bool arrived = false;
    if (state_.mode == MODE_CPMOVE) {
        const CartesianReading& top = before_pos_.back();
        arrived = reading.curpos && cartesian_matches(reading.curpos->coords, top.coords) &&
                  reading.curpos->posture == top.posture;
        if (arrived && use_cc) {
            // Without a recorded multi-turn value the recorded joints tell whether every turn matches.
            arrived = top.multiturn ? reading.curpos->multiturn == top.multiturn
                                    : reading.curjnt && joints_match(*reading.curjnt, before_jnt_.back());
        }
    } else {
        arrived = reading.curjnt && joints_match(*reading.curjnt, before_jnt_.back());
    }
    if (!arrived) return false;
    view_.notice("MoveTo", "Target Arrived\n(BackTo Last Position)");
    // Both stacks drop their top together, so the next Back press heads for the position before
    // this one.
    before_pos_.pop_back();
    before_jnt_.pop_back();
    return true;
}

}  // namespace pendant
