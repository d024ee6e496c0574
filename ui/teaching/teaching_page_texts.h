// The teaching page's texts and number forms: the program list taken from a folder listing,
// the preprocessor's messages in their two forms, the position table's cell texts, the target
// fields' number forms and the tool number read from the tool field. Pure functions.
#pragma once

#include "teach/teach_table.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace pendant {

// Replace refused because the robot's position on screen is not live.
inline constexpr const char* kNoLivePositionText =
    "No live robot position:\nthe controller status is not live,\nnothing was saved";

// The program names of a home-folder listing: a line is kept only when the first ".py" in it
// ends the line; the name is the line without ".py". Each gets its running number text
// ("01.", "10.", "123."), counting on from `count` (which is advanced).
[[nodiscard]] std::vector<std::pair<QString, QString>> program_list_entries(const QStringList& listing, int& count);

// The preprocessor's message for `code` (3001 has none), in the program list's multi-line
// form or the default list's one-line form.
[[nodiscard]] std::optional<QString> preprocessor_message(int code, bool one_line);
// The message of a failed opening.
[[nodiscard]] QString opening_failure_message(const QString& reason, bool one_line);

// The position table's header of display column `label` in the operator's words with its unit
// ("X (mm)", "Rz (deg)", "Posture", "Multi-turn", "J1 (deg)"); the columns whose header the
// page names itself ("idx", "Position Name", "DataType", "DateTime", "i") and any other keep
// the label. The teach file keeps its field names: only the screen says it otherwise.
[[nodiscard]] QString position_table_header(std::string_view label);

// The position table's text for a cell of display column `label`: "idx" padded to 4 digits,
// an integer "PosMulti" as 0x and six hexadecimal digits, everything else as the teach data
// shows it.
[[nodiscard]] QString position_cell_text(std::string_view label, const teach::TeachCell& value);
// The same text in UTF-8 without a copy, written into `room` where it has to be built: for a
// table's worth of cells without an allocation each. The view lasts while the cell and the
// room are unchanged.
[[nodiscard]] std::string_view position_cell_chars(std::string_view label, const teach::TeachCell& value,
                                                   teach::TeachCell::TextRoom& room);
// The viewer's text: as above, with the coordinates in fixed-point with 3 decimals.
[[nodiscard]] QString viewer_cell_text(std::string_view label, const teach::TeachCell& value);

// A coordinate as the target fields show it ("%0.3f"); a multi-turn value as "0x%06X".
[[nodiscard]] QString coordinate_text(double value);
[[nodiscard]] QString multiturn_text(std::int64_t value);

// The whole number formed by all digits of the tool field ("Tool 12" gives 12; none gives 0).
[[nodiscard]] std::int64_t tool_number_from_text(const QString& text);

// The notice for a record whose tool number the tool selector does not offer.
QString unselectable_tool_text(const QString& record, std::int64_t tool);
// A record whose tool the open teach file holds no offsets for: nothing was sent.
QString missing_tool_text(const QString& record, std::int64_t tool, const QString& file_name);

}  // namespace pendant
