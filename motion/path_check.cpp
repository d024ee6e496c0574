/*
 * Runs the rows of the record table while a Cycle or Step button is held. The button handlers and
 * the loop that calls loop_pass meet in state_.path: a first press asks and arms, the next one
 * sets the start row and flags and claims the activity, and each pass then sends at most one row
 * once the motion queue is empty. A release lowers the flags before it stops the robot, so no row
 * can follow the stop. The table and the cached targets are immutable snapshots replaced as a
 * whole, so a pass and a button handler can read them at the same time.
 */
#include "motion/path_check.h"

#include "common/stoppable_sleep.h"
#include "common/app_log.h"
#include "motion/motion_link.h"
#include "motion/motion_values.h"

#include <chrono>
#include <cmath>
#include <exception>

namespace pendant {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCycleTitle = "Path Check (Cycle)";
constexpr const char* kStepTitle = "Path Check (Step)";

// The same six columns hold X to Rx of a Position row and J1 to J6 of a Joint row. A cell that is
// no number throws FieldParseError, which run_row turns into a stop with the row's name.
std::array<double, 6> coords_of(const RecordRow& row) {
    std::array<double, 6> values{};
    for (std::size_t i = 0; i < 6; ++i) values[i] = parse_real(row[static_cast<std::size_t>(RECORD_X_J1_IDX) + i]);
    return values;
}

}  // namespace

// Both snapshots start as empty objects rather than null pointers, so load() can be dereferenced
// without a test.
PathCheckMotion::PathCheckMotion(std::shared_ptr<Robot> robot, JogState& state, MotionStatus& status, MotionView& view,
                                 HoldArming& arming)
    : robot_(std::move(robot)),
      state_(state),
      status_(status),
      view_(view),
      arming_(arming),
      rows_(std::make_shared<const std::vector<RecordRow>>()),
      caches_(std::make_shared<const TargetCaches>()) {}

// Swaps in a new table; a pass that loaded the old one keeps it alive and finishes its row from
// it.
void PathCheckMotion::set_rows(std::vector<RecordRow> rows) {
    rows_.store(std::make_shared<const std::vector<RecordRow>>(std::move(rows)));
}

int PathCheckMotion::row_count() const { return static_cast<int>(rows_.load()->size()); }

// Returns true only for a press on an armed button, the one that may start motion. A press on an
// idle button asks the question and arms it after a Yes, but still returns false, so the operator
// has to press again to move the robot.
bool PathCheckMotion::begin_press(HoldButton button) {
    // The claim comes first: from here the arming timer cannot disarm the button under the press.
    if (arming_.claim(button)) return true;
    if (arming_.armed(button)) return false;  // already held: a second touch changes nothing
    const bool cycle = button == HoldButton::Cycle;
    // Starting from -1, the pass that sends the first row raises the count to 0. The arrival test
    // needs a count above 0, so it waits for a later pass that again found the queue empty.
    state_.path.start_cnt = -1;
    state_.activity.claim(Activity::None);
    if (!view_.ask(cycle ? kCycleTitle : kStepTitle,
                   cycle ? "Are you sure to check Path 1 Cycle?" : "Are you sure to check Path 1 Step?")) {
        return false;
    }
    arming_.arm(button);
    view_.show_record_page();
    if (cycle) {
        view_.select_record_row(0);
        state_.path.last_path_index = 0;
    }
    return false;
}

// Prepares the state for the loop and sends nothing itself. The activity is claimed after row and
// flag are written, because loop_pass does nothing until it sees Cycle or Step.
void PathCheckMotion::run(HoldButton button, std::optional<int> current_row) {
    const bool cycle = button == HoldButton::Cycle;
    PathCheckState& path = state_.path;
    view_.history(cycle ? "cycle path check" : "step path check", "Button", "Pressed");
    state_.arming.wait_flag = 0;
    if (row_count() == 0) {
        view_.notice(cycle ? kCycleTitle : kStepTitle, "No Target");
        arming_.disarm(button);
        return;
    }
    // Clears an earlier refusal, which loop_pass would otherwise keep for good.
    path.ret_path_check = PassResult::None;
    if (cycle) {
        // Resumes at the row last sent, not the one after it: released during index 2, the next
        // hold sends index 2 again and so completes the interrupted motion.
        path.path_index = path.last_path_index.load();
        path.step_flag = false;
        path.path_flag = true;
        state_.activity.claim(Activity::Cycle);
    } else {
        // Step begins at the row given by the caller and falls back to the last sent row when
        // there is none.
        path.path_index = current_row.value_or(path.last_path_index.load());
        path.path_flag = true;
        state_.activity.claim(Activity::Step);
        // Last: a pass waiting at the gate sees everything written above.
        path.step_flag = true;
    }
    state_.note_change();
}

void PathCheckMotion::release(HoldButton button) {
    // Stop first, whatever the arming state: the loop's next pass would stop the robot too,
    // but only up to 50 ms later, and not at all once the activity has ended.
    end_path(button);
    after_release(button, stop_exchange(*robot_));
}

// path_flag is the condition run_row tests inside the gate, so lowering it before the barrier
// means a row either has already gone out or is not sent. step_flag is left alone for Cycle, whose
// passes do not use it.
void PathCheckMotion::end_path(HoldButton button) {
    state_.path.path_flag = false;
    if (button != HoldButton::Cycle) state_.path.step_flag = false;
    state_.note_change();
}

bool PathCheckMotion::stop_exchange(Robot& robot) {
    // A row the loop is sending has gone out before the gate lets the abort follow it.
    state_.gate.barrier();
    // The qualified name is needed: without it the call would find this member function again and
    // recurse.
    return pendant::stop_exchange(robot);
}

void PathCheckMotion::after_release(HoldButton button, bool stop_answered) {
    const bool cycle = button == HoldButton::Cycle;
    PathCheckState& path = state_.path;
    tell_stop_outcome(status_, stop_answered);
    state_.note_change();
    // Without a hold to end, nothing below applies: no history line, no arrival test, no
    // disarming.
    if (!arming_.end_hold(button)) return;
    view_.history(cycle ? "cycle path check" : "step path check", "Button", "Released");
    if (row_count() > 0) {
        status_.flag_stsmsg = false;
        // Arrival is tested only if the stop was answered, no row was refused and the queue had
        // run empty again after the first row.
        if (stop_answered && path.ret_path_check != PassResult::Refused && path.start_cnt > 0)
            check_arrived_path(cycle ? 1 : 2);
    }
    // A check that ended in an error takes the arming back, so the next press has to pass the
    // question again.
    if (path.errcheck) {
        arming_.disarm(button);
        path.errcheck = false;
    }
}

void PathCheckMotion::Teach_run_target_Cycle_pressed() {
    if (begin_press(HoldButton::Cycle)) run(HoldButton::Cycle, std::nullopt);
}

void PathCheckMotion::Teach_run_target_Cycle_released() { release(HoldButton::Cycle); }

void PathCheckMotion::Teach_run_target_Step_pressed(std::optional<int> current_row) {
    if (begin_press(HoldButton::Step)) run(HoldButton::Step, current_row);
}

void PathCheckMotion::Teach_run_target_Step_released() { release(HoldButton::Step); }

// Kind 1 is Cycle and tests the last row of the table; kind 2 is Step and tests the row just sent.
bool PathCheckMotion::check_arrived_path(int kind) {
    const PositionReading reading = read_position(*robot_);
    const std::shared_ptr<const std::vector<RecordRow>> rows = rows_.load();
    const int count = static_cast<int>(rows->size());
    if (count == 0) return false;
    const int path_index = state_.path.path_index;
    int tested = count - 1;
    // path_index already points past the row sent: with 5 rows and path_index 3, row index 2 is
    // tested. At 0, where pass puts it after the last row, the test stays on index 4.
    if (kind == 2 && path_index > 0) tested = std::min(path_index - 1, count - 1);
    const std::shared_ptr<const TargetCaches> caches = caches_.load();
    const auto at = static_cast<std::size_t>(tested);
    bool arrived = false;
    if ((*rows)[at][RECORD_TYPE_IDX] == "Position") {
        // The target comes from the cache run_row filled when it sent the row; a row without a
        // cached target counts as not arrived. Only the six coordinates are compared, not posture
        // or multi-turn value.
        arrived = at < caches->pos.size() && caches->pos[at] && reading.curpos &&
                  cartesian_matches(reading.curpos->coords, caches->pos[at]->coords);
    } else {
        arrived = at < caches->jnt.size() && caches->jnt[at] && reading.curjnt &&
                  joints_match(*reading.curjnt, *caches->jnt[at]);
    }
    if (!arrived) return false;
    if (kind == 1) {
        arming_.disarm(HoldButton::Cycle);
        view_.notice(kCycleTitle, "Target Arrived");
    } else {
        // Between rows Step stays armed, so the next press runs the next row without a new
        // question; only after the whole table is it disarmed.
        if (path_index == 0) arming_.disarm(HoldButton::Step);
        view_.notice(kStepTitle, "Target Arrived");
    }
    return true;
}

void PathCheckMotion::loop_pass(std::stop_token stop) {
    const Activity activity = state_.activity.get();
    if (activity != Activity::Cycle && activity != Activity::Step) return;
    const PassResult result = pass(activity == Activity::Step, stop);
    std::atomic<PassResult>& stored = state_.path.ret_path_check;
    PassResult before = stored.load();
    // A refusal stays until the next hold press resets it.
    while (before != PassResult::Refused && !stored.compare_exchange_weak(before, result)) {
    }
}

bool PathCheckMotion::path_owns_robot() const {
    const Activity activity = state_.activity.get();
    return activity == Activity::Cycle || activity == Activity::Step;
}

void PathCheckMotion::abort_while_path_owns() {
    // Another press takes the activity first and then passes this gate before its motion, so
    // this stop (and the permission given back after it) either goes out before that motion
    // or not at all.
    state_.loop_stops.send_if([this] { return path_owns_robot(); }, [this] { abort_exchange(*robot_); });
}

void PathCheckMotion::abort_if_moving() {
    const std::optional<int> depth = queue_depth(*robot_);
    // An unreadable depth is treated as a moving robot, so the stop goes out in that case too.
    if (!depth || *depth > 0) abort_while_path_owns();
}

// Common end for errors found on this side, such as a bad row or an unreadable queue. path_flag
// falls before the abort so that no further row is sent, and errcheck makes the release disarm the
// button.
PassResult PathCheckMotion::stop_check(const std::string& why) {
    state_.path.path_flag = false;
    abort_exchange(*robot_);
    view_.show_status("Path check stopped:\n" + why);
    LOG_WARNING("path check stopped: {}", why);
    state_.path.errcheck = true;
    state_.note_change();
    return PassResult::Refused;
}

// One step of the loop. While the queue still holds a motion it only waits, or stops the robot if
// the hold has ended; with an empty queue it sends the next row or, past the last one, finishes
// the check. Rows are thus never queued behind one another.
PassResult PathCheckMotion::pass(bool step, std::stop_token stop) {
    const std::optional<int> depth = queue_depth(*robot_, status_);
    if (!depth) {
        // Whether the robot moves is unknown: stop it rather than send the next row blindly.
        if (state_.path.path_flag) return stop_check("the motion queue depth could not be read");
        abort_while_path_owns();
        return PassResult::None;
    }
    if (*depth >= 1) {
        if (!state_.path.path_flag) {
            abort_if_moving();
            state_.path.path_index = 0;
            sleep_for(stop, 50ms);
        }
        return PassResult::None;
    }
    ++state_.path.start_cnt;
    std::shared_ptr<const std::vector<RecordRow>> rows = rows_.load();
    if (state_.path.path_flag && state_.path.path_index < static_cast<int>(rows->size())) {
        view_.select_record_row(state_.path.path_index);
        // A Step press pays for one row. With step_flag down the pass waits here, sends a single
        // abort on the first round while Step owns the robot, and looks again every 100 ms until
        // the flag rises or the loop is told to stop.
        if (step) {
            bool aborted = false;
            while (!state_.path.step_flag) {
                if (!aborted) {
                    state_.loop_stops.send_if([this] { return state_.activity.is(Activity::Step); },
                                              [this] { robot_->abortm(); });
                    aborted = true;
                }
                if (!sleep_for(stop, 100ms)) return PassResult::None;
            }
            // Uses up the press. Activity, table and path_index may all have changed during the
            // wait, so they are read again and the index is checked against the new table.
            state_.path.step_flag = false;
            if (!state_.activity.is(Activity::Step)) return PassResult::None;
            rows = rows_.load();
        }
        const int index = state_.path.path_index;
        if (index < 0 || index >= static_cast<int>(rows->size())) return PassResult::None;
        return run_row(index, static_cast<int>(rows->size()), step, (*rows)[static_cast<std::size_t>(index)]);
    }
    if (!state_.path.path_flag) {
        abort_if_moving();
        state_.path.path_index = 0;
        sleep_for(stop, 50ms);
        return PassResult::None;
    }
    // All rows are sent, and the depth is read once more before the check is declared finished. An
    // unreadable depth does not equal 0, so the next pass tries again.
    if (queue_depth(*robot_) == 0) {
        state_.path.path_flag = false;
        // The button stays armed; the hold goes on, so wait_flag is left to the release.
        arming_.show_armed(step ? HoldButton::Step : HoldButton::Cycle);
        state_.path.path_index = 0;
        // Makes the next hold start from the top instead of repeating the last row.
        state_.path.last_path_index = 0;
        view_.select_record_row(0);
        state_.activity.release_if(step ? Activity::Step : Activity::Cycle);
        return PassResult::Finished;
    }
    return PassResult::None;
}

// Counts rows from 1 for the operator: step, index 2, 8 rows and the name "P1" give "Step: row 3
// of 8, P1".
std::string path_progress_text(bool step, int index, int row_total, const std::string& name) {
    std::string text = std::string(step ? "Step" : "Cycle") + ": row " + std::to_string(index + 1) + " of " +
                       std::to_string(row_total);
    if (!name.empty()) text += ", " + name;
    return text;
}

// Reads and tests the whole row before taking the permission, so a faulty row stops the check
// without its motion being sent.
PassResult PathCheckMotion::run_row(int index, int row_total, bool step, const RecordRow& row) {
    const std::string& type = row[RECORD_TYPE_IDX];
    const std::string& path = row[RECORD_PATH_IDX];
    const std::string row_name = "row " + std::to_string(index + 1) + " (" + row[RECORD_NAME_IDX] + ")";
    CartesianReading target_pos;
    Joints target_jnt{};
    try {
        if (type == "Position") {
            if (path != "Linear" && path != "PTP") return stop_check(row_name + " has no path kind (Linear or PTP)");
            target_pos.coords = coords_of(row);
            target_pos.posture = static_cast<int>(parse_whole(row[RECORD_POSTURE_IDX]));
            target_pos.multiturn = parse_hex(row[RECORD_CC_IDX]);
        } else if (type == "Joint") {
            target_jnt = coords_of(row);
        } else {
            return stop_check(row_name + " is neither Position nor Joint");
        }
    } catch (const FieldParseError& e) {
        return stop_check(row_name + ": " + e.what());
    }
    static const char* const kCoordinates[2][6] = {{"X", "Y", "Z", "Rz", "Ry", "Rx"},
                                                   {"J1", "J2", "J3", "J4", "J5", "J6"}};
    const bool cartesian = type == "Position";
    for (std::size_t i = 0; i < 6; ++i) {
        // "nan" and "inf" read as numbers without an exception, so they have to be caught
        // separately here.
        if (!std::isfinite(cartesian ? target_pos.coords[i] : target_jnt[i])) {
            return stop_check(row_name + ": " + kCoordinates[cartesian ? 0 : 1][i] + " is not a number");
        }
    }

    // The caches grow with the table, so every row has its place.
    auto caches = std::make_shared<TargetCaches>(*caches_.load());
    const auto at = static_cast<std::size_t>(index);
    // Works on a private copy: index 4 with two entries grows the list to five and leaves 2 and 3
    // without a target. Readers of the old snapshot see none of this.
    if (caches->pos.size() <= at) caches->pos.resize(at + 1);
    if (caches->jnt.size() <= at) caches->jnt.resize(at + 1);
    if (type == "Position") {
        caches->pos[at] = target_pos;
    } else {
        caches->jnt[at] = target_jnt;
    }
    // Published before the row is sent, so a release right after the motion finds the target to
    // test against.
    caches_.store(std::move(caches));

    const SpeedSettings speeds = state_.speeds.get();
    robot_->acq_permission();
    CommandResult result = CommandResult::not_sent();
    // Released while this pass was getting ready: nothing is sent.
    const bool sent = state_.gate.send_if(
        [this] { return state_.path.path_flag.load(); },
        [&] {
            if (type == "Joint") {
                result = robot_->jntmove(target_jnt, speeds.jnt_spd, 0.4, 0.4);
            } else if (path == "Linear") {
                const auto& c = target_pos.coords;
                result = robot_->cpmove(Pose{c[0], c[1], c[2], c[3], c[4], c[5], target_pos.posture, 1},
                                        speeds.move_cp_spd, 0.4, 0.4);
            } else {
                const auto& c = target_pos.coords;
                // The multi-turn value can be dereferenced because only a Position row comes here,
                // and its parsing above has set it or thrown.
                result = robot_->ptpmove_mt(PoseMt{Pose{c[0], c[1], c[2], c[3], c[4], c[5], target_pos.posture, 1},
                                                   *target_pos.multiturn, static_cast<int>(IK_OPTION_NO_CC)},
                                            speeds.jnt_spd, 0.4, 0.4);
            }
        });
    robot_->rel_permission();
    // A release came while the row waited for the channel: its stop refused the row unsent.
    if (!sent) return PassResult::None;
    if (!state_.path.path_flag) {
        // Released while the reply was on its way: the controller took the row all the same, so
        // its motion started (and the release's stop ended it); the next hold resumes there.
        if (result.ok()) state_.path.last_path_index = index;
        return PassResult::None;
    }
    status_.flag_stsmsg = true;
    // The robot is stopped and path_flag lowered, while last_path_index keeps its value because
    // the refused row did not run.
    if (!result.ok()) {
        if (is_unreachable(result)) view_.alert();
        view_.show_status(refusal_message(result));
        robot_->abortm();
        state_.path.errcheck = true;
        // No further rows: the pass would otherwise send the refused row again and again.
        state_.path.path_flag = false;
        state_.note_change();
        return PassResult::Refused;
    }
    const std::string text = accepted_motion_text(status_, "Close to Singular Point", "MOVE");
    view_.show_status(text + "\n" + path_progress_text(step, index, row_total, row[RECORD_NAME_IDX]));
    if (!status_.ret_singular && result.error_key()) view_.notice("ERR!", refusal_message(result));
    if (path == "Linear" || path == "PTP") status_.ret_moving = true;
    // After index 2 is accepted, last_path_index is 2 for a resumed hold and path_index is 3 for
    // the next pass.
    state_.path.last_path_index = index;
    state_.path.path_index = index + 1;
    return PassResult::None;
}

}  // namespace pendant
