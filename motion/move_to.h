// Move to target and Back: hold-to-run moves to the target typed in the teaching page's
// target fields and back along the move-back history, with the arrival tests at release.
// Thread rules: one thread at a time (the controller service's command lane in the program).
#pragma once

#include "link/rblib3.h"
#include "motion/motion_status.h"
#include "motion/jog_state.h"
#include "motion/motion_view.h"
#include "motion/reference_motion.h"

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pendant {

// The texts of the target fields and the state of Tch_UseCC.
struct TargetFieldTexts {
    std::array<std::string, 6> cartesian;  // Tch_Target_X ... Tch_Target_Rx
    std::string posture;                   // Tch_Target_Posture_1
    std::string multiturn;                 // Tch_Target_Mt_1
    std::array<std::string, 6> joints;     // Tch_Target_J1 ... Tch_Target_J6
    bool use_cc = false;                   // Tch_UseCC
    std::string record_name;               // tchFilePosName while a record is chosen, else empty
};

// A Move-to whose position cannot be recorded because the move-back history is full.
class MoveBackHistoryFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MoveToMotion {
public:
    // `history_capacity`: room of the move-back history (tests use a small one).
    MoveToMotion(std::shared_ptr<Robot> robot, JogState& state, MotionStatus& status, MotionView& view,
                 ReferenceMotion& reference, std::size_t history_capacity = MOVE_BACK_HISTORY_SIZE);

    void Teach_movetobutton_pressed(const TargetFieldTexts& fields);
    void Teach_movetobutton_released(const TargetFieldTexts& fields);
    void Teach_movebacktobutton_pressed(bool use_cc);
    void Teach_movebacktobutton_released(bool use_cc);
    // What follows a release's stop (sent first, on its own): the history line and, only when
    // the controller answered the stop, the arrival test.
    void after_moveto_release(const TargetFieldTexts& fields, bool stop_answered);
    void after_moveback_release(bool use_cc, bool stop_answered);

    // The target fields are usable; a "Target Position Error" box otherwise. FieldParseError
    // for a field that is not a number at all.
    bool format_check(const TargetFieldTexts& fields);
    // Reads the fields into target_pos or target_jnt.
    bool format_target(const TargetFieldTexts& fields);
    // Forms the target and shows it in the other coordinate system's fields.
    bool cal_target(const TargetFieldTexts& fields);
    // Pushes the present position onto the move-back history.
    void record();
    bool check_arrived_target(const TargetFieldTexts& fields);
    bool check_arrived_back(bool use_cc);

    // Empties the move-back history: nothing recorded before may be driven back to.
    void forget_history();
    [[nodiscard]] std::size_t history_depth() const { return before_pos_.size(); }
    [[nodiscard]] std::optional<bool> ret_moveto() const { return ret_moveto_; }
    [[nodiscard]] const CartesianReading& target_pos() const { return target_pos_; }
    [[nodiscard]] const Joints& target_jnt() const { return target_jnt_; }

private:
    // The kind of the move: joint mode always moves point to point.
    [[nodiscard]] int move_kind() const;
    void move_pressed(const TargetFieldTexts& fields);
    // Status label, moving flags and refusal box of an accepted or refused move command; an
    // accepted one's progress towards `target` follows on the status line while it is held.
    // Returns false when the press must end here.
    bool report_move(const CommandResult& result, bool joint, bool linear, const HeldMoveTarget& target);

    std::shared_ptr<Robot> robot_;
    JogState& state_;
    MotionStatus& status_;
    MotionView& view_;
    ReferenceMotion& reference_;
    CartesianReading target_pos_;
    Joints target_jnt_{};
    std::optional<bool> ret_moveto_;
    std::vector<CartesianReading> before_pos_;
    std::vector<JointReading> before_jnt_;
    std::size_t history_capacity_;
};

}  // namespace pendant
