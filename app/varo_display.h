// What the screen shows for a status record: the position texts, the 7-segment status texts,
// the controller status box for each system status, the program list built from the
// controller's home folder, and the pendant load texts. Pure code, tested without widgets.
#pragma once

#include "app/varo_record.h"

#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace pendant {

// The 14 position widgets in the order X, Y, Z, RZ, RY, RX, posture, multi-turn, J1..J6.
inline const std::array<const char*, 14> kPositionWidgets = {
    "Tch_Cur_X",  "Tch_Cur_Y",  "Tch_Cur_Z",  "Tch_Cur_RZ", "Tch_Cur_RY", "Tch_Cur_RX", "Tch_Cur_Posture",
    "Tch_Cur_Mt", "Tch_Cur_J1", "Tch_Cur_J2", "Tch_Cur_J3", "Tch_Cur_J4", "Tch_Cur_J5", "Tch_Cur_J6"};

// The texts of the 14 position widgets: coordinates and joints "%0.3f", the posture as
// received, the multi-turn value "0x%06X".
[[nodiscard]] std::array<QString, 14> position_texts(const teach::RobotPosition& position);
// "0x" and at least six upper-case hexadecimal digits; a negative value keeps its sign
// ("0x-00001"), as the controller tools print it.
[[nodiscard]] QString multi_turn_text(std::int64_t value);

// `SS_7seg`: the 7-segment text of a system status, with the error code in the statuses
// 10-13 ("E05"). Statuses outside 0-13 have no 7-segment text: "" is returned.
[[nodiscard]] QString SS_7seg(int system_status, int error_code);

// The controller status box for one system status.
struct SystemStatusView {
    QString text;                // controllerStatusLbl
    bool reset_enabled = false;  // controllerResetBtn, only for a program error (status 10)
    bool critical = false;       // status 11: lock the pendant down
    bool encoder_reset = false;  // status 3: open the encoder reset wizard
    bool unknown = false;        // a status or error code this pendant has no text for
};
[[nodiscard]] SystemStatusView system_status_view(int system_status, int error_code);

// The controller status box while no live status record arrives.
inline constexpr const char* kNoDataText = "NO DATA";
// What the position widgets show while the position is not live.
inline constexpr const char* kNoPositionText = "---";
// The status line when a status pass failed; good records clear it again.
inline constexpr const char* kStatusLostText = "Controller status lost";

// One entry of the program list: "01." and the program name without ".py".
struct ProgramEntry {
    QString number;
    QString name;
    bool operator==(const ProgramEntry&) const = default;
};
// The program list from the lines of "ls" in the controller's home folder: names whose first
// ".py" is at their very end, numbered in listing order.
[[nodiscard]] std::vector<ProgramEntry> program_entries(const std::vector<std::string>& ls_lines);
// The fixed entry of the default list.
[[nodiscard]] ProgramEntry default_list_entry();

// The pendant load as shown: temperature with "℃", CPU with "%", memory in GiB (the unit the
// figure really has).
struct PendantLoadTexts {
    QString temperature;
    QString cpu;
    QString memory;
};
[[nodiscard]] PendantLoadTexts pendant_load_texts(const QString& temperature, const QString& cpu,
                                                  const QString& memory_gib);

// What the Pendant panel shows where there is no pendant board to measure: zeros there would
// read as a broken board.
inline constexpr const char* kLoadNotMeasuredText = "not measured on the desktop";

// At this board temperature (degrees Celsius) and above the status line warns.
inline constexpr double kTemperatureWarning = 73.0;
inline constexpr const char* kTemperatureWarningText = "Pendant Temperature Warning";

}  // namespace pendant
