// Constants of the jog engine: coordinate modes, jog phases, move-to kinds, the speeds at
// 100 %, the IK solver options of the multi-turn commands and the target record columns.
#pragma once

#include <cstdint>

namespace pendant {

inline constexpr int MODE_JNTMOVE = 0;  // coordinate mode: joints
inline constexpr int MODE_CPMOVE = 1;   // coordinate mode: Cartesian
inline constexpr int MODE_IDLE = 0;     // no continuous jog has started yet
inline constexpr int MODE_JOG = 1;      // continuous jogging (set at the first continuous jog)
inline constexpr int MOVETO_HND = 0;    // move-to kind: hand alignment
inline constexpr int MOVETO_LIN = 1;    // move-to kind: linear
inline constexpr int MOVETO_PTP = 2;    // move-to kind: point to point
inline constexpr int JOG_FIRST = 0;     // no continuous jog runs
inline constexpr int JOG_MID = 1;       // a continuous jog runs

inline constexpr double MOVE_CP_SPD = 100;      // linear move speed at 100 %, mm/s
inline constexpr double JNT_SPD = 6;            // joint and PTP move speed at 100 %
inline constexpr double JOG_CP_SPD = 50;        // Cartesian jog translation speed at 100 %, mm/s
inline constexpr double JOG_CP_SPD_ROT = 0.05;  // Cartesian jog rotation speed at 100 %
inline constexpr double MOVE_POSE_SPD = 50.0;   // pose speed at 100 %, sent with slspeed

inline constexpr double PITCH_CP_SPD = 40;         // speed of a translation pitch step
inline constexpr double PITCH_CP_SPD_ROT = 0.002;  // speed of a rotation pitch step
inline constexpr double PITCH_JNT_SPD = 10;        // speed of a joint pitch step
// While an alarm flag is down the jog and pitch speeds are cut to this share.
inline constexpr double LOW_SPEED_FACTOR = 0.4;
// The controller's queue is kept at most this deep while a jog button is held.
inline constexpr int JOG_QUEUE_DEPTH = 4;

// IK solver options of ptpmove_mt and r2j_mt.
inline constexpr std::int64_t IK_OPTION_USE_CC = 0x11111111;   // multi-turn digits bind every joint
inline constexpr std::int64_t IK_OPTION_NO_CC = 0x11000000;    // only J5 and J6 follow the digits
inline constexpr std::int64_t IK_OPTION_CONVERT = 0xFF000000;  // target conversion for display
// A multi-turn value that names no turns: the controller picks the solution itself.
inline constexpr std::int64_t MULTITURN_FREE = 0xFF000000;

inline constexpr int RECORD_NAME_IDX = 0;
inline constexpr int RECORD_TYPE_IDX = 1;
inline constexpr int RECORD_PATH_IDX = 2;
inline constexpr int RECORD_X_J1_IDX = 3;
inline constexpr int RECORD_Y_J2_IDX = 4;
inline constexpr int RECORD_Z_J3_IDX = 5;
inline constexpr int RECORD_RZ_J4_IDX = 6;
inline constexpr int RECORD_RY_J5_IDX = 7;
inline constexpr int RECORD_RX_J6_IDX = 8;
inline constexpr int RECORD_POSTURE_IDX = 9;
inline constexpr int RECORD_CC_IDX = 10;
inline constexpr int RECORD_COLUMNS = 11;

// Depth of each move-back history.
inline constexpr int MOVE_BACK_HISTORY_SIZE = 100000;

}  // namespace pendant
