// The tool offsets a teach file holds. Tool n (1 to 8) is the record in place n-1 of the file's
// tool offset table and exists only when that record holds six finite offsets: a tool the file
// does not hold has no offsets at all, never zeros nor another file's values.
// Thread rules: none of its own (plain functions on a table).
#pragma once

#include "teach/teach_table.h"

#include <array>
#include <optional>

namespace pendant::teach {

// X, Y, Z in millimetres, Rz, Ry, Rx in degrees.
using ToolOffsetValues = std::array<double, 6>;

inline constexpr int kFirstTool = 1;
inline constexpr int kLastTool = 8;

// Tool `tool`'s offsets, or nothing when the table does not hold that tool.
[[nodiscard]] std::optional<ToolOffsetValues> tool_offsets_of(const TeachTable& tools, int tool);

// Writes tool `tool`'s offsets into its record. The records of lower tools the table does not
// have yet are added with their number and no offsets (they stay tools the file does not hold);
// a new record gets the offset record's defaults. Throws TeachTableError for a tool outside
// kFirstTool to kLastTool.
void set_tool_offsets(TeachTable& tools, int tool, const ToolOffsetValues& values);

}  // namespace pendant::teach
