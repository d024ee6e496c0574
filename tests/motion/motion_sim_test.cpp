// The motion operations against the simulated controller: a held jog and its release, tool
// jogs, refused steps, Move-to and Back with their arrival tests, the path check as Cycle and
// Step, and the Home position.
#include "device/event_help.h"
#include "device/event_record.h"
#include "link/err.h"
#include "link/rblib3_ids.h"
#include "motion/jog_state_view.h"
#include "motion/motion_link.h"
#include "motion/motion_values.h"
#include "tests/motion/motion_sim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace pendant;
using namespace std::chrono_literals;
using pendant::test::MotionSim;
using pendant::test::RecordingView;
using pendant::test::wait_until;
using Box = RecordingView::Box;

// A refusal as the operator reads it: `text` as it stands, then the "What to do" line of the
// code's help.
std::string remedied(const std::string& text, int category, int code) {
    // The help is looked up by the category and code together, the same pair the tests hand to
    // `fail_next`, so the expected text follows the help table and need not be spelled out in each
    // test.
    const auto help = events::code_help(events::command_error_code(category, code));
    return text + "\nWhat to do: " + (help ? help->action.toStdString() : std::string("(no help)"));
}

bool has_box(RecordingView& view, const Box& box) {
    // Searches all boxes recorded so far, not just the latest. A test that repeats an operation
    // has to clear the boxes between passes, or the box of an earlier pass would satisfy the
    // check.
    const auto boxes = view.read(&RecordingView::boxes);
    return std::find(boxes.begin(), boxes.end(), box) != boxes.end();
}

// Target fields showing `pose` and `joints` as the teaching page writes them.
TargetFieldTexts fields_of(const CartesianReading& pose, const JointReading& joints) {
    TargetFieldTexts fields;
    for (std::size_t i = 0; i < 6; ++i) fields.cartesian[i] = fixed3(pose.coords[i]);
    for (std::size_t i = 0; i < 6; ++i) fields.joints[i] = fixed3(joints[i]);
    fields.posture = std::to_string(pose.posture);
    // A pose read without a multiturn value is written as multiturn 0, so the field is filled in
    // either case.
    fields.multiturn = multiturn_text(pose.multiturn.value_or(0));
    return fields;
}

// Index of the first request of `cmd` at or after `from`, or -1.
template <class List>
int find_from(const List& list, int cmd, std::size_t from) {
    // With `from` at or past the end the loop does not run and the result is -1, so a caller may
    // pass the index after the last match without a check of its own.
    for (std::size_t i = from; i < list.size(); ++i) {
        if (list[i].cmd == cmd) return static_cast<int>(i);
    }
    return -1;
}

TEST_F(MotionSim, HeldJogQueuesTwoMillimetreStepsAndTheReleaseStopsTheRobot) {
    start_threads();
    const PositionReading start = engine->jog.get_position();
    ASSERT_TRUE(start.curpos);
    // Starts the log at the press, so the steps counted below belong to this jog alone.
    sim.clear_log();
    EXPECT_EQ(jog_phase(engine->state), JogPhase::Idle);
    // The activity is claimed before `jog_ready`, as in each test here that leaves the stepping to
    // the loop.
    engine->state.activity.claim(Activity::Jog);
    // The six values are the offset of one step, here 2 mm along X; the last argument is the
    // button, which the release names again.
    engine->jog.jog_ready({2, 0, 0, 0, 0, 0}, MODE_CPMOVE, 100);
    EXPECT_EQ(jog_phase(engine->state), JogPhase::Running);
    int deepest = 0;
    // At 50 mm/s a 2 mm step takes 40 ms, so 700 ms has room for about 17 steps. Asking for 5
    // below leaves slack for a slow machine, and the loop samples the queue depth throughout.
    const auto hold_end = std::chrono::steady_clock::now() + 700ms;
    while (std::chrono::steady_clock::now() < hold_end) deepest = std::max(deepest, sim_depth());
    // The log is not cleared here because the steps in it are checked later. Its length marks
    // where requests of the release can begin.
    const auto before_release = received().size();
    engine->jog.jog_released(100);
    ASSERT_TRUE(wait_idle(1s));
    // Running, then Stopping until the loop's abort pass gives the permission back, then Idle;
    // the state log shows the last of them.
    EXPECT_TRUE(wait_until([&] { return jog_phase(engine->state) == JogPhase::Idle; }, 1s));
    EXPECT_NE(engine->state.log.last().find("jog Idle"), std::string::npos);

    const auto steps = received(_CPMOVE);
    ASSERT_GE(steps.size(), 5u);
    // Each step is an absolute target built on the previous target, not on the position reached so
    // far. The offsets are therefore exactly 2, 4 and 6 mm: from a start at X 400 the third step
    // (n = 2) goes to 406. The request carries metres, hence the factor 1000, and the posture as
    // its seventh value.
    for (std::size_t n = 0; n < 3; ++n) {
        const QJsonArray pose = steps[n].params[0].toArray();
        EXPECT_NEAR(pose[0].toDouble() * 1000.0 - start.curpos->coords[0], 2.0 * double(n + 1), 1e-6);
        EXPECT_NEAR(pose[1].toDouble() * 1000.0, start.curpos->coords[1], 1e-6);
        EXPECT_EQ(pose[6].toInt(), start.curpos->posture);
        EXPECT_DOUBLE_EQ(steps[n].params[1].toDouble(), 0.05);  // 50 mm/s
    }
    // The upper bound keeps the motion still to run after a release short. A depth of 2 or more
    // shows that a step was waiting behind the running one, so the robot need not stop between
    // steps.
    EXPECT_LE(deepest, JOG_QUEUE_DEPTH);
    EXPECT_GE(deepest, 2);

    // The release aborts at once; the loop then aborts once more and gives the permission back.
    const auto all = received();
    // The search starts at the mark taken before the release, so an abort sent earlier cannot pass
    // for this one. The second search starts one entry further on, and its -1 for "none" fails the
    // comparison as well.
    const int release_abort = find_from(all, _ABORTM, before_release);
    ASSERT_GE(release_abort, 0);
    EXPECT_GE(find_from(all, _ABORTM, std::size_t(release_abort) + 1), release_abort + 1);
    EXPECT_FALSE(sim_state().value(QStringLiteral("permission_held")).toBool());

    // An exact comparison is right for a robot at rest. If it were still moving at 50 mm/s, the
    // 200 ms pause would carry it 10 mm further.
    const auto stopped = sim_position();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sim_position(), stopped);
    EXPECT_EQ(sim_depth(), 0);
    // More than 4 mm means the robot travelled beyond its second step, so the hold really moved it
    // before the release.
    EXPECT_GT(stopped[0] - start.curpos->coords[0], 4.0);
    EXPECT_EQ(engine->view.read(&RecordingView::histories).back(), "jog Button Released");
    EXPECT_EQ(engine->state.loop.permission_flag, 1);
}

TEST_F(MotionSim, JogWithAToolSendsRelativeToolFrameSteps) {
    start_threads();
    engine->state.tool_selected = true;
    engine->state.activity.claim(Activity::Jog);
    // Half a degree about the fourth coordinate. With a tool selected the same press yields
    // `_TRMOVE` requests instead of the absolute `_CPMOVE` ones.
    engine->jog.jog_ready({0, 0, 0, 0.5, 0, 0}, MODE_CPMOVE, 100);
    // Waiting for three steps first makes sure that the loop below has something to check.
    ASSERT_TRUE(wait_until([&] { return received(_TRMOVE).size() >= 3; }, 2s));
    engine->jog.jog_released(100);
    for (const auto& step : received(_TRMOVE)) {
        const QJsonArray delta = step.params[0].toArray();
        // A relative step does not accumulate: every request carries the same delta, 0.5 degrees
        // or about 0.008727 rad, and exact zeros for the other coordinates.
        EXPECT_NEAR(delta[3].toDouble(), 0.5 * std::numbers::pi / 180.0, 1e-12);
        for (int i : {0, 1, 2, 4, 5}) EXPECT_EQ(delta[i].toDouble(), 0.0);
        EXPECT_NEAR(step.params[1].toDouble(), 0.05 / 1000.0, 1e-15);
    }
    EXPECT_TRUE(received(_CPMOVE).empty());
}

TEST_F(MotionSim, ARefusedStepEndsTheJogWhileTheButtonIsHeld) {
    start_threads();
    // Set before the press, because the loop may send the first step as soon as the jog is ready.
    fail_next(_CPMOVE, 3, 12);
    engine->state.activity.claim(Activity::Jog);
    engine->jog.jog_ready({2, 0, 0, 0, 0, 0}, MODE_CPMOVE, 100);
    ASSERT_TRUE(wait_until([&] { return engine->state.loop.STOP.load(); }, 2s));
    // Time for a second step, should the loop wrongly go on: a step lasts 40 ms at this speed. The
    // log then holds just the refused request.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(received(_CPMOVE).size(), 1u);
    // While a jog is held the refusal goes to the status line with one alert, where a refused
    // pitch step opens a box.
    EXPECT_EQ(engine->view.last_status(), remedied(command_error_text(3, 12), 3, 12));
    EXPECT_EQ(engine->view.read(&RecordingView::alerts), 1);
    EXPECT_EQ(sim_depth(), 0);
    engine->jog.jog_released(100);
}

TEST_F(MotionSim, LowSpeedModeWhileAnAlarmFlagIsDown) {
    start_threads();
    // Lowered before the press so that the very first step is already slow; that is the step whose
    // speed is compared below.
    engine->status.ret_spdlimit = false;
    engine->state.activity.claim(Activity::Jog);
    engine->jog.jog_ready({2, 0, 0, 0, 0, 0}, MODE_CPMOVE, 100);
    ASSERT_TRUE(wait_until([&] { return !received(_CPMOVE).empty(); }, 2s));
    engine->jog.jog_released(100);
    engine->status.ret_spdlimit = true;
    EXPECT_NEAR(received(_CPMOVE)[0].params[1].toDouble(), 0.05 * LOW_SPEED_FACTOR, 1e-12);
    // Looks through all the status texts, since others may have followed this one by the time of
    // the check.
    const auto statuses = engine->view.read(&RecordingView::statuses);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Speed Limit\n(low speed mode)"), statuses.end());
}

TEST_F(MotionSim, PitchStepsMoveExactlyOnePitchAndAreNotStoppedAtRelease) {
    // No threads are started in this test: in pitch mode `jog_ready` sends the single move itself,
    // and no activity is claimed for the loop.
    engine->state.speeds.update([](SpeedSettings& s) { s.pitch_mode = true; });
    engine->state.mode = MODE_JNTMOVE;
    const JointReading before = *engine->jog.get_position().curjnt;
    // In pitch mode the value -0.2 gives only the joint and the direction. The distance comes from
    // the selected pitch, so joint 3 turns by -10 degrees, not by -0.2.
    engine->jog.jog_ready({0, 0, -0.2, 0, 0, 0}, MODE_JNTMOVE, 4);  // joint pitch 10 degrees
    // The release comes while the move is under way. It must not send an abort, or the robot would
    // stop short of the full pitch.
    engine->jog.jog_released(4);
    ASSERT_TRUE(wait_idle());
    const auto moves = received(_JNTMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_DOUBLE_EQ(moves[0].params[1].toDouble(), PITCH_JNT_SPD);
    EXPECT_TRUE(received(_ABORTM).empty());
    // The target is rounded to two decimals, ties to even: from 12.3456 degrees the step leads to
    // 2.35, not to 2.3456. The expected value has to be rounded the same way to agree within 1e-6.
    EXPECT_NEAR(sim_joints()[2], round_half_even(before[2] - 10.0, 2), 1e-6);
    EXPECT_EQ(engine->state.mode, MODE_JNTMOVE);

    engine->state.mode = MODE_CPMOVE;
    const CartesianReading pose = *engine->jog.get_position().curpos;
    // The same rule in Cartesian mode: -2 picks Y and the minus direction, and the pitch makes it
    // 10 mm.
    engine->jog.jog_ready({0, -2, 0, 0, 0, 0}, MODE_CPMOVE, 3);  // Cartesian pitch 10 mm
    ASSERT_TRUE(wait_idle());
    EXPECT_NEAR(sim_position()[1], round_half_even(pose.coords[1] - 10.0, 2), 0.01);
}

class MoveToSim : public MotionSim {
protected:
    void SetUp() override {
        MotionSim::SetUp();
        // A speed that lets the moves of these tests finish within the 10 s of `wait_idle`.
        engine->jog.change_jog_speed(100);
        // The start pose and joints are read once per test. Targets are built from them, and the
        // returns along the history are measured against them.
        const PositionReading here = engine->jog.get_position();
        ASSERT_TRUE(here.curpos && here.curjnt);
        start_pos = *here.curpos;
        start_jnt = *here.curjnt;
    }
    // Holds Move-to until the robot stands still, then releases it.
    void move_to(const TargetFieldTexts& fields) {
        // The press has queued its move, or refused it, by the time it returns, so the wait can
        // follow directly; a refused press leaves the queue empty and the wait ends at once. The
        // arrival is tested at the release, which is why the robot has to stand still first.
        engine->move_to.Teach_movetobutton_pressed(fields);
        ASSERT_TRUE(wait_idle());
        engine->move_to.Teach_movetobutton_released(fields);
    }
    void back() {
        // With an empty history the press queues nothing, the wait ends at once and the release
        // still takes place.
        engine->move_to.Teach_movebacktobutton_pressed(false);
        ASSERT_TRUE(wait_idle());
        engine->move_to.Teach_movebacktobutton_released(false);
    }
    // Measured from the start pose, not from where the robot is now: after shifted(20, 0), a move
    // to shifted(20, 20) travels 20 mm along Y only. Z, the angles, the posture and the multiturn
    // value stay those of the start.
    CartesianReading shifted(double dx, double dy) const {
        CartesianReading p = start_pos;
        p.coords[0] += dx;
        p.coords[1] += dy;
        return p;
    }
    CartesianReading start_pos;
    JointReading start_jnt{};
};

TEST_F(MoveToSim, EveryKindArrivesAndShowsTargetArrived) {
    // A kind of move and a coordinate mode, with the one motion command this pair must lead to.
    struct Case {
        int kind;
        int mode;
        int command;
    };
    // Counts the passes so that each target is a new one: X +15, then X +30, then joint 1 +15
    // degrees (5 times 3). With a repeated target the robot might already stand there and the pass
    // would prove nothing.
    int n = 0;
    for (const Case& c : {Case{MOVETO_LIN, MODE_CPMOVE, _CPMOVE}, Case{MOVETO_PTP, MODE_CPMOVE, _PTPMOVE_MT},
                          Case{MOVETO_PTP, MODE_JNTMOVE, _JNTMOVE}}) {
        SCOPED_TRACE(c.command);
        sim.clear_log();
        // Each pass expects the same arrival box, so the one of the pass before has to go.
        engine->view.boxes.clear();
        engine->state.moveto_mode = c.kind;
        engine->state.mode = c.mode;
        ++n;
        TargetFieldTexts fields = fields_of(shifted(15.0 * n, 10.0), start_jnt);
        // In joint mode the joint fields hold the target. The Cartesian ones still show the start
        // pose, and the conversion supplies their new values.
        if (c.mode == MODE_JNTMOVE) {
            JointReading j = start_jnt;
            j[0] += 5.0 * n;
            fields = fields_of(start_pos, j);
        }
        move_to(fields);
        EXPECT_EQ(received(c.command).size(), 1u);
        EXPECT_TRUE(has_box(engine->view, {"MoveTo", "Target Arrived"}));
        EXPECT_EQ(engine->move_to.ret_moveto(), true);
        // The target is converted for the other coordinate system's fields.
        if (c.mode == MODE_CPMOVE) {
            EXPECT_EQ(received(_R2J_MT).size(), 1u);
        } else {
            EXPECT_EQ(received(_J2R).size(), 1u);
        }
    }
    // One entry per move, which also fills the history to its capacity of 3.
    EXPECT_EQ(engine->move_to.history_depth(), 3u);
}

TEST_F(MoveToSim, ARefusedMoveShowsTheControllersTextAndMovesNothing) {
    engine->state.moveto_mode = MOVETO_LIN;
    // The fault is on the motion command, so the conversion before it still succeeds and the
    // refusal is that of the move itself.
    fail_next(_CPMOVE, 3, 12);
    move_to(fields_of(shifted(10, 0), start_jnt));
    EXPECT_TRUE(has_box(engine->view, {"ERR!", remedied(command_error_text(3, 12), 3, 12)}));
    // The result has three states: true for an arrival, false for fields that give no target, and
    // no value when the controller refused the move.
    EXPECT_FALSE(engine->move_to.ret_moveto().has_value());
    EXPECT_GE(received(_ABORTM).size(), 2u);  // after the refusal and at release
    EXPECT_FALSE(has_box(engine->view, {"MoveTo", "Target Arrived"}));
}

TEST_F(MoveToSim, BadFieldsMoveNothing) {
    engine->state.moveto_mode = MOVETO_LIN;
    TargetFieldTexts fields = fields_of(shifted(10, 0), start_jnt);
    // The coordinates are fine here; the posture alone makes the target invalid.
    fields.posture = "8";
    move_to(fields);
    EXPECT_TRUE(has_box(engine->view, {"ERR!", "Target Position Error"}));
    EXPECT_EQ(engine->move_to.ret_moveto(), false);
    // A coordinate that is not a finite number (typed, or left empty for a teach record's
    // cell that is not one) is refused by name and never becomes a target.
    for (const char* text : {"abc", "", "inf", "nan"}) {
        // "inf" and "nan" are in the list because common text conversions accept them as numbers,
        // so a check that the text parses is not enough.
        SCOPED_TRACE(text);
        fields = fields_of(shifted(10, 0), start_jnt);
        // One bad field in each group: Cartesian index 0 is reported as PosX and joint index 2 as
        // Jnt3. The joint field is refused as well, although a linear move is commanded by its
        // Cartesian target.
        fields.cartesian[0] = text;
        fields.joints[2] = text;
        // Every pass yields the same message, so an old one must not count for the next text.
        engine->view.boxes.clear();
        move_to(fields);
        EXPECT_TRUE(received(_CPMOVE).empty());
        EXPECT_TRUE(has_box(engine->view, {"ERR!", "Target Position Error: PosX, Jnt3 of the target is not a number"}));
    }
}

TEST_F(MoveToSim, ARefusedConversionRollsTheFieldsBack) {
    engine->state.moveto_mode = MOVETO_PTP;
    // The conversion comes before the motion. When it is refused, the move is never sent and the
    // fields go back once to what they showed before.
    fail_next(_R2J_MT, 3, 12);
    move_to(fields_of(shifted(10, 0), start_jnt));
    EXPECT_TRUE(has_box(engine->view, {"ERR!", remedied("Target Position Error1", 3, 12)}));
    EXPECT_EQ(engine->view.read(&RecordingView::rollbacks), 1);
    EXPECT_TRUE(received(_PTPMOVE_MT).empty());
}

TEST_F(MoveToSim, BackTwiceReturnsAlongTheHistory) {
    engine->state.moveto_mode = MOVETO_LIN;
    move_to(fields_of(shifted(20, 0), start_jnt));
    // The first move goes from the start to A at (20, 0), the second from A to B at (20, 20). Each
    // move stores the position it leaves, so the history then holds the start and A.
    const auto at_a = sim_position();
    move_to(fields_of(shifted(20, 20), start_jnt));
    ASSERT_EQ(engine->move_to.history_depth(), 2u);
    back();
    EXPECT_TRUE(has_box(engine->view, {"MoveTo", "Target Arrived\n(BackTo Last Position)"}));
    EXPECT_EQ(engine->move_to.history_depth(), 1u);
    // A and B differ in Y alone, so Y tells whether the robot is back at A. The start and A differ
    // in X alone, which is why the second return is judged by X.
    EXPECT_NEAR(sim_position()[1], at_a[1], 0.05);
    back();
    EXPECT_EQ(engine->move_to.history_depth(), 0u);
    EXPECT_NEAR(sim_position()[0], start_pos.coords[0], 0.05);
    sim.clear_log();
    back();  // empty history: nothing is sent but the release's abort exchange
    EXPECT_TRUE(received(_CPMOVE).empty());
    EXPECT_EQ(received(_ABORTM).size(), 1u);
}

TEST_F(MoveToSim, AFullHistoryIsAnErrorOfThePressAndNothingMoves) {
    engine->state.moveto_mode = MOVETO_LIN;
    // Targets 5, 10 and 15 mm from the start; each move adds an entry, and the third takes the
    // last free place.
    for (int n = 1; n <= 3; ++n) move_to(fields_of(shifted(5.0 * n, 0), start_jnt));
    sim.clear_log();
    move_to(fields_of(shifted(30, 0), start_jnt));
    // A full history refuses the move; it does not drop its oldest entry to make room. The depth
    // below therefore stays at 3.
    EXPECT_TRUE(received(_CPMOVE).empty());
    EXPECT_FALSE(received(_ABORTM).empty());
    EXPECT_EQ(engine->move_to.history_depth(), 3u);
}

class PathCheckSim : public MoveToSim {
protected:
    RecordRow position_row(const std::string& name, const std::string& path, const CartesianReading& p) {
        RecordRow row;
        row[RECORD_NAME_IDX] = name;
        row[RECORD_TYPE_IDX] = "Position";
        row[RECORD_PATH_IDX] = path;
        // Columns 3 to 8 hold the six values of either row type. The type column decides whether
        // they are coordinates or joint angles.
        for (std::size_t i = 0; i < 6; ++i) row[3 + i] = fixed3(p.coords[i]);
        row[RECORD_POSTURE_IDX] = std::to_string(p.posture);
        row[RECORD_CC_IDX] = multiturn_text(p.multiturn.value_or(0));
        return row;
    }
    RecordRow joint_row(const std::string& name, const JointReading& j) {
        RecordRow row;
        row[RECORD_NAME_IDX] = name;
        row[RECORD_TYPE_IDX] = "Joint";
        row[RECORD_PATH_IDX] = "PTP";
        for (std::size_t i = 0; i < 6; ++i) row[3 + i] = fixed3(j[i]);
        // A joint target needs no posture or multiturn value to be unambiguous, so both columns
        // hold zeros.
        row[RECORD_POSTURE_IDX] = "0";
        row[RECORD_CC_IDX] = "0x000000";
        return row;
    }
    std::vector<RecordRow> three_rows() {
        // Each row leads to a different motion command: A to `_CPMOVE`, B to `_PTPMOVE_MT` and C
        // to `_JNTMOVE`. The list of commands thus shows which rows ran and in what order.
        JointReading c = start_jnt;
        c[0] += 10.0;
        return {position_row("A", "Linear", shifted(20, 0)), position_row("B", "PTP", shifted(20, 20)),
                joint_row("C", c)};
    }
    // Leaves out the other traffic, such as aborts and conversions, and keeps the order of
    // arrival. It counts what the controller received, so a row it refused is in the list too.
    std::vector<int> motion_commands() {
        std::vector<int> out;
        for (const auto& r : received()) {
            if (r.cmd == _CPMOVE || r.cmd == _PTPMOVE_MT || r.cmd == _JNTMOVE) out.push_back(r.cmd);
        }
        return out;
    }
};

TEST_F(PathCheckSim, CycleRunsEveryRowInOrderAndArrives) {
    start_threads();
    engine->path.set_rows(three_rows());
    EXPECT_EQ(path_phase(engine->state, HoldButton::Cycle), PathPhase::Idle);
    // The button takes two presses: the first asks and arms without moving, the second is the hold
    // that runs the rows.
    engine->path.Teach_run_target_Cycle_pressed();  // arms after the question
    ASSERT_TRUE(engine->arming.armed(HoldButton::Cycle));
    EXPECT_EQ(path_phase(engine->state, HoldButton::Cycle), PathPhase::Armed);
    engine->path.Teach_run_target_Cycle_pressed();  // the hold
    EXPECT_EQ(path_phase(engine->state, HoldButton::Cycle), PathPhase::Running);
    ASSERT_TRUE(wait_until([&] { return engine->state.path.ret_path_check == PassResult::Finished; }, 20s));
    EXPECT_EQ(motion_commands(), (std::vector<int>{_CPMOVE, _PTPMOVE_MT, _JNTMOVE}));
    // After the last row the selection returns to the first, ready for another run.
    EXPECT_EQ(engine->view.read(&RecordingView::selected_rows).back(), 0);
    EXPECT_TRUE(engine->arming.armed(HoldButton::Cycle));
    // The last row finished: Armed again, with no activity left for the loop.
    EXPECT_EQ(path_phase(engine->state, HoldButton::Cycle), PathPhase::Armed);
    EXPECT_EQ(engine->state.activity.get(), Activity::None);
    // The arrival box belongs to the release. After a finished run it also disarms the button,
    // whereas a release in mid-path leaves it armed.
    engine->path.Teach_run_target_Cycle_released();
    EXPECT_TRUE(has_box(engine->view, {"Path Check (Cycle)", "Target Arrived"}));
    EXPECT_FALSE(engine->arming.armed(HoldButton::Cycle));
    EXPECT_EQ(path_phase(engine->state, HoldButton::Cycle), PathPhase::Idle);
}

TEST_F(PathCheckSim, ReleasingCycleStopsTheRobotAndTheNextHoldResumesThere) {
    start_threads();
    // Slower than the 100 of the fixture, which leaves motion to interrupt at the release.
    engine->jog.change_jog_speed(10);
    engine->path.set_rows(three_rows());
    // B's reply comes late, so the release lands after the controller took B but before the
    // pendant heard so: B's motion started all the same, and the next hold resumes at B.
    sim.request({{"op", "delay"}, {"ms", 500}, {"count", 1}, {"cmd", _PTPMOVE_MT}});
    engine->path.Teach_run_target_Cycle_pressed();
    engine->path.Teach_run_target_Cycle_pressed();
    // Two commands received means that the controller has B. Its reply is held back for 500 ms, so
    // the release on the next line falls into that gap.
    ASSERT_TRUE(wait_until([&] { return motion_commands().size() == 2; }, 20s));
    engine->path.Teach_run_target_Cycle_released();
    EXPECT_TRUE(wait_idle(2s));
    // Rows are counted from 0 here, so 1 is B. The index must not move on to C, since B was cut
    // off before its end.
    EXPECT_EQ(engine->state.path.last_path_index, 1);
    EXPECT_TRUE(engine->arming.armed(HoldButton::Cycle));
    sim.clear_log();
    // Still armed, so one press is enough to hold again.
    engine->path.Teach_run_target_Cycle_pressed();
    ASSERT_TRUE(wait_until([&] { return !motion_commands().empty(); }, 5s));
    EXPECT_EQ(motion_commands().front(), _PTPMOVE_MT);  // B again
    engine->path.Teach_run_target_Cycle_released();
}

TEST_F(PathCheckSim, StepRunsOneRowPerHoldAndFollowsATappedRow) {
    start_threads();
    engine->path.set_rows(three_rows());
    engine->path.Teach_run_target_Step_pressed(std::nullopt);
    ASSERT_TRUE(engine->arming.armed(HoldButton::Step));
    // The argument is the row to run, here A; the arming press before it needed none.
    engine->path.Teach_run_target_Step_pressed(0);
    // Row A runs, then the next pass selects B and waits at the gate.
    ASSERT_TRUE(wait_until(
        [&] {
            const auto rows = engine->view.read(&RecordingView::selected_rows);
            return !rows.empty() && rows.back() == 1;
        },
        20s));
    // Long enough for B to go out if the gate did not hold it. B is selected while the button is
    // down, but it waits for the next hold.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(motion_commands(), std::vector<int>{_CPMOVE});
    engine->path.Teach_run_target_Step_released();
    EXPECT_TRUE(has_box(engine->view, {"Path Check (Step)", "Target Arrived"}));
    // Step stays armed after its arrival box, unlike a finished Cycle, so each further row takes a
    // single press.
    EXPECT_TRUE(engine->arming.armed(HoldButton::Step));
    engine->path.Teach_run_target_Step_pressed(2);  // the operator tapped row C
    // The log was not cleared, so A's command is still the first entry and C's becomes the second.
    // B is skipped because the tapped row takes precedence over the selected one.
    ASSERT_TRUE(wait_until([&] { return motion_commands().size() == 2; }, 5s));
    EXPECT_EQ(motion_commands().back(), _JNTMOVE);
    engine->path.Teach_run_target_Step_released();
}

TEST_F(PathCheckSim, ARefusedRowStopsThePathAndTheReleaseDisarms) {
    start_threads();
    engine->path.set_rows(three_rows());
    // A is accepted and runs; only B is refused.
    fail_next(_PTPMOVE_MT, 3, 12);
    engine->path.Teach_run_target_Cycle_pressed();
    engine->path.Teach_run_target_Cycle_pressed();
    ASSERT_TRUE(wait_until([&] { return engine->state.path.errcheck.load(); }, 20s));
    std::this_thread::sleep_for(300ms);
    // The refused request of B is in the log as well. What matters is that C does not follow it,
    // and the pause above gives it time to show up.
    EXPECT_EQ(motion_commands(), (std::vector<int>{_CPMOVE, _PTPMOVE_MT}));
    EXPECT_EQ(engine->view.read(&RecordingView::alerts), 1);
    EXPECT_EQ(engine->view.last_status(), remedied(command_error_text(3, 12), 3, 12));
    engine->path.Teach_run_target_Cycle_released();
    // After a refusal the operator has to arm again, while an interrupted path can be resumed
    // directly.
    EXPECT_FALSE(engine->arming.armed(HoldButton::Cycle));
    EXPECT_FALSE(has_box(engine->view, {"Path Check (Cycle)", "Target Arrived"}));
}

TEST_F(PathCheckSim, ARowThatIsNotNumbersStopsTheCheckWithAMessage) {
    start_threads();
    for (const char* text : {"x", "nan", "inf"}) {
        SCOPED_TRACE(text);
        // The flag stays set from the pass before. Without this the wait below would end at once,
        // before the new row had been looked at.
        engine->state.path.errcheck = false;
        auto rows = three_rows();
        // The first row is the bad one, so no row before it can move the robot and the list of
        // commands has to stay empty in all passes.
        rows[0][RECORD_X_J1_IDX] = text;
        engine->path.set_rows(rows);
        engine->path.Teach_run_target_Cycle_pressed();
        engine->path.Teach_run_target_Cycle_pressed();
        ASSERT_TRUE(wait_until([&] { return engine->state.path.errcheck.load(); }, 5s));
        EXPECT_TRUE(motion_commands().empty());
        EXPECT_NE(engine->view.last_status().find("Path check stopped"), std::string::npos);
        // The message counts rows from 1 and adds the record's name, so index 0 reads as "row 1
        // (A)".
        EXPECT_NE(engine->view.last_status().find("row 1 (A)"), std::string::npos) << engine->view.last_status();
        engine->path.Teach_run_target_Cycle_released();
    }
}

TEST_F(MoveToSim, EncoderResetArmsHoldsAndArrives) {
    // The position depends on the model: this one has joint 3 at 180 degrees and the others at 0.
    const auto position = ReferenceMotion::encreset_position_for("HXK0605P");
    ASSERT_EQ(position, (Joints{0, 0, 180, 0, 0, 0}));
    engine->reference.set_encreset_position(position);
    engine->reference.Teach_MoveToEncReset_pressed();
    EXPECT_EQ(engine->view.read(&RecordingView::questions).back(),
              (Box{"Encoder Reset Position", "Are you sure to\nMove to Encoder Reset Position?"}));
    ASSERT_TRUE(engine->arming.armed(HoldButton::EncReset));
    // The first press has only asked and armed. The move is sent by the second.
    EXPECT_TRUE(received(_JNTMOVE).empty());
    engine->reference.Teach_MoveToEncReset_pressed();
    ASSERT_TRUE(wait_idle());
    engine->reference.Teach_MoveToEncReset_released();
    const Box arrived{"MoveTo Encoder Reset Position", "Arrived Encoder Reset Position"};
    EXPECT_TRUE(has_box(engine->view, arrived));
    EXPECT_FALSE(engine->arming.armed(HoldButton::EncReset));
    // Removes the arrival box of the first run, so the one found below has to come from the press
    // made when the robot is already there.
    engine->view.boxes.clear();
    engine->reference.Teach_MoveToEncReset_pressed();  // already there: only the box
    EXPECT_TRUE(has_box(engine->view, arrived));
    // With nothing left to move there is no hold to prepare, so this press must not arm the
    // button.
    EXPECT_FALSE(engine->arming.armed(HoldButton::EncReset));
}

TEST_F(MoveToSim, ARefusedHomeMoveShowsTheControllersTextAndStaysArmed) {
    // The controller refuses the home pose as out of the joint ranges.
    engine->reference.Teach_MoveToHome_pressed();
    // Set after the arming press, which sends no move, so the refusal meets the hold.
    fail_next(_JNTMOVE, 3, 11);
    engine->reference.Teach_MoveToHome_pressed();
    // Read before the release: the refusal is shown by the press itself and not held back until
    // the button is let go.
    const auto boxes = engine->view.read(&RecordingView::boxes);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "ERR!");
    EXPECT_EQ(boxes.back().text, remedied(command_error_text(3, 11), 3, 11));
    engine->reference.Teach_MoveToHome_released();
    // A refused Home move keeps its arming, so the operator can try again with one press. A
    // refused path row disarms at its release.
    EXPECT_TRUE(engine->arming.armed(HoldButton::Home));
    // A model without a known position gives no value instead of a default, so it cannot be sent
    // to a pose meant for another. HXK0605N has joint 3 at 145 degrees where HXK0605P has 180.
    EXPECT_EQ(engine->reference.encreset_position_for("TQW0405"), std::nullopt);
    EXPECT_EQ(engine->reference.encreset_position_for("HXK0605N"), (Joints{0, 0, 145, 0, 0, 0}));
    EXPECT_EQ(engine->reference.encreset_position_for("HXK0605X"), std::nullopt);
}

// Wrist poses whose Ry and Rx lie off the axes; the hand alignment keeps X, Y, Z and Rz and
// turns Ry and Rx to the nearest multiple of 90 degrees.
TEST_F(MoveToSim, HandAlignmentTurnsRyAndRxToMultiplesOf90) {
    struct Case {
        std::array<double, 6> joints;
        double ry, rx;  // before: about -33.1 / -94.6, 9.4 / 54.6, -7.1 / 135.4, 17.8 / -66.0
        double aligned_ry, aligned_rx;
    };
    // Each angle divided by 90 and rounded gives the expected value: -94.57 / 90 is -1.05, so -90;
    // 54.57 / 90 is 0.61, so 90; -65.96 / 90 is -0.73, so -90. The third case lies just past the
    // midpoint: 135.44 / 90 is 1.505, so 180 and not 90. All four Ry values are within 45 degrees
    // of 0.
    const Case cases[] = {
        {{0, 10, 5, -90, 40, -30}, -33.14, -94.57, 0, -90},
        {{0, 10, 5, 50, -70, 10}, 9.43, 54.57, 0, 90},
        {{0, 10, 5, 0, 40, 100}, -7.05, 135.44, 0, 180},
        {{0, 10, 5, -120, 60, 40}, 17.82, -65.96, 0, -90},
    };
    constexpr double kDeg = 180.0 / std::numbers::pi;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rx);
        // Puts the simulated robot straight into the joint pose, without a motion command.
        sim.request(
            {{"op", "set"},
             {"joints", QJsonArray{c.joints[0], c.joints[1], c.joints[2], c.joints[3], c.joints[4], c.joints[5]}}});
        const PositionReading here = read_position(*robot);
        ASSERT_TRUE(here.curpos.has_value());
        const CartesianReading before = *here.curpos;
        // Checks the starting pose first. Were it another one, the expected multiples of 90 would
        // say nothing about the rounding. Indexes 3, 4 and 5 are Rz, Ry and Rx.
        ASSERT_NEAR(before.coords[4], c.ry, 0.01);  // the pose the case is about
        ASSERT_NEAR(before.coords[5], c.rx, 0.01);
        sim.clear_log();
        engine->reference.Teach_MoveToHandAlign_pressed();
        // The first press arms and the second moves, so exactly one `_CPMOVE` is expected.
        engine->reference.Teach_MoveToHandAlign_pressed();
        ASSERT_TRUE(wait_idle());
        const auto moves = received(_CPMOVE);
        ASSERT_EQ(moves.size(), 1u);
        const QJsonArray pose = moves[0].params[0].toArray();
        // X, Y and Z travel in metres and the angles in radians, so both are converted back before
        // they are compared with the pose read in mm and degrees.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(pose[i].toDouble() * 1000.0, before.coords[std::size_t(i)], 1e-6);
        EXPECT_NEAR(pose[3].toDouble() * kDeg, before.coords[3], 1e-6);
        EXPECT_NEAR(pose[4].toDouble() * kDeg, c.aligned_ry, 1e-9);
        EXPECT_NEAR(pose[5].toDouble() * kDeg, c.aligned_rx, 1e-9);
        // And the hand got there.
        const std::array<double, 6> now = sim_position();
        // Angles are compared modulo a full turn. A target of 180 may be read back as -179.98: the
        // plain difference is -359.98, but the remainder brings it to 0.02.
        EXPECT_NEAR(std::remainder(now[4] - c.aligned_ry, 360.0), 0.0, 0.05) << now[4];
        EXPECT_NEAR(std::remainder(now[5] - c.aligned_rx, 360.0), 0.0, 0.05) << now[5];
        engine->reference.Teach_MoveToHandAlign_released();
    }
}

}  // namespace

namespace {

// The arrivals and refusals of the move buttons that only a box tells the operator about.
TEST_F(MoveToSim, HomeArrivesAtReleaseAndDisarms) {
    // On the SCARA, as on the arm, all joints 0 is a pose the robot takes.
    sim.request({{"op", "set"}, {"model_name", "HXM0605"}});
    // Armed directly, without the question, so the next press is already the hold.
    engine->arming.arm(HoldButton::Home);
    engine->reference.Teach_MoveToHome_pressed();
    // Counted before any wait: the press has sent the move by the time it returns.
    ASSERT_EQ(received(_JNTMOVE).size(), 1u);
    ASSERT_TRUE(wait_idle());
    engine->reference.Teach_MoveToHome_released();
    // The robot stood still before the release, yet the arrival is announced only there, together
    // with the disarming.
    EXPECT_TRUE(has_box(engine->view, {"Home Position", "Arrived Home Position"}));
    EXPECT_FALSE(engine->arming.armed(HoldButton::Home));
}

TEST_F(MoveToSim, AHandAlignmentMoveToSaysHandAligned) {
    // Joints 1, 4 and 6 at 0 leave Rz on a multiple of 90 (the Move-to test also tests Rz),
    // and J5 at 88 gives an Ry of 2 that aligns to 0.
    sim.request({{"op", "set"}, {"joints", QJsonArray{0, 10, 10, 0, 88, 0}}});
    // This kind of Move-to aligns the hand, and its arrival has a text of its own instead of
    // "Target Arrived".
    engine->state.moveto_mode = MOVETO_HND;
    // Both readings date from before the joints were set above, so the fields show the old pose
    // and not the one the robot is in now.
    TargetFieldTexts fields = fields_of(start_pos, start_jnt);
    move_to(fields);
    EXPECT_EQ(received(_CPMOVE).size(), 1u);
    EXPECT_TRUE(has_box(engine->view, {"MoveTo", "Hand Aligned"}));
}

TEST_F(MoveToSim, AHoldWithNoRowsSaysNoTargetAndDisarms) {
    for (const HoldButton button : {HoldButton::Cycle, HoldButton::Step}) {
        // Arming directly makes the press a hold, the case in which missing rows matter. No
        // threads run, so the box has to come from the press itself.
        engine->arming.arm(button);
        if (button == HoldButton::Cycle) {
            engine->path.Teach_run_target_Cycle_pressed();
        } else {
            engine->path.Teach_run_target_Step_pressed(std::nullopt);
        }
        const char* title = button == HoldButton::Cycle ? "Path Check (Cycle)" : "Path Check (Step)";
        EXPECT_TRUE(has_box(engine->view, {title, "No Target"})) << title;
        EXPECT_FALSE(engine->arming.armed(button)) << title;
        // The press must not leave an activity claimed, or the loop would have a path check to
        // serve without any rows.
        EXPECT_EQ(engine->state.activity.get(), Activity::None) << title;
    }
}

TEST_F(MoveToSim, ARefusedPitchStepShowsTheControllersTextInAnErrBox) {
    engine->state.speeds.update([](SpeedSettings& s) { s.pitch_mode = true; });
    engine->state.mode = MODE_JNTMOVE;
    fail_next(_JNTMOVE, 3, 12);
    // The refusal arrives within this call, so the box and the abort can be checked while the
    // button is still down.
    engine->jog.jog_ready({0.2, 0, 0, 0, 0, 0}, MODE_JNTMOVE, 2);
    EXPECT_TRUE(has_box(engine->view, {"ERR!", remedied(command_error_text(3, 12), 3, 12)}));
    // Counted before the release, so this abort is the answer to the refusal.
    EXPECT_EQ(received(_ABORTM).size(), 1u);
    engine->jog.jog_released(2);
    EXPECT_EQ(sim_depth(), 0);
}

TEST_F(MoveToSim, ARefusedJointToCartesianConversionRollsTheFieldsBack) {
    engine->state.moveto_mode = MOVETO_PTP;
    engine->state.mode = MODE_JNTMOVE;
    JointReading target = start_jnt;
    target[0] += 10.0;
    // The counterpart of the refused `_R2J_MT`: in joint mode the target is converted to Cartesian
    // values. The joint target alone would be enough to move, but the move still waits for the
    // conversion and is not sent without it.
    fail_next(_J2R, 3, 12);
    move_to(fields_of(start_pos, target));
    // This direction has the text without the trailing 1, which tells the two failed conversions
    // apart.
    EXPECT_TRUE(has_box(engine->view, {"ERR!", remedied("Target Position Error", 3, 12)}));
    EXPECT_EQ(engine->view.read(&RecordingView::rollbacks), 1);
    EXPECT_TRUE(received(_JNTMOVE).empty());
}

}  // namespace
