#include "teach/target_cells.h"

#include "teach/teach_labels.h"
#include "teach/temp_teach_data.h"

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
    const std::string display = tempTeachData::_fn_PositionName(name != record.end() ? name->second : TeachCell(),
                                                                array != record.end() ? array->second : TeachCell());
    std::string text = "Record \"" + display + "\" cannot be a motion target: ";
    for (std::size_t i = 0; i < bad.size(); ++i) {
        if (i > 0) text += i + 1 == bad.size() ? " and " : ", ";
        text.append(bad[i].column).append(" holds ").append(bad[i].value);
    }
    return text + (bad.size() == 1 ? ", not a number." : ", not numbers.");
}

std::optional<std::string> target_refusal(const TeachTable& table, std::size_t row) {
    const auto finite = [&](std::span<const std::string_view> columns) {
        for (const std::string_view column : columns) {
            const auto index = table.column_index(column);
            if (!index) return false;
            const std::optional<double> value = table.cell(row, *index).number();
            if (!value || !std::isfinite(*value)) return false;
        }
        return true;
    };
    // Every coordinate a finite number: nothing to refuse, and no record to build.
    if (finite(POSITION_LABELS) && finite(JOINT_LABELS)) return std::nullopt;
    return target_refusal(table.record(row));
}

}  // namespace pendant::teach
