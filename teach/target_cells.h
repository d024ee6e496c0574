// Which coordinate cells of a teach record cannot feed a motion target (text, null, a list,
// NaN, an infinity), and the refusal that names the record and those columns.
// Pure functions; any thread.
#pragma once

#include "teach/teach_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pendant::teach {

// A coordinate column (PosX ... PosRx, Jnt1 ... Jnt6) whose cell is not a finite number.
struct BadTargetCell {
    std::string_view column;
    std::string value;  // the cell as a reader sees it: text "x", real nan, an empty cell, ...
};

// The coordinate cells of `record` that are not finite numbers, in column order.
[[nodiscard]] std::vector<BadTargetCell> bad_target_cells(const TeachRecord& record);

// "Record "pick [0]" cannot be a motion target: PosX holds text "x", not a number." for a
// record with bad cells, nothing for one every target may be read from.
[[nodiscard]] std::optional<std::string> target_refusal(const TeachRecord& record);

// The same for every row of `table`, by place, reading its cells in place: a table of ten
// thousand records is checked without a record built for every row.
[[nodiscard]] std::vector<std::optional<std::string>> target_refusals(const TeachTable& table);

}  // namespace pendant::teach
