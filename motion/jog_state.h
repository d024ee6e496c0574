// The jog engine's state shared by the GUI thread and its three worker threads (jog loop,
// path-check loop, arming timer): every value is an atomic, each list is replaced whole.
// Thread rules: any thread may read or write any member; nothing here holds a lock.
#pragma once

#include "motion/jog_constants.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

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
    int mode = MODE_CPMOVE;          // MODE_CPMOVE: jogpos; MODE_JNTMOVE: jogjnt
    std::array<double, 6> increments{};
    CartesianReading start_pos;      // the reading at press
    JointReading start_jnt{};
};

// Nothing, a finished path (true) or a refused command (false).
enum class PassResult { None, Finished, Refused };

struct JogState {
    // Coordinate mode and the jog activity.
    std::atomic<int> mode{MODE_CPMOVE};
    std::atomic<int> last_mode{MODE_CPMOVE};
    std::atomic<int> jog_mode{MODE_IDLE};
    std::atomic<bool> STOP{true};
    std::atomic<int> flag_jog{JOG_FIRST};
    std::atomic<int> jog_cnt{0};
    std::atomic<int> permission_flag{1};  // 1 while the jog loop does not hold the permission
    std::atomic<int> thread_flag{-1};     // 0 jog loop, 1 cycle, 2 step, -1 none
    std::atomic<std::shared_ptr<const JogRequest>> jog_request;

    // Speeds (p is the speed percentage) and pitch settings.
    std::atomic<int> speed_percent{40};
    std::atomic<double> move_cp_spd{MOVE_CP_SPD * 40 / 100};
    std::atomic<double> move_pose_spd{MOVE_POSE_SPD * 40 / 100};
    std::atomic<double> jnt_spd{JNT_SPD * 40 / 100};
    std::atomic<double> jog_cp_spd{JOG_CP_SPD * 40 / 100};
    std::atomic<double> jog_cp_spd_rot{JOG_CP_SPD_ROT * 40 / 100};
    std::atomic<bool> pitch_mode{false};
    std::atomic<bool> last_pitch_mode{false};
    std::atomic<double> pitch_cp{0.1};
    std::atomic<double> pitch_jnt{0.1};

    // The tool choice shown in Tch_Select_Tool, kept by the GUI thread: true for a tool.
    std::atomic<bool> tool_selected{false};

    // Hold-button arming: the armed slot (0 none, 1 to 5) and one idle counter per slot.
    std::atomic<int> wait_flag{0};
    std::array<std::atomic<int>, 5> button_cnt{};
    // Armed state of each hold button by slot (index 0 unused); mirrors its caption.
    std::array<std::atomic<bool>, 6> armed{};

    // Move-to.
    std::atomic<int> moveto_mode{MOVETO_HND};

    // Path check.
    std::atomic<int> path_index{0};
    std::atomic<int> last_path_index{0};
    std::atomic<bool> path_flag{false};
    std::atomic<bool> step_flag{false};
    std::atomic<int> start_cnt{-1};
    std::atomic<bool> errcheck{false};
    std::atomic<PassResult> ret_path_check{PassResult::None};

    // Speed settings for percentage p (1 to 100).
    void set_speed_percent(int p) {
        speed_percent = p;
        move_cp_spd = MOVE_CP_SPD * p / 100;
        move_pose_spd = MOVE_POSE_SPD * p / 100;
        jnt_spd = JNT_SPD * p / 100;
        jog_cp_spd = JOG_CP_SPD * p / 100;
        jog_cp_spd_rot = JOG_CP_SPD_ROT * p / 100;
    }
};

}  // namespace pendant
