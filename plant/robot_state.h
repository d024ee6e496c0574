// What the plant sees of the robot: one status record of the controller as plain values (the
// app layer fills it from the poller's record and the screen's context), its metrics for the
// device's birth and which of them changed beyond the dead band since the last data message.
#pragma once

#include "plant/metric.h"

#include <array>
#include <cstdint>
#include <string>

namespace pendant::plant {

struct RobotState {
    std::array<double, 6> coords{};  // X, Y, Z (mm), Rz, Ry, Rx (deg)
    std::array<double, 6> joints{};  // J1 ... J6 (deg)
    std::int64_t posture = 0;
    std::int64_t multi_turn = 0;
    bool servo = false;
    bool emergency_stop = false;
    int key_mode = 0;  // the key switch: 0 automatic, 3 teach
    int system_status = 0;
    int error_code = 0;
    std::string status_text;  // the controller status box's text
    std::string alarms;       // the active alarms, comma-separated ("" for none)
    std::string serial;       // the robot's serial number
    int speed_percent = -1;   // -1: not known
    std::string tool;
    std::string program;         // the open teach program ("" for none)
    std::int64_t record_ms = 0;  // when the pendant received the record (ms since the epoch)
    bool operator==(const RobotState&) const = default;
};

// Coordinates and joints that moved less than this (mm or deg) since the last data message are
// not sent again: the last digit of a standing robot's position flickers.
inline constexpr double kDeadBand = 0.01;

// The names of the device's metrics, in birth order.
namespace metric_name {
inline constexpr std::array<const char*, 6> kCoords{"Position/X",  "Position/Y",  "Position/Z",
                                                    "Position/Rz", "Position/Ry", "Position/Rx"};
inline constexpr std::array<const char*, 6> kJoints{"Joint/J1", "Joint/J2", "Joint/J3",
                                                    "Joint/J4", "Joint/J5", "Joint/J6"};
inline constexpr const char* kPosture = "Position/Posture";
inline constexpr const char* kMultiTurn = "Position/Multi-turn";
inline constexpr const char* kServo = "Servo";
inline constexpr const char* kEmergencyStop = "Emergency Stop";
inline constexpr const char* kKeyMode = "Key Switch Mode";
inline constexpr const char* kStatusCode = "System Status/Code";
inline constexpr const char* kStatusText = "System Status/Text";
inline constexpr const char* kSpeed = "Speed %";
inline constexpr const char* kTool = "Tool";
inline constexpr const char* kProgram = "Open Program";
inline constexpr const char* kAlarms = "Active Alarms";
inline constexpr const char* kStatusAge = "Status Age ms";
}  // namespace metric_name

// Every metric of the device with its value (the birth certificate's list). `now_ms` gives the
// status age.
[[nodiscard]] Metrics robot_metrics(const RobotState& state, std::int64_t now_ms);
// The metrics of `now` that differ from `sent` (coordinates and joints beyond kDeadBand), and
// the status age when any does; empty when nothing changed.
[[nodiscard]] Metrics changed_metrics(const RobotState& sent, const RobotState& now, std::int64_t now_ms);

// `sent` after a data message of changed_metrics(sent, now): every value of `now`, except the
// coordinates and joints that stayed within the dead band (so a slow drift is still sent once it
// adds up).
void take_sent(RobotState& sent, const RobotState& now);

// "teach" or "auto" for the key switch word.
[[nodiscard]] std::string key_mode_text(int mode);

}  // namespace pendant::plant
