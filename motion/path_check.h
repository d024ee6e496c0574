// The path check: runs the robot through the rows of the target record list, all rows in one
// hold (Cycle) or one row per hold (Step). The GUI thread arms, holds and releases; the
// path-check loop sends one row at a time, each only once the controller's queue is empty.
// Thread rules: the press/release handlers and check_arrived_path run in the GUI thread;
// loop_pass runs in the path-check loop thread; they share JogState and the row copy.
#pragma once

#include "link/rblib3.h"
#include "motion/motion_status.h"
#include "motion/hold_arming.h"
#include "motion/jog_constants.h"
#include "motion/jog_state.h"
#include "motion/motion_view.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace pendant {

// One row of the target record list: the eleven cell texts.
using RecordRow = std::array<std::string, RECORD_COLUMNS>;

// The progress line of a path check under the status text of its row: "Cycle: row 2 of 5, P3"
// (`index` counts from 0).
[[nodiscard]] std::string path_progress_text(bool step, int index, int row_total, const std::string& name);

class PathCheckMotion {
public:
    PathCheckMotion(std::shared_ptr<Robot> robot, JogState& state, MotionStatus& status, MotionView& view,
                    HoldArming& arming);

    // The record table's rows, replaced whole by the GUI thread on every change of the table.
    void set_rows(std::vector<RecordRow> rows);
    [[nodiscard]] int row_count() const;

    // A press of Cycle or Step, in two steps so that the release guard can watch the hold
    // from the moment it starts: begin_press claims an armed button first, or asks to arm an
    // idle one; true when a hold starts, and then run starts the path (`current_row`: the
    // row of the table's current cell, if it has one; Step only).
    bool begin_press(HoldButton button);
    void run(HoldButton button, std::optional<int> current_row);
    // A release: the stop first, whatever the arming state; the rest only for a held button.
    void release(HoldButton button);
    // The same in its three steps: end_path (any thread, at once) keeps the loop from sending
    // another row; stop_exchange (the stop lane) waits for a row on its way, then stops the
    // robot; after_release (after the stop) ends the hold and tests arrival when answered.
    void end_path(HoldButton button);
    bool stop_exchange(Robot& robot);
    void after_release(HoldButton button, bool stop_answered);

    void Teach_run_target_Cycle_pressed();
    void Teach_run_target_Cycle_released();
    // `current_row`: the row of the table's current cell, if it has one.
    void Teach_run_target_Step_pressed(std::optional<int> current_row);
    void Teach_run_target_Step_released();
    // Arrival test at release: kind 1 Cycle, 2 Step.
    bool check_arrived_path(int kind);

    // One pass of the path-check loop for the present activity; stores ret_path_check, where
    // a refusal stays until the next hold press.
    void loop_pass(std::stop_token stop);
    PassResult Teach_path_check_motion_cycle(std::stop_token stop) { return pass(false, stop); }
    PassResult Teach_path_check_motion_step(std::stop_token stop) { return pass(true, stop); }

private:
    struct TargetCaches {
        std::vector<std::optional<CartesianReading>> pos;  // target_pos_list
        std::vector<std::optional<Joints>> jnt;            // target_jnt_list
    };

    PassResult pass(bool step, std::stop_token stop);
    // Sends row `index` of `row_total`; `step` for a Step, else a Cycle.
    PassResult run_row(int index, int row_total, bool step, const RecordRow& row);
    // Ends the check after a fault of its own (no depth, a row that cannot be read).
    PassResult stop_check(const std::string& why);
    void abort_if_moving();
    // True while Cycle or Step is the activity: only then do the loop's own stops go out.
    [[nodiscard]] bool path_owns_robot() const;
    // The loop's stop of a motion it no longer sends rows for, while the path still owns the robot.
    void abort_while_path_owns();

    std::shared_ptr<Robot> robot_;
    JogState& state_;
    MotionStatus& status_;
    MotionView& view_;
    HoldArming& arming_;
    std::atomic<std::shared_ptr<const std::vector<RecordRow>>> rows_;
    std::atomic<std::shared_ptr<const TargetCaches>> caches_;
};

}  // namespace pendant
