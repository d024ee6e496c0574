// Which tools a teach file holds and how one tool's offsets are written into its tool table.
#include "teach/tool_offset_rows.h"

#include "teach/kvp_exception.h"
#include "teach/teach_labels.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace pendant::teach {
namespace {

// A tool table of `rows` records, tool n holding the offsets n, n+1, ... n+5.
TeachTable tools_table(std::size_t rows) {
    TeachTable table;
    for (std::size_t r = 0; r < rows; ++r) {
        table.append_row();
        // Tools count from 1 and rows from 0, so tool n has its record in row n - 1.
        table.set(r, LBLSourceIndex, TeachCell(static_cast<std::int64_t>(r + 1)));
        // Tool 2, for example, gets 2, 3, 4, 5, 6 and 7, so the first offset always equals the
        // tool number and shows which row was read.
        for (std::size_t k = 0; k < 6; ++k) table.set(r, OFFSET_LABELS[k], TeachCell(static_cast<double>(r + 1 + k)));
    }
    return table;
}

TEST(ToolOffsetRows, AToolExistsOnlyWithSixFiniteOffsetsInItsRecord) {
    struct Case {
        const char* what;
        std::size_t rows;
        int tool;
        // Edits the finished table before the lookup. Cases that pass {} leave it empty, and
        // calling an empty std::function would throw, hence the test before the call.
        std::function<void(TeachTable&)> change;
        bool held;
    };
    // The edits go to row 1, the record of tool 2, which is the tool these cases ask for. One
    // unusable offset is enough to make the whole tool count as missing, while an integer cell is
    // a usable number.
    const Case cases[] = {
        {"tool 1 of one record", 1, 1, {}, true},
        {"tool 2 beyond the records", 1, 2, {}, false},
        {"tool 0 is no tool", 3, 0, {}, false},
        {"tool 9 is not offered", 8, 9, {}, false},
        {"an empty offset", 2, 2, [](TeachTable& t) { t.at(1, LBLOfsRy) = TeachCell(); }, false},
        {"a NaN offset", 2, 2,
         [](TeachTable& t) { t.at(1, LBLOfsX) = TeachCell(std::numeric_limits<double>::quiet_NaN()); }, false},
        {"an infinite offset", 2, 2,
         [](TeachTable& t) { t.at(1, LBLOfsZ) = TeachCell(std::numeric_limits<double>::infinity()); }, false},
        {"a text offset", 2, 2, [](TeachTable& t) { t.at(1, LBLOfsRx) = TeachCell("x"); }, false},
        {"an integer offset", 2, 2, [](TeachTable& t) { t.at(1, LBLOfsY) = TeachCell(std::int64_t{3}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeachTable table = tools_table(c.rows);
        if (c.change) c.change(table);
        const auto values = tool_offsets_of(table, c.tool);
        EXPECT_EQ(values.has_value(), c.held);
        if (values) {
            EXPECT_EQ((*values)[0], static_cast<double>(c.tool));
        }
    }
    EXPECT_FALSE(tool_offsets_of(TeachTable{}, 1).has_value());
}

TEST(ToolOffsetRows, WritingAToolAddsTheLowerToolsItLacksWithoutOffsets) {
    TeachTable table = tools_table(1);
    // Writing tool 3 into a table with one record grows it to three. The new row 1 gets its source
    // index 2 and robot number 1 but no offsets, so tool 2 still counts as missing and is not read
    // as a tool with zero offsets.
    set_tool_offsets(table, 3, {10.0, 20.0, 30.0, 40.0, 50.0, 60.0});
    ASSERT_EQ(table.row_count(), 3U);
    EXPECT_EQ(tool_offsets_of(table, 1), (ToolOffsetValues{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}));
    EXPECT_FALSE(tool_offsets_of(table, 2).has_value());
    EXPECT_EQ(table.at(1, LBLSourceIndex), TeachCell(std::int64_t{2}));
    EXPECT_EQ(table.at(1, LBLRobotNo), TeachCell(std::int64_t{1}));
    EXPECT_EQ(tool_offsets_of(table, 3), (ToolOffsetValues{10.0, 20.0, 30.0, 40.0, 50.0, 60.0}));

    // An existing record keeps everything but its offsets.
    table.set(0, LBLDescription, TeachCell("gripper"));
    set_tool_offsets(table, 1, {0.5, 0.0, 0.0, 0.0, 0.0, 90.0});
    EXPECT_EQ(table.row_count(), 3U);
    EXPECT_EQ(table.at(0, LBLDescription), TeachCell("gripper"));
    EXPECT_EQ(tool_offsets_of(table, 1), (ToolOffsetValues{0.5, 0.0, 0.0, 0.0, 0.0, 90.0}));

    // Tool numbers outside 1 to 8 throw instead of adding rows.
    EXPECT_THROW(set_tool_offsets(table, 0, {}), TeachTableError);
    EXPECT_THROW(set_tool_offsets(table, 9, {}), TeachTableError);
}

}  // namespace
}  // namespace pendant::teach
