#include "teach/tool_offset_rows.h"

#include "teach/kvp_exception.h"
#include "teach/teach_labels.h"

#include <cmath>
#include <string>

namespace pendant::teach {

std::optional<ToolOffsetValues> tool_offsets_of(const TeachTable& tools, int tool) {
    if (tool < kFirstTool || tool > kLastTool) return std::nullopt;
    const auto row = static_cast<std::size_t>(tool - 1);
    if (row >= tools.row_count()) return std::nullopt;
    ToolOffsetValues values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (!tools.has_column(OFFSET_LABELS[k])) return std::nullopt;
        const std::optional<double> value = tools.at(row, OFFSET_LABELS[k]).number();
        if (!value || !std::isfinite(*value)) return std::nullopt;
        values[k] = *value;
    }
    return values;
}

void set_tool_offsets(TeachTable& tools, int tool, const ToolOffsetValues& values) {
    if (tool < kFirstTool || tool > kLastTool) {
        throw TeachTableError("tool " + std::to_string(tool) + " is not one of the tools " +
                              std::to_string(kFirstTool) + " to " + std::to_string(kLastTool));
    }
    const auto row = static_cast<std::size_t>(tool - 1);
    while (tools.row_count() <= row) {
        const std::size_t added = tools.append_row();
        tools.set(added, LBLSourceIndex, TeachCell(static_cast<std::int64_t>(added + 1)));
        tools.set(added, LBLRobotNo, TeachCell(std::int64_t{1}));
        tools.set(added, LBLDescription, TeachCell(std::string()));
    }
    for (std::size_t k = 0; k < values.size(); ++k) tools.set(row, OFFSET_LABELS[k], TeachCell(values[k]));
}

}  // namespace pendant::teach
