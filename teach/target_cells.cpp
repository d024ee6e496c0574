/*
 * Tests the position and joint cells of teach records and words the refusal for a record that
 * lacks one of them or holds something other than a finite number there. For a single record, the
 * bad cells are collected first and then joined into one sentence. For a whole table, the columns
 * are tested in place and only failing rows go through the single-record path, so both paths must
 * apply the same test.
 */
#include "teach/target_cells.h"

#include "teach/teach_labels.h"
#include "teach/temp_teach_data.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace pendant::teach {

std::vector<BadTargetCell> bad_target_cells(const TeachRecord& record) {
    std::vector<BadTargetCell> bad;
    const auto check = [&](std::span<const std::string_view> columns) {
        for (const std::string_view column : columns) {
            const auto found = record.find(column);
            if (found == record.end()) {
                bad.push_back({column, "no cell"});
                continue;
            }
            // Having a value is not enough: number() can yield NaN or an infinity, which no target
            // can use.
            const std::optional<double> value = found->second.number();
            if (!value || !std::isfinite(*value)) bad.push_back({column, found->second.describe()});
        }
    };
    check(POSITION_LABELS);
    check(JOINT_LABELS);
    return bad;
}

std::optional<std::string> target_refusal(const TeachRecord& record) {
    const std::vector<BadTargetCell> bad = bad_target_cells(record);
    if (bad.empty()) return std::nullopt;
    const auto name = record.find(LBLPositionName);
    const auto array = record.find(LBLArrayIndex);
    // A record without a name or array index still gets its refusal: an empty cell stands in for
    // the absent one.
    const std::string display = tempTeachData::_fn_PositionName(name != record.end() ? name->second : TeachCell(),
                                                                array != record.end() ? array->second : TeachCell());
    std::string text = "Record \"" + display + "\" cannot be a motion target: ";
    for (std::size_t i = 0; i < bad.size(); ++i) {
        // With three bad cells, i = 1 puts ", " and i = 2 puts " and ", giving "A ..., B ... and C
        // ...".
        if (i > 0) text += i + 1 == bad.size() ? " and " : ", ";
        text.append(bad[i].column).append(" holds ").append(bad[i].value);
    }
    return text + (bad.size() == 1 ? ", not a number." : ", not numbers.");
}

std::vector<std::optional<std::string>> target_refusals(const TeachTable& table) {
    // The coordinate columns found once; a table without one of them refuses every row.
    std::vector<const std::vector<TeachCell>*> coordinates;
    bool every_column = true;
    for (const auto columns :
         {std::span<const std::string_view>(POSITION_LABELS), std::span<const std::string_view>(JOINT_LABELS)}) {
        for (const std::string_view column : columns) {
            if (table.has_column(column)) {
                coordinates.push_back(&table.column(column));
            } else {
                every_column = false;
            }
        }
    }
    std::vector<std::optional<std::string>> refusals(table.row_count());
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        // every_column comes first, so a missing column sends each row to target_refusal without
        // reading the cells.
        const bool finite = every_column && std::all_of(coordinates.begin(), coordinates.end(), [&](const auto* cells) {
                                const std::optional<double> value = (*cells)[row].number();
                                return value && std::isfinite(*value);
                            });
        // Every coordinate a finite number: nothing to refuse, and no record to build.
        if (!finite) refusals[row] = target_refusal(table.record(row));
    }
    return refusals;
}

}  // namespace pendant::teach
