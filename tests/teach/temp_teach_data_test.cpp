// The teach data model: loading with normalised columns and display texts, teaching a
// position from one whole snapshot of the robot position, and saving.
#include "teach/teach_labels.h"
#include "teach/target_cells.h"
#include "teach/temp_teach_data.h"
#include "tests/support/temp_dir.h"
#include "tests/teach/teach_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace pendant::teach {
namespace {

using test::blocks_of;
using test::FileBlocks;
using test::first_difference;
using test::read_bytes;
using test::teach_fixture;
using test::TempDir;
using test::write_bytes;

// Checks how tempTeachData loads a teach file into tables, teaches a position into one record and
// saves it. The fixture tests work in a temporary folder, open a file by its relative name, and
// then compare the model in memory, a second model loaded from disk, or the raw bytes. The path
// under test runs from setCurPositionList, which holds the latest robot position, through
// setCurIndex, which selects a row and takes a snapshot of it, to replace, which writes the
// position into that row and saves. The remaining tests need no such folder: they cover display
// texts, the refusal of unusable motion targets, and the shipped template.
bool is_clock_text(const std::string& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    return form.match(QString::fromStdString(text)).hasMatch();
}

// A working folder holding copies of the fixtures; the model reads names relative to it.
class TeachModel : public ::testing::Test {
protected:
    // The old working folder is remembered before the switch so that TearDown can return to it.
    // TearDown runs before the members are destroyed, so dir_ is no longer the current folder when
    // it goes.
    void SetUp() override {
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        // Tests overwrite these files through replace and writeDataFrame, so they get copies and
        // the shared fixtures stay as they are.
        for (const char* name : {"current_layout_pick", "old_layout_pick"}) {
            write_bytes(dir_.file_std(name), read_bytes(teach_fixture(name)));
        }
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    TempDir dir_;
    QString previous_;
};

TEST_F(TeachModel, LoadNormalisesColumnsAndKeepsTheFilesStamps) {
    // The third record lacks "Array" and "Description": they read as -1 and "".
    QByteArray text = read_bytes("current_layout_pick");
    // QByteArray::replace changes every match and reports nothing when there is none, so the
    // pattern must follow the fixture's spacing exactly.
    text.replace("\"Array\": -1,", "");
    // The doubled backslashes match the escape sequences as they are spelled in the file, not the
    // control characters they stand for.
    text.replace("\"Description\": \"\\u007f ctrl \\u0001\",", "");
    write_bytes(dir_.file_std("pick"), text);

    tempTeachData model("pick");
    const TeachTable& data = model.get_dataFrame();
    // The display name joins name and array index: index 0 still gets its brackets, while the -1
    // filled in for the third record leaves plain "home".
    EXPECT_EQ(data.at(0, DSPLBLPositionName), TeachCell("pick [0]"));
    EXPECT_EQ(data.at(2, DSPLBLPositionName), TeachCell("home"));
    EXPECT_EQ(data.at(2, LBLArrayIndex), TeachCell(-1));
    EXPECT_EQ(data.at(2, LBLDescription), TeachCell(""));
    // This value does not fit in 32 bits, so the pulse cells have to keep 64-bit whole numbers.
    EXPECT_EQ(data.at(2, LBLPls1), TeachCell(std::int64_t{123456789012}));
    // Loading keeps when each record was taught: the file's stamps, not the time of loading.
    EXPECT_EQ(data.at(0, LBLDateTime), TeachCell(""));
    EXPECT_EQ(data.at(1, LBLDateTime), TeachCell("2024-03-05 09:07:30"));
    EXPECT_EQ(model.get_sVer(), TeachCell("100"));
    EXPECT_EQ(model.get_dispDataFrame().column_count(), 19U);
    EXPECT_EQ(model.get_dispDataFrameList().at(2).at(1), TeachCell("home"));

    // After a save the two filled-in cells must read the same, whether they were stored in the
    // file or filled in again on loading.
    model.get_ztf().writeDataFrame();
    tempTeachData reread("pick");
    EXPECT_EQ(reread.get_dataFrame().at(2, LBLDescription), TeachCell(""));
    EXPECT_EQ(reread.get_dataFrame().at(2, LBLArrayIndex), TeachCell(-1));
}

TEST_F(TeachModel, OlderLayoutLoadsWithDisplayNamesOfItsElements) {
    tempTeachData model("old_layout_pick");
    EXPECT_EQ(model.get_NameList().size(), 7U);
    const auto rows = model.get_dispDataFrameList();
    // Column 1 of a display row is the display name, built here from the element names and indexes
    // of the older layout.
    EXPECT_EQ(rows.at(0).at(1), TeachCell("home [0]"));
    EXPECT_EQ(rows.at(2).at(1), TeachCell("grid [1]"));
}

TEST_F(TeachModel, FilesThatCannotBeTaughtAreRefused) {
    // This is well-formed JSON with all its sections, so the refusal comes from the absence of any
    // teach record and not from a parse error.
    write_bytes(dir_.file_std("empty"), R"({"version": 100, "teach_data": [], "frame_offset": [], "tool_offset": []})");
    // A try block is used in place of EXPECT_THROW because the message is checked too; ADD_FAILURE
    // is reached only when the constructor does not throw.
    try {
        tempTeachData model("empty");
        ADD_FAILURE() << "an empty teach file was accepted";
    } catch (const KVP_Error& error) {
        EXPECT_STREQ(error.what(), "Teaching file format is incorrect.\n  file : empty");
    }

    QByteArray text = read_bytes("current_layout_pick");
    // The key is renamed wherever it occurs, so no record has the column. Unlike an "Array"
    // missing from one record, this is not filled in, and the error must name the column.
    text.replace("\"Pls3\"", "\"Pls3x\"");
    write_bytes(dir_.file_std("no_pls3"), text);
    try {
        tempTeachData model("no_pls3");
        ADD_FAILURE() << "a file without Pls3 was accepted";
    } catch (const TeachFileError& error) {
        EXPECT_NE(std::string(error.what()).find("\"Pls3\""), std::string::npos) << error.what();
    }

    text = read_bytes("current_layout_pick");
    text.replace("\"DataType\": 2,", "\"DataType\": \"two\",");
    write_bytes(dir_.file_std("bad_type"), text);
    try {
        tempTeachData model("bad_type");
        ADD_FAILURE() << "a text data type was accepted";
    } catch (const TeachFileError& error) {
        EXPECT_NE(std::string(error.what()).find("DataType"), std::string::npos) << error.what();
        // The message must give the row as well as the column, so that the bad record can be found
        // in a long file.
        EXPECT_NE(std::string(error.what()).find("row 1"), std::string::npos) << error.what();
    }

    // A whole number the pendant cannot hold is named as such, not as a fraction.
    for (const char* number : {"9223372036854775808", "18446744073709551616"}) {
        text = read_bytes("current_layout_pick");
        text.replace("\"DataType\": 2,", QByteArray("\"DataType\": ") + number + ",");
        write_bytes(dir_.file_std("huge_type"), text);
        try {
            tempTeachData model("huge_type");
            ADD_FAILURE() << number << " was accepted";
        } catch (const TeachFileError& error) {
            EXPECT_NE(std::string(error.what()).find("outside the range"), std::string::npos) << error.what();
        }
    }
}

TEST(TeachDisplay, CellTextsAndDisplayNames) {
    struct Case {
        std::string_view label;
        TeachCell value;
        const char* text;
    };
    // The column label decides how a value is shown: 0 is "-" for a data type or a replace state,
    // and -1 is empty for an array index. Numbers without a text of their own, such as data type 9
    // or replace state 2, give "?", while a cell that already holds text passes through unchanged.
    // A whole double keeps its decimal, so 3.0 is "3.0".
    const Case cases[] = {
        {LBLDataType, 1, "Position"},   {LBLDataType, 6, "Frame"},
        {LBLDataType, 9, "?"},          {LBLDataType, "Joint", "Joint"},
        {LBLDataType, 0, "-"},          {LBLReplace, 0, "-"},
        {LBLReplace, 1, "Finish"},      {LBLReplace, 2, "?"},
        {LBLArrayIndex, -1, ""},        {LBLArrayIndex, 2, "[2]"},
        {LBLDateTime, TeachCell(), ""}, {LBLDateTime, "2024-01-02 03:04:05", "2024-01-02 03:04:05"},
        {LBLPosX, 3.0, "3.0"},          {LBLPosX, 12.5, "12.5"},
        {LBLPosMulti, 496, "496"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tempTeachData::_getDataFrameStrings(c.label, c.value), c.text)
            << c.label << " " << c.value.describe();
    }
    EXPECT_EQ(tempTeachData::_fn_PositionName("pick", 2), "pick [2]");
    EXPECT_EQ(tempTeachData::_fn_PositionName("pick", 0), "pick [0]");
    // An index of -1 and an empty index cell both mean a single position, which is shown without
    // brackets.
    EXPECT_EQ(tempTeachData::_fn_PositionName("pick", -1), "pick");
    EXPECT_EQ(tempTeachData::_fn_PositionName("pick", TeachCell()), "pick");
    // An index stored as a double is shown as a whole number, so 3.0 gives "[3]" and not "[3.0]".
    EXPECT_EQ(tempTeachData::_fn_PositionName("pick", 3.0), "pick [3]");
    EXPECT_EQ(tempTeachData::_fn_PositionName(TeachCell(), -1), "");
}

// Only finite numbers feed a motion target; any other coordinate cell makes the record
// refuse, naming itself and the column.
TEST(TeachTargetCells, ACoordinateThatIsNotAFiniteNumberRefusesTheRecord) {
    const auto record_with = [](const TeachCell& x) {
        TeachRecord record{{std::string(LBLPositionName), TeachCell("pick")},
                           {std::string(LBLArrayIndex), TeachCell(2)}};
        // PosX is set after both loops so that neither can overwrite the cell under test. The
        // joints hold integer cells on purpose: whole numbers are accepted as coordinates just as
        // doubles are.
        for (const auto column : POSITION_LABELS) record[std::string(column)] = TeachCell(1.5);
        for (const auto column : JOINT_LABELS) record[std::string(column)] = TeachCell(std::int64_t{-3});
        record[std::string(LBLPosX)] = x;
        return record;
    };
    // The same record as the second row of a table, read in place, answers the same.
    const auto in_table = [](const TeachRecord& record) {
        // The record goes into row 1 behind a row without values, so an answer taken from the
        // wrong row would not match the one for the single record.
        TeachTable table;
        table.append_row();
        table.append_row();
        for (const auto& [column, cell] : record) table.set(1, column, cell);
        return target_refusals(table).at(1);
    };
    // Zero is a valid coordinate and must not be mistaken for a missing one.
    EXPECT_EQ(target_refusal(record_with(TeachCell(0.0))), std::nullopt);
    EXPECT_EQ(in_table(record_with(TeachCell(0.0))), std::nullopt);
    // The cells are text, empty, NaN, infinity and a JSON array. NaN and infinity are stored as
    // doubles, so checking the cell's type alone would let them through.
    const TeachCell not_numbers[] = {TeachCell("x"), TeachCell(), TeachCell(std::nan("")),
                                     TeachCell(std::numeric_limits<double>::infinity()),
                                     TeachCell::from_json(rapidjson::Value(rapidjson::kArrayType))};
    for (const TeachCell& cell : not_numbers) {
        SCOPED_TRACE(cell.describe());
        const auto refusal = target_refusal(record_with(cell));
        ASSERT_TRUE(refusal.has_value());
        // The record is named by its display name, here "pick" with index 2, and the offending
        // cell by its own describe text.
        EXPECT_EQ(*refusal,
                  "Record \"pick [2]\" cannot be a motion target: PosX holds " + cell.describe() + ", not a number.");
        EXPECT_EQ(in_table(record_with(cell)), refusal);
    }
    // A table without a coordinate column refuses every row, naming the column.
    TeachRecord without_x = record_with(TeachCell(0.0));
    // Without this entry the table built from the record never gets a PosX column, which differs
    // from having the column with an empty cell.
    without_x.erase(std::string(LBLPosX));
    const auto missing = in_table(without_x);
    ASSERT_TRUE(missing.has_value());
    EXPECT_NE(missing->find("PosX"), std::string::npos) << *missing;
}

TEST_F(TeachModel, ReplaceTeachesTheWholeSnapshotIntoTheCurrentRowAndSaves) {
    tempTeachData model("current_layout_pick");
    model.setCurIndex(1);  // a Joint record
    // Taken from the snapshot of row 1 and kept, to show further down that replace does not touch
    // that snapshot.
    const double j1_before = model.getCurTD_JointList()[0];

    // Before the first status line everything taught is 0.
    model.replace(0);
    EXPECT_EQ(model.get_dataFrame().at(1, LBLJnt1), TeachCell(0.0));

    // The two whole numbers differ, so a swap of posture and multi-turn on the way through the
    // model would fail the comparisons.
    const RobotPosition robot{{{100.5, -20.0, 300.25, 180.0, 0.5, -90.0}, 7, 0x10F}, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}};
    model.setCurPositionList(robot);
    EXPECT_EQ(model.getCurPositionList_all(), robot);
    EXPECT_EQ(model.getCurPositionList(), robot.pose);
    EXPECT_EQ(model.getCurJointList(), robot.joints);
    // The argument ends up as the record's tool number, which is read back from the file below as
    // 3.
    model.replace(3);

    // The snapshot of the current row is renewed only by setCurIndex.
    EXPECT_EQ(model.getCurTD_JointList()[0], j1_before);
    // Selecting the same row again takes a new snapshot: the first joint goes from j1_before to
    // the taught 1.0.
    model.setCurIndex(1);
    EXPECT_EQ(model.getCurTD_JointList(), robot.joints);
    EXPECT_EQ(model.getCurTD_PositionList(), robot.pose) << "a Joint record gets the Cartesian fields too";
    EXPECT_EQ(model.getCurTD_DataType(), DATATYPE_Jnt);
    EXPECT_EQ(model.getCurTD_PositionName(), "pick");
    EXPECT_EQ(model.getCurTD_ArrayIndex(), 1);
    // This model was built without a clock argument, so only the form of the stamp can be checked,
    // not its value.
    EXPECT_TRUE(is_clock_text(model.getCurTD_DateTime()));

    // No writeDataFrame is called in this test, so a second model finding the new values shows
    // that replace saved them itself.
    tempTeachData reread("current_layout_pick");
    reread.setCurIndex(1);
    EXPECT_EQ(reread.getCurTD_PositionList(), robot.pose);
    EXPECT_EQ(reread.getCurTD_JointList(), robot.joints);
    EXPECT_EQ(reread.get_dataFrame().at(1, LBLToolNo), TeachCell(3));
    EXPECT_EQ(reread.get_dataFrame().at(0, LBLPosX), TeachCell(123.456)) << "other rows are unchanged";
}

// What the pendant writes back of a teach file it did not change is the file itself, and a
// Replace changes the one record taught: every other byte stays, stamps included. Checked on
// the demo's teach files (both layouts) and the fixtures.
TEST_F(TeachModel, OpeningAndReplacingLeaveEveryOtherRecordByteForByte) {
    const std::string demo =
        std::string(std::getenv("PENDANT_SOURCE_DIR") ? std::getenv("PENDANT_SOURCE_DIR") : ".") + "/sim/demo/";
    struct Case {
        std::string source;
        std::size_t row;  // the record taught
    };
    const Case cases[] = {{demo + "pick", 1},
                          {demo + "teach_data", 2},
                          {demo + "place", 0},
                          {teach_fixture("current_layout_pick"), 1},
                          {teach_fixture("old_layout_pick"), 0}};
    // A fixed clock makes the new stamp known in advance, so it also marks which row was taught.
    const StampClock later = [] { return std::string("2031-07-08 09:10:11"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const QByteArray original = read_bytes(c.source);
        ASSERT_FALSE(original.isEmpty());
        write_bytes(dir_.file_std("file"), original);
        {
            tempTeachData opened("file", later);
            // Saving straight after loading must reproduce the input exactly, including spacing,
            // number spelling and stamps, so loading must not lose how the file was written.
            opened.get_ztf().writeDataFrame();
        }
        // An empty string from first_difference means that both texts are equal.
        EXPECT_EQ(first_difference(read_bytes(dir_.file_std("file")), original), "");

        tempTeachData model("file", later);
        model.setCurIndex(c.row);
        // The position has to be set before replace; a model that has received none teaches zeros.
        model.setCurPositionList({{{1.5, 2.5, 3.5, 4.5, 5.5, 6.5}, 1, 0}, {7.5, 8.5, 9.5, 10.5, 11.5, 12.5}});
        model.replace(0);
        const FileBlocks before = blocks_of(original);
        const FileBlocks after = blocks_of(read_bytes(dir_.file_std("file")));
        // Everything outside the record blocks has to stay as it was too.
        EXPECT_EQ(first_difference(after.rest, before.rest), "");
        ASSERT_EQ(after.items.size(), before.items.size());
        int changed = 0;
        for (std::size_t i = 0; i < before.items.size(); ++i) {
            // Counting changed blocks does not tell which one changed; the stamp checks below tie
            // the change to row c.row.
            if (after.items[i] != before.items[i]) ++changed;
        }
        EXPECT_EQ(changed, 1) << "only the taught record's text changes";
        EXPECT_EQ(model.get_dataFrame().at(c.row, LBLDateTime), TeachCell("2031-07-08 09:10:11"));
        for (std::size_t row = 0; row < model.get_dataFrame().row_count(); ++row) {
            if (row == c.row) continue;
            EXPECT_FALSE(model.get_dataFrame().at(row, LBLDateTime) == TeachCell("2031-07-08 09:10:11")) << row;
        }
    }
}

TEST_F(TeachModel, FailedSaveInReplaceKeepsTheFileAndTheNewValues) {
    tempTeachData model("current_layout_pick");
    const QByteArray before = read_bytes("current_layout_pick");
    // The byte C3 opens a two-byte UTF-8 sequence, but "(" cannot continue it. The text is
    // therefore invalid UTF-8, and this makes the save fail.
    model.get_dataFrame().set(2, LBLDescription, std::string("\xC3("));
    model.setCurPositionList(RobotPosition{{{1, 2, 3, 4, 5, 6}, 1, 2}, {7, 8, 9, 10, 11, 12}});
    EXPECT_THROW(model.replace(1), TeachWriteError);
    // A failed save must leave the old file complete, not cut short or half written.
    EXPECT_EQ(read_bytes("current_layout_pick"), before);
    // No setCurIndex was called, so replace taught row 0, the row selected on loading. The table
    // is changed before the save and is not rolled back when the save throws.
    EXPECT_EQ(model.get_dataFrame().at(0, LBLPosX), TeachCell(1.0));
}

TEST_F(TeachModel, NewToolOffsetTableIsSavedByTheNextWrite) {
    tempTeachData model("current_layout_pick");
    // This is a copy, so the edit reaches the model only through set_dfTool, and the file only
    // with the write after it.
    TeachTable tools = model.get_dfTool();
    tools.set(0, LBLOfsZ, 200.0);
    model.set_dfTool(tools);
    model.get_ztf().writeDataFrame();
    tempTeachData reread("current_layout_pick");
    EXPECT_EQ(reread.get_dfTool().at(0, LBLOfsZ), TeachCell(200.0));
}

TEST_F(TeachModel, ReadersNeverSeeAMixOfTwoPositions) {
    tempTeachData model("current_layout_pick");
    std::atomic<bool> stop = false;
    std::jthread poller([&] {
        for (std::int64_t k = 1; !stop; ++k) {
            const double v = static_cast<double>(k);
            // All fourteen numbers of one position carry the same k: six coordinates, posture,
            // multi-turn and six joints. A read that overlaps a write would therefore show two
            // different values.
            model.setCurPositionList(RobotPosition{{{v, v, v, v, v, v}, k, k}, {v, v, v, v, v, v}});
        }
    });
    for (int i = 0; i < 20000; ++i) {
        const RobotPosition seen = model.getCurPositionList_all();
        // The first coordinate is the reference for all the others. The zeros seen before the
        // first write agree with each other as well and count as whole.
        const double v = seen.pose.coords[0];
        bool whole = static_cast<double>(seen.pose.posture) == v && static_cast<double>(seen.pose.multi_turn) == v;
        for (double value : seen.pose.coords) whole = whole && value == v;
        for (double value : seen.joints) whole = whole && value == v;
        ASSERT_TRUE(whole) << "a reader saw a mix of two positions";
    }
    stop = true;
}

TEST(TeachTemplate, ShippedTemplateLoadsWithARecord) {
    const char* source = std::getenv("PENDANT_SOURCE_DIR");
    // The check must stop the test here, because building a std::string from a null pointer is
    // undefined behaviour.
    ASSERT_NE(source, nullptr);
    tempTeachData model(std::string(source) + "/teach/org");
    // A template without records could not even be opened, since the model refuses an empty teach
    // file.
    EXPECT_GE(model.get_dataFrame().row_count(), 1U);
    EXPECT_EQ(model.get_dfTool().row_count(), 8U);
    const char* stage = std::getenv("PENDANT_STAGE_DIR");
    ASSERT_NE(stage, nullptr);
    // The staged template has to be the source file byte for byte, not merely equal once loaded.
    EXPECT_EQ(read_bytes(std::string(stage) + "/dist/org"), read_bytes(std::string(source) + "/teach/org"));
}

}  // namespace
}  // namespace pendant::teach
