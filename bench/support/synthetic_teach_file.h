// A teach file of `records` varied records (every column set, a few descriptions with
// non-ASCII text), the same for every benchmark that reads or writes teach files.
#pragma once

#include "teach/teach_document.h"
#include "teach/teach_labels.h"
#include "teach/temp_teach_data.h"

#include <string>

namespace pendant::bench {

// Fills a TeachTable in memory and returns the text teach_file_text makes of it; writing it to
// disk is left to the caller. Values depend on the row number alone, with no clock or random
// source, so equal `records` give equal tables. Zero records leave the table empty.
inline std::string synthetic_teach_file(int records) {
    using namespace pendant::teach;
    TeachFileContents contents;
    contents.version = 100;
    TeachTable& table = contents.teach_data;
    for (int i = 0; i < records; ++i) {
        const std::size_t row = table.append_row();
        const double f = i * 0.731;
        table.set(row, LBLSourceIndex, i + 1);
        // Ten rows share a name and differ by array index: row 27 is point_2 with index 7, shown
        // as "point_2 [7]" in the display name below.
        table.set(row, LBLPositionName, "point_" + std::to_string(i / 10));
        table.set(row, LBLArrayIndex, i % 10);
        table.set(row, LBLDataType, 1 + i % 2);
        table.set(row, LBLReplace, i % 3 == 0 ? 1 : 0);
        table.set(row, LBLDateTime, "2024-03-05 09:07:30");
        // Row 100 has f = 73.1, so its first column is -177.025 and its sixth 188.475: both signs
        // and fractional digits occur.
        for (std::size_t k = 0; k < 6; ++k)
            table.set(row, POSITION_LABELS[k], f * static_cast<double>(k + 1) - 250.125);
        table.set(row, LBLPosPosture, i % 8);
        table.set(row, LBLPosMulti, 0x1F0);
        for (std::size_t k = 0; k < 6; ++k) table.set(row, JOINT_LABELS[k], f / static_cast<double>(k + 3));
        for (const auto label : PULSE_LABELS) table.set(row, label, 1000 * i);
        table.set(row, LBLVarInt, 0);
        table.set(row, LBLVarFloat, 0.0);
        table.set(row, LBLFrameNo, 0);
        table.set(row, LBLToolNo, i % 9);
        table.set(row, LBLRobotNo, 1);
        // The two escaped bytes are one accented letter in UTF-8; rows 0, 5, 10 and so on carry
        // it.
        table.set(row, LBLDescription, i % 5 == 0 ? "pick caf\xC3\xA9" : "");
        table.set(row, DSPLBLPositionName, "point_" + std::to_string(i / 10) + " [" + std::to_string(i % 10) + "]");
    }
    return teach_file_text(contents, "bench");
}

}  // namespace pendant::bench
