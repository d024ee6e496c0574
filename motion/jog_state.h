// The jog engine's state shared by the GUI thread and its three worker threads (jog loop,
// path-check loop, arming timer), in four parts: the jog loop's, the path check's, the hold
// buttons' arming, and the speed settings, plus the one background activity that decides
// which loop may send motion.
// Thread rules: every value is an atomic or is replaced whole; nothing here holds a lock
// except the state log, which only formats a line. The activity changes only through claim()
// (a press) and release_if() (the arming timer, the end of a path).
#pragma once

#include "common/wakeable_sleep.h"
#include "motion/jog_constants.h"
#include "motion/motion_activity.h"
#include "motion/motion_gate.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pendant {

// A Cartesian reading: X, Y, Z (mm), Rz, Ry, Rx (degrees), posture, coordinate value and,
// when read with mark_mt, the multi-turn value.
struct CartesianReading {
    std::array<double, 6> coords{};
    int posture = 0;
    int coord = 1;
    std::optional<std::int64_t> multiturn;
};

using JointReading = std::array<double, 6>;

// One reading of the robot position; a part the controller did not give is empty.
struct PositionReading {
    std::optional<CartesianReading> curpos;
    std::optional<JointReading> curjnt;
};

// What a continuous jog press hands to the jog loop: the per-step increments and the
// reading at the press. Published whole before STOP is cleared.
struct JogRequest {
    int mode = MODE_CPMOVE;  // MODE_CPMOVE: jogpos; MODE_JNTMOVE: jogjnt
    std::array<double, 6> increments{};
    CartesianReading start_pos;  // the reading at press
    JointReading start_jnt{};
};

// Nothing, a finished path (true) or a refused command (false).
enum class PassResult { None, Finished, Refused };

// The continuous jog: written by the jog press and release (GUI thread) and the jog loop.
struct JogLoopState {
    std::atomic<int> last_mode{MODE_CPMOVE};
    std::atomic<int> jog_mode{MODE_IDLE};
    std::atomic<bool> STOP{true};
    std::atomic<int> flag_jog{JOG_FIRST};
    std::atomic<int> jog_cnt{0};
    std::atomic<int> permission_flag{1};  // 1 while the jog loop does not hold the permission
    std::atomic<std::shared_ptr<const JogRequest>> jog_request;
    // The loop's sleep between passes; a press wakes it so the first step goes out at once.
    WakeableSleep pause;
};

// The path check: written by the Cycle and Step presses and releases and the path-check loop.
struct PathCheckState {
    std::atomic<int> path_index{0};
    std::atomic<int> last_path_index{0};
    std::atomic<bool> path_flag{false};
    std::atomic<bool> step_flag{false};
    std::atomic<int> start_cnt{-1};
    std::atomic<bool> errcheck{false};
    // A refusal is kept until the next hold press, so no later pass can make the release
    // test arrival after it.
    std::atomic<PassResult> ret_path_check{PassResult::None};
};

// A hold button's arming: idle, armed (waiting for a hold) or held (its press claimed it).
enum class HoldSlot { Idle, Armed, Held };

// The five hold buttons: the armed slot (0 none, 1 to 5), one idle counter per slot and the
// state of each slot (index 0 unused).
struct ArmingState {
    std::atomic<int> wait_flag{0};
    std::array<std::atomic<int>, 5> button_cnt{};
    std::array<std::atomic<HoldSlot>, 6> hold_slots{};
};

// Speeds for percentage p (1 to 100) and the pitch settings: one value, replaced whole.
struct SpeedSettings {
    int speed_percent = 40;
    double move_cp_spd = MOVE_CP_SPD * 40 / 100;
    double move_pose_spd = MOVE_POSE_SPD * 40 / 100;
    double jnt_spd = JNT_SPD * 40 / 100;
    double jog_cp_spd = JOG_CP_SPD * 40 / 100;
    double jog_cp_spd_rot = JOG_CP_SPD_ROT * 40 / 100;
    bool pitch_mode = false;
    bool last_pitch_mode = false;
    double pitch_cp = 0.1;
    double pitch_jnt = 0.1;

    // These settings with the speeds of percentage p.
    [[nodiscard]] SpeedSettings at_percent(int p) const {
        SpeedSettings s = *this;
        s.speed_percent = p;
        s.move_cp_spd = MOVE_CP_SPD * p / 100;
        s.move_pose_spd = MOVE_POSE_SPD * p / 100;
        s.jnt_spd = JNT_SPD * p / 100;
        s.jog_cp_spd = JOG_CP_SPD * p / 100;
        s.jog_cp_spd_rot = JOG_CP_SPD_ROT * p / 100;
        return s;
    }
};

// The speed settings as the threads share them. Written by the GUI thread only.
class SpeedStore {
public:
    SpeedStore() : value_(std::make_shared<const SpeedSettings>()) {}
    [[nodiscard]] SpeedSettings get() const { return *value_.load(); }
    void set(const SpeedSettings& settings) { value_.store(std::make_shared<const SpeedSettings>(settings)); }
    template <class Change>
    void update(Change change) {
        SpeedSettings next = get();
        change(next);
        set(next);
    }

private:
    std::atomic<std::shared_ptr<const SpeedSettings>> value_;
};

struct JogState;

// Logs the state tables' line (describe(), jog_state_view.h) each time it differs from the
// line logged last.
class JogStateLog {
public:
    void note(const JogState& state);
    [[nodiscard]] std::string last() const;

private:
    mutable std::mutex mutex_;
    std::string last_;
};

struct JogState {
    // The teaching page's coordinate mode; a jog press replaces it for the length of the press.
    std::atomic<int> mode{MODE_CPMOVE};
    std::atomic<int> moveto_mode{MOVETO_HND};
    // The tool choice shown in Tch_Select_Tool, kept by the GUI thread: true for a tool.
    std::atomic<bool> tool_selected{false};

    JogStateLog log;
    ActivityFlag activity{[this] { note_change(); }};
    // The loops send their motion through it; a release passes its barrier before its stop.
    MotionGate gate;
    // The path-check loop stops a motion it no longer sends rows for only through it, while the
    // path still owns the robot; a press that takes the robot passes its barrier (on the command
    // lane) before its motion. No stop-lane work takes it, so a stop waited for inside it ends.
    MotionGate loop_stops;
    JogLoopState loop;
    PathCheckState path;
    ArmingState arming;
    SpeedStore speeds;

    // Writers call this after a change of the activity, the jog's STOP or permission, a path
    // flag or a hold button's slot, so the log shows every change of the state tables.
    void note_change() { log.note(*this); }

    // Speed settings for percentage p (1 to 100).
    void set_speed_percent(int p) {
        speeds.update([p](SpeedSettings& s) { s = s.at_percent(p); });
    }
};

}  // namespace pendant
