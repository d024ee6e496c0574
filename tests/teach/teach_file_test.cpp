// The teach file reader and writer: byte-exact text, both layouts through the tables,
// safe saving, and clear errors for files that are not teach files.
#include "teach/json_big_integer.h"
#include "teach/kovateach_KVP.h"
#include "teach/teach_document.h"
#include "teach/teach_labels.h"
#include "tests/support/temp_dir.h"
#include "tests/teach/teach_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace pendant::teach {
namespace {

using test::read_bytes;
using test::teach_fixture;
using test::TempDir;
using test::write_bytes;

// Goes from text to tables without a file, by the parser of a copy; the version in the text
// decides which layout is read.
TeachFileContents read_text(const std::string& text) {
    return contents_from_document(parse_teach_json(text, "test"), "test");
}

// One load and save in memory. The version travels in the contents, so the text is written in the
// layout it was read in, and an equal result shows that nothing was lost on either way.
std::string rewrite(const std::string& text) { return teach_file_text(read_text(text), "test"); }

// Python judges the fixture before the pendant does, so that a later difference can be put down to
// the reader or writer. One fixture of each layout takes the same path through the tables.
TEST(TeachFileText, FixturesWriteBackByteForByteAsPythonWouldWriteThem) {
    for (const char* name : {"current_layout_pick", "old_layout_pick"}) {
        SCOPED_TRACE(name);
        const QByteArray original = read_bytes(teach_fixture(name));
        ASSERT_FALSE(original.isEmpty());
        EXPECT_EQ(test::python_redump(original), original) << "the fixture itself must be in Python's form";

        TempDir dir;
        // The second path is where the save goes; the fixture in the source tree is only read.
        KovaTeachFile file(teach_fixture(name), dir.file_std("out"));
        file.readDataFrame();
        file.writeDataFrame();
        EXPECT_EQ(read_bytes(dir.file_std("out")), original);
    }
}

TEST(TeachFileText, TrickyCellsAreWrittenExactlyAsPythonWritesThem) {
    TeachFileContents contents;
    contents.version = 100;
    TeachTable& table = contents.teach_data;
    // Values at the edges of number and text formatting: Python changes to an exponent below 1e-04
    // and from 1e16 on, 5e-324 and 1.7976931348623157e308 are the smallest and largest positive
    // doubles, and -0.0 must keep its sign. The text mixes a two-byte letter, a character beyond
    // 16 bits that needs a surrogate pair when escaped, control characters, a quote and a
    // backslash.
    const std::vector<TeachCell> cells = {2.0,
                                          0.04,
                                          1e-05,
                                          1e16,
                                          1e22,
                                          123456789.123,
                                          -0.0,
                                          5e-324,
                                          1.7976931348623157e308,
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::int64_t{-42},
                                          std::numeric_limits<std::int64_t>::max(),
                                          std::string("caf\xC3\xA9 \xF0\x9F\xA4\x96 \x7F \x01 \"q\" \\ / \t\n"),
                                          std::string(""),
                                          TeachCell()};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t row = table.append_row();
        table.set(row, "value", cells[i]);
        // A key outside ASCII, so that column names go through the same escaping as the texts in
        // the cells.
        table.set(row, "ü key", static_cast<std::int64_t>(i));
    }
    const std::string text = teach_file_text(contents, "test");
    EXPECT_EQ(test::python_redump(QByteArray::fromStdString(text)).toStdString(), text);
    const TeachTable reread = read_text(text).teach_data;
    // Stops the test here when rows are lost, because the loop below indexes the reread table by
    // the rows of the original.
    ASSERT_EQ(reread.row_count(), table.row_count());
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        const TeachCell& written = table.at(row, "value");
        // An empty cell is written as NaN and so reads back as a real that is not a number.
        EXPECT_TRUE(written.is_empty() ? reread.at(row, "value").is_missing() : reread.at(row, "value") == written)
            << written.describe();
    }
    // json.dumps ends without a line break, and an empty list stays on its key's line as []; both
    // are part of the byte-exact form.
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.find("\"frame_offset\": [],"), std::string::npos);
}

TEST(TeachFileText, NumbersKeepTheirJsonKindAndAreRoundedCorrectly) {
    // The expected kinds follow from how a number is spelled as well as from its size: 0e56 is
    // zero but has an exponent, so it must come back as a real and not as an integer.
    const rapidjson::Document numbers = parse_teach_json(
        "[0e56, -0e-400, 1e-400, 123.456, 0.1, 4294967295, 4294967296, -2147483648, -2147483649,"
        " 18446744073709551616, NaN, -Infinity, 5e-324]",
        "numbers");
    ASSERT_EQ(numbers.Size(), 13u);
    EXPECT_TRUE(numbers[0].IsDouble());
    EXPECT_EQ(numbers[0].GetDouble(), 0.0);
    // The comparison holds for 0.0 and -0.0 alike, so the sign of -0e-400 is not settled here; the
    // point is that an exponent far below the double range gives zero and no error.
    EXPECT_EQ(numbers[1].GetDouble(), 0.0);
    EXPECT_EQ(numbers[2].GetDouble(), 0.0);
    EXPECT_EQ(numbers[3].GetDouble(), 123.456);
    EXPECT_EQ(numbers[4].GetDouble(), 0.1);
    // The pairs sit on both sides of the 32-bit limits: 4294967295 is the largest unsigned value
    // and 4294967296 needs 64 bits, while -2147483648 is the smallest signed value and -2147483649
    // needs 64 bits.
    EXPECT_TRUE(numbers[5].IsUint());
    EXPECT_FALSE(numbers[6].IsUint());
    EXPECT_TRUE(numbers[6].IsUint64());
    EXPECT_TRUE(numbers[7].IsInt());
    EXPECT_FALSE(numbers[8].IsInt());
    EXPECT_TRUE(numbers[8].IsInt64());
    // Beyond 64 bits a whole number keeps every digit, as Python reads it.
    ASSERT_TRUE(is_big_integer(numbers[9]));
    EXPECT_EQ(big_integer_digits(numbers[9]), "18446744073709551616");
    EXPECT_TRUE(std::isnan(numbers[10].GetDouble()));
    EXPECT_EQ(numbers[11].GetDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(numbers[12].GetDouble(), std::numeric_limits<double>::denorm_min());
}

TEST(TeachFileText, VersionSelectsTheLayoutAndKeepsItsJsonType) {
    struct Case {
        const char* version;
        bool old_layout;
    };
    // The border lies at 100: 99.9 still takes the older layout and 100.0 the current one. Numbers
    // given as texts are compared by their value, and whole numbers beyond 64 bits must fall on
    // the right side by their sign.
    for (const Case& c :
         {Case{"100", false}, Case{"\"100\"", false}, Case{"100.0", false}, Case{"99.9", true}, Case{"\"99\"", true},
          Case{"1", true}, Case{"18446744073709551615", false}, Case{"123456789012345678901234567890", false},
          Case{"-123456789012345678901234567890", true}}) {
        SCOPED_TRACE(c.version);
        // The expected text is built in the layout the case names, with that layout's own keys,
        // and empty teach data looks different in each: one empty entry in the older layout, an
        // empty list in the current one.
        const std::string text =
            c.old_layout
                ? std::string("{\n    \"version\": ") + c.version +
                      ",\n    \"teachdata\": [\n        {\n            \"index\": 0,\n            \"data\": [],\n"
                      "            \"name\": \"\"\n        }\n    ],\n    \"baseoffset\": [],\n    \"tooloffset\": []\n}"
                : std::string("{\n    \"version\": ") + c.version +
                      ",\n    \"teach_data\": [],\n    \"frame_offset\": [],\n    \"tool_offset\": []\n}";
        // One comparison checks two things: a wrongly chosen layout changes the keys, and a
        // version that lost its JSON type changes its spelling, such as 100.0 becoming 100 or "99"
        // losing its quotes.
        EXPECT_EQ(rewrite(text), text);
    }
    for (const char* bad : {"\"abc\"", "true", "NaN", "null"}) {
        SCOPED_TRACE(bad);
        const std::string text = std::string("{\"version\": ") + bad + ", \"teach_data\": []}";
        EXPECT_THROW(static_cast<void>(read_text(text)), TeachFileError);
        TeachFileContents contents;
        // The reader has just refused this version, so the cell is made straight from a one-item
        // JSON list to reach the writer, which must refuse it on its own account with its own
        // error type.
        contents.version = TeachCell::from_json(parse_teach_json(std::string("[") + bad + "]", "v")[0]);
        EXPECT_THROW(static_cast<void>(teach_file_text(contents, "out")), TeachWriteError);
    }
}

TEST(TeachFileOldLayout, ReadsEveryElementKindIntoTheTables) {
    KovaTeachFile file(teach_fixture("old_layout_pick"));
    const TeachFileContents& contents = file.readDataFrame();
    const TeachTable& t = contents.teach_data;
    // Each array element becomes a row: home, grid twice, ready, count, spare and home again make
    // seven. The test stops here on another count, since the checks below index up to row 6.
    ASSERT_EQ(t.row_count(), 7U);
    EXPECT_EQ(t.column_count(), 32U);
    // home: single variable, its element has Array 0; mt 00000000FF is 255.
    EXPECT_EQ(t.at(0, LBLPositionName), TeachCell("home"));
    EXPECT_EQ(t.at(0, LBLArrayIndex), TeachCell(0));
    EXPECT_EQ(t.at(0, LBLDataType), TeachCell(DATATYPE_Pos));
    EXPECT_EQ(t.at(0, LBLPosMulti), TeachCell(255));
    EXPECT_EQ(t.at(0, LBLPosX), TeachCell(12.35));
    EXPECT_EQ(t.at(0, LBLPosRx), TeachCell(-90.5));
    EXPECT_EQ(t.at(0, LBLPosPosture), TeachCell(3));
    EXPECT_EQ(t.at(0, LBLFrameNo), TeachCell(2));
    EXPECT_EQ(t.at(0, LBLToolNo), TeachCell(1));
    EXPECT_EQ(t.at(0, LBLDescription), TeachCell("approach caf\xC3\xA9 \xE2\x86\x92 A"));
    EXPECT_EQ(t.at(0, LBLRobotNo), TeachCell(1));
    // grid: an array of two; 00FF00000000 and FF00000000 are both the whole hexadecimal
    // number, although a PosMulti of 0 is written as FF00000000.
    EXPECT_EQ(t.at(1, LBLPosMulti), TeachCell(std::int64_t{0xFF00000000}));
    std::string text = read_bytes(teach_fixture("old_layout_pick")).toStdString();
    // Twelve digits give way to ten, without the leading zeros. The number must stay the same,
    // which shows that the length of the text has no part in the value.
    text.replace(text.find("00FF00000000"), 12, "FF00000000");
    EXPECT_EQ(read_text(text).teach_data.at(1, LBLPosMulti), TeachCell(std::int64_t{0xFF00000000}));
    EXPECT_EQ(t.at(2, LBLArrayIndex), TeachCell(1));
    EXPECT_EQ(t.at(2, LBLPosMulti), TeachCell(0x1F0));
    // ready: joint; count: numeric -3.7 gives Float with VarInt -3; spare: undefined.
    EXPECT_EQ(t.at(3, LBLDataType), TeachCell(DATATYPE_Jnt));
    EXPECT_EQ(t.at(3, LBLJnt3), TeachCell(-30.5));
    EXPECT_EQ(t.at(3, LBLJnt6), TeachCell(0.125));
    EXPECT_EQ(t.at(4, LBLDataType), TeachCell(DATATYPE_Flt));
    EXPECT_EQ(t.at(4, LBLVarFloat), TeachCell(-3.7));
    // The fraction is cut off toward zero; rounding down or to the nearest whole number would both
    // give -4.
    EXPECT_EQ(t.at(4, LBLVarInt), TeachCell(-3));
    EXPECT_EQ(t.at(5, LBLDataType), TeachCell(DATATYPE_UDf));
    // the name that comes back later is a record of its own with the running number 7.
    EXPECT_EQ(t.at(6, LBLPositionName), TeachCell("home"));
    EXPECT_EQ(t.at(6, LBLSourceIndex), TeachCell(7));
    EXPECT_EQ(t.at(6, LBLArrayIndex), TeachCell(0));

    ASSERT_EQ(contents.frame_offset.row_count(), 1U);
    EXPECT_EQ(contents.frame_offset.at(0, LBLOfsZ), TeachCell(-5.25));
    ASSERT_EQ(contents.tool_offset.row_count(), 2U);
    EXPECT_EQ(contents.tool_offset.at(1, LBLSourceIndex), TeachCell(2));
    // The offset tables number their rows from 1 as well, so row 1 carries the source index 2.
    EXPECT_EQ(contents.tool_offset.at(1, LBLOfsRy), TeachCell(45.0));
}

// An older-layout document of the given teach data table, parsed back for inspection.
rapidjson::Document old_layout_of(const TeachTable& table) {
    TeachFileContents contents;
    // Any version below 100 selects the older layout. The offset tables stay empty, and the text
    // goes through the pendant's own parser, so a text that is not valid JSON fails here with an
    // exception.
    contents.version = 99;
    contents.teach_data = table;
    return parse_teach_json(teach_file_text(contents, "test"), "test");
}

// Makes one position record per pair, numbered from 1 in the order given. Names may repeat, which
// the grouping test relies on; the cells that a test does not vary get fixed values.
TeachTable position_rows(std::initializer_list<std::pair<const char*, std::int64_t>> name_and_multi_turn) {
    TeachTable table;
    std::int64_t idx = 1;
    for (const auto& [name, multi_turn] : name_and_multi_turn) {
        const std::size_t row = table.append_row();
        table.set(row, LBLSourceIndex, idx++);
        table.set(row, LBLPositionName, name);
        table.set(row, LBLDataType, DATATYPE_Pos);
        table.set(row, LBLPosMulti, multi_turn);
        for (const auto label : POSITION_LABELS) table.set(row, label, 12.345);
        for (const auto label : {LBLPosPosture, LBLFrameNo, LBLToolNo}) table.set(row, label, 0);
        table.set(row, LBLDescription, "");
    }
    return table;
}

TEST(TeachFileOldLayout, WritesMultiTurnTextsAndFixedPointValues) {
    // The four values show how the hexadecimal text is padded: 0, 0x1F0 and 255 are filled up to
    // ten digits, while 0xFF00000000, which has ten digits already, gets two more zeros in front.
    const auto doc = old_layout_of(position_rows({{"a", 0}, {"b", 0x1F0}, {"c", 0xFF00000000}, {"d", 255}}));
    const auto& entries = doc["teachdata"];
    ASSERT_EQ(entries.Size(), 4U);
    EXPECT_STREQ(entries[0]["data"][0]["mt"].GetString(), "0000000000");
    EXPECT_STREQ(entries[1]["data"][0]["mt"].GetString(), "00000001F0");
    EXPECT_STREQ(entries[2]["data"][0]["mt"].GetString(), "00FF00000000");
    EXPECT_STREQ(entries[3]["data"][0]["mt"].GetString(), "00000000FF");
    // The coordinate 12.345 comes out with two decimals as the text 12.35, whereas the value at
    // index 7 is the plain text 0.0. Both are JSON texts and not numbers.
    EXPECT_STREQ(entries[0]["data"][0]["ax"][0].GetString(), "12.35");
    EXPECT_STREQ(entries[0]["data"][0]["ax"][7].GetString(), "0.0");
}

TEST(TeachFileOldLayout, GroupsOnlyAdjacentRowsOfOneName) {
    // The last p is parted from the first two by q, so it must open an entry of its own. Joining
    // by name alone would give two entries and change the order of the records when the file is
    // read back.
    const auto doc = old_layout_of(position_rows({{"p", 1}, {"p", 2}, {"q", 3}, {"p", 4}}));
    const auto& entries = doc["teachdata"];
    ASSERT_EQ(entries.Size(), 3U);
    const char* names[] = {"p", "q", "p"};
    const rapidjson::SizeType sizes[] = {2, 1, 1};
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        // The index counts entries, not rows: four rows give the indexes 1, 2 and 3.
        EXPECT_EQ(entries[i]["index"].GetInt(), static_cast<int>(i) + 1);
        EXPECT_STREQ(entries[i]["name"].GetString(), names[i]);
        EXPECT_EQ(entries[i]["data"].Size(), sizes[i]);
    }
}

TEST(TeachFileOldLayout, EmptyTeachTableGivesOneEmptyEntry) {
    const auto doc = old_layout_of(TeachTable{});
    const auto& entries = doc["teachdata"];
    ASSERT_EQ(entries.Size(), 1U);
    // The placeholder has the index 0, while real entries start at 1. Its list of elements is
    // empty, so the reader makes no row from it.
    EXPECT_EQ(entries[0]["index"].GetInt(), 0);
    EXPECT_TRUE(entries[0]["data"].Empty());
    EXPECT_STREQ(entries[0]["name"].GetString(), "");
    // and it reads back as a file without records.
    EXPECT_EQ(contents_from_document(doc, "test").teach_data.row_count(), 0U);
}

// Takes the tables through both layouts: from the older fixture to current text, back into tables,
// and out again as older text. Equal tables half-way and equal bytes at the end show that the
// current layout drops nothing the older one needs.
TEST(TeachFileOldLayout, CurrentLayoutTablesSurviveTheOlderLayoutAsFarAsItCarriesThem) {
    KovaTeachFile original(teach_fixture("old_layout_pick"));
    const TeachFileContents before = original.readDataFrame();
    TeachFileContents as_current = before;
    as_current.version = 100;
    const TeachFileContents current = read_text(teach_file_text(as_current, "current"));
    EXPECT_TRUE(current.teach_data == before.teach_data);
    TeachFileContents back_to_old = current;
    // The version is written into the file, so it has to be the fixture's own number for the bytes
    // to agree; another value below 100 would select the same layout and still fail the
    // comparison.
    back_to_old.version = 1;
    const std::string old_text = teach_file_text(back_to_old, "old");
    EXPECT_EQ(QByteArray::fromStdString(old_text), read_bytes(teach_fixture("old_layout_pick")));
}

TEST(TeachFileOldLayout, RefusesCellsThatCannotBecomeFixedPointOrMultiTurnTexts) {
    // Each cell has a type or value that its text form cannot take: a text in a coordinate, even
    // one that looks like a number, a negative multi-turn value and one with a fraction. The
    // writer must refuse them and not convert them.
    for (const auto& [column, cell] : {std::pair{LBLPosX, TeachCell("12.5")}, std::pair{LBLPosMulti, TeachCell(-1)},
                                       std::pair{LBLPosMulti, TeachCell(0.5)}}) {
        SCOPED_TRACE(std::string(column));
        TeachTable table = position_rows({{"a", 1}});
        table.set(0, column, cell);
        // Caught by hand because the message is checked too: it must name the column, so that an
        // operator can find the cell.
        try {
            static_cast<void>(old_layout_of(table));
            ADD_FAILURE() << "the write was not refused";
        } catch (const TeachWriteError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string(column)), std::string::npos) << error.what();
        }
    }
}

// A save hands a large file to the disk in pieces while it is made: the pieces together are
// the very text, and a cell that cannot be written after many pieces have gone still leaves
// the old file (and no temporary file).
TEST(TeachFileSave, LargeFilesAreSavedInPiecesWholeOrNotAtAll) {
    TeachFileContents contents;
    contents.version = 100;
    TeachTable& table = contents.teach_data;
    // The name and the number change their length along with the description, so the rows differ
    // in size and do not fall into step with the pieces.
    for (int i = 0; i < 4000; ++i) {
        const std::size_t row = table.append_row();
        table.set(row, LBLSourceIndex, i + 1);
        table.set(row, LBLPositionName, "p" + std::to_string(i));
        table.set(row, LBLPosX, i * 0.731 - 250.125);
        // Texts of every length, so that piece ends fall inside texts, escapes and numbers.
        table.set(row, LBLDescription, std::string(static_cast<std::size_t>(i % 97), 'a') + "caf\xC3\xA9\n\\");
    }
    // The whole text made in memory is the yardstick for the file that is written in pieces.
    const std::string expected = teach_file_text(contents, "test");
    // That is 786432 bytes. With a smaller text the save might fit into few pieces and the test
    // would show nothing about how they join.
    ASSERT_GT(expected.size(), 3u * 256 * 1024) << "the file must need several pieces";

    TempDir dir;
    const std::string path = dir.file_std("big");
    KovaTeachFile file(path);
    file.set_contents(contents);
    file.writeDataFrame();
    EXPECT_EQ(read_bytes(path).toStdString(), expected);

    // Row 3900 of 4000 comes late, so most of the text has been made when the writer meets it. The
    // byte 0xFF never occurs in UTF-8, which makes the text impossible to write.
    file.get_dfTeachData().set(3900, LBLDescription, std::string("bad \xFF byte"));
    try {
        file.writeDataFrame();
        ADD_FAILURE() << "the write was not refused";
    } catch (const TeachWriteError& error) {
        EXPECT_NE(std::string(error.what()).find("row 3900"), std::string::npos) << error.what();
    }
    // The file still holds the first, successful save, whole and unchanged, although the second
    // one failed near its end.
    EXPECT_EQ(read_bytes(path).toStdString(), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"big"}) << "no temporary file is left behind";
}

TEST(TeachFileSave, FailedWritesLeaveTheOldFileAndNameIt) {
    TempDir dir;
    const std::string path = dir.file_std("pick");
    const QByteArray original = read_bytes(teach_fixture("current_layout_pick"));
    write_bytes(path, original);
    KovaTeachFile file(path);
    file.readDataFrame();
    // A valid change that stays in the table through the failed saves below. The last save must
    // bring it to the disk, which shows that a failed write does not lose what was edited.
    file.get_dfTeachData().set(0, LBLPosX, 1.5);

    // A cell the format cannot hold: a text that is not Unicode.
    file.get_dfTeachData().set(1, LBLDescription, std::string("bad \xFF byte"));
    try {
        file.writeDataFrame();
        ADD_FAILURE() << "the write was not refused";
    } catch (const TeachWriteError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find("row 1"), std::string::npos) << message;
        EXPECT_NE(message.find("Description"), std::string::npos) << message;
    }
    EXPECT_EQ(read_bytes(path), original);
    // With the cell repaired, the failures that follow can come only from the disk and the folder.
    file.get_dfTeachData().set(1, LBLDescription, "fixed");

    // The disk refuses the bytes part-way (a file size limit works even for root).
    std::signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process; with the signal ignored, a write beyond the limit fails
    // with an error that the writer can report.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. A process without privileges may raise it again up to the
    // hard limit, but could not undo a lowered hard limit. The text to be saved must be longer
    // than these 1024 bytes for the write to fail.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    // EXPECT and not ASSERT: the test must go on after a failure here, or the limit would stay in
    // force for the rest of the process.
    EXPECT_THROW(file.writeDataFrame(), TeachWriteError);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(read_bytes(path), original);

    // A folder the pendant may not write into.
    if (geteuid() != 0) {
        // Without write permission on the folder no file can be created or renamed in it, while
        // the old one stays readable. Root is not bound by these bits, hence the check of the user
        // above.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(file.writeDataFrame(), TeachWriteError);
        // Given back before the last save, which needs it, and before the temporary folder is
        // removed.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(read_bytes(path), original);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"pick"}) << "no temporary file is left behind";

    // The same object saves once the obstacles are gone, so an earlier failure leaves it usable.
    // The result is read by a new object, from the disk and not from memory.
    file.writeDataFrame();
    KovaTeachFile reread(path);
    EXPECT_EQ(reread.readDataFrame().teach_data.at(0, LBLPosX), TeachCell(1.5));
}

TEST(TeachFileErrors, MalformedFilesFailWithTheFileAndTheProblem) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    // Opens an older-layout document up to the list of elements of its first entry. Each case that
    // uses it adds one element and then closes the element, the list, the entry, the entries and
    // the document, so the element is the only fault.
    const std::string old_head =
        R"({"version": 1, "baseoffset": [], "tooloffset": [], "teachdata": [{"index": 1, "name": "p", "data": [)";
    const std::vector<Case> cases = {
        {"empty file", "", "empty"},
        {"truncated", R"({"version": 100, "teach_data": [{"idx": 1,)", "line 1"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"a bare number", "3", "not a JSON object"},
        {"a bare text", "\"\\ud800\"", "not a JSON object"},
        {"no version", R"({"teach_data": [], "frame_offset": [], "tool_offset": []})", "\"version\""},
        {"no tool offsets", R"({"version": 100, "teach_data": [], "frame_offset": []})", "\"tool_offset\""},
        {"teach data not a list", R"({"version": 100, "teach_data": {}, "frame_offset": [], "tool_offset": []})",
         "not a JSON array"},
        {"record not an object", R"({"version": 100, "teach_data": [1], "frame_offset": [], "tool_offset": []})",
         "item 0"},
        {"text not UTF-8", "{\"version\": 100, \"teach_data\": [{\"a\": \"\xFF\"}]}", "encoding"},
        // The parser would stop at the NUL and take the rest for nothing.
        {"NUL byte",
         std::string("{\"version\": 100, \"teach_data\": [], \"frame_offset\": [], \"tool_offset\": []}\0{", 75),
         "NUL byte"},
        // The parser and every walk of the document recurse once per level.
        {"nested too deep", std::string(200000, '['), "levels deep"},
        // Escaped line breaks in texts before the fault do not count as lines.
        {"fault after escaped line breaks",
         "{\"version\": 100,\n\"teach_data\": [{\"Description\": \"a\\nb\\nc\\n\"},\n1 2]}", "line 3,"},
        {"element without hand", old_head + R"({"comment": "", "coord": -1, "ax": []}]}]})", "\"hand\""},
        {"position without mt",
         old_head + R"({"comment": "", "tool": 0, "coord": 1, "hand": 0, "base": 0, "ax": []}]}]})", "\"mt\""},
        {"mt not hexadecimal",
         old_head + R"({"comment": "", "tool": 0, "coord": 1, "hand": 0, "mt": "XYZ", "base": 0, "ax": []}]}]})",
         "hexadecimal"},
        {"ax too short", old_head + R"({"comment": "", "coord": -1, "hand": 0, "ax": ["1.0"]}]}]})", "value 1"},
        {"ax not a number", old_head + R"({"comment": "", "coord": -2, "hand": 0, "ax": ["abc"]}]}]})",
         "not a decimal number"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file_std("broken");
        write_bytes(path, QByteArray::fromStdString(c.text));
        try {
            KovaTeachFile(path).readDataFrame();
            ADD_FAILURE() << "the file was accepted";
        } catch (const TeachFileError& error) {
            const std::string message = error.what();
            // Each message must carry the path as well as the problem, since the pendant handles
            // more than one teach file and the text alone has to tell which one failed.
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
    // Two paths without a readable file, a missing name and a folder, must give the same error
    // type as bad content, so that a caller needs a single handler.
    EXPECT_THROW(KovaTeachFile(dir.file_std("missing")).readDataFrame(), TeachFileError);
    EXPECT_THROW(KovaTeachFile(dir.path().toStdString()).readDataFrame(), TeachFileError);
}

// Files the controller's library would read differently, or not at all, are refused with the
// reason; numbers it reads are read the same.
TEST(TeachFileErrors, FilesReadAsTheControllerReadsThem) {
    // Closes a current-layout document after its teach data list, so each case below spells out
    // only the part that matters to it.
    const std::string tail = R"(, "frame_offset": [], "tool_offset": []})";
    const std::string record = R"({"idx": 1, "PositionName": "p", "PosX": 1.5})";
    struct Case {
        const char* name;
        std::string text;
        const char* refusal;  // nullptr: read
    };
    // A JSON parser may accept a repeated key and leave the choice of value to whoever looks it
    // up. Refusing it keeps the pendant from showing another value than the controller uses; the
    // message must tell where the key is, down to the item.
    const std::vector<Case> cases = {
        {"repeated teach_data", R"({"version": 100, "teach_data": [)" + record + R"(], "teach_data": [])" + tail,
         "the document has the key \"teach_data\" more than once"},
        {"repeated version", R"({"version": 100, "version": 10, "teach_data": [])" + tail,
         "the document has the key \"version\" more than once"},
        {"repeated key in a record",
         R"({"version": 100, "teach_data": [)" + record + R"(, {"PosX": 1, "PosY": 2, "PosX": 3}])" + tail,
         "\"teach_data\" item 1 has the key \"PosX\" more than once"},
        {"byte-order mark", "\xEF\xBB\xBF{\"version\": 100, \"teach_data\": []" + tail, "byte-order mark"},
        {"zero with a huge exponent", R"({"version": 100, "teach_data": [{"PosX": 0e999999999}])" + tail, nullptr},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file_std("hostile");
        write_bytes(path, QByteArray::fromStdString(c.text));
        try {
            KovaTeachFile file(path);
            const TeachFileContents& contents = file.readDataFrame();
            EXPECT_EQ(c.refusal, nullptr) << "the file was accepted";
            if (c.refusal == nullptr) {
                // This fits the one case that is to be read, the zero with a huge exponent:
                // whatever the exponent, zero stays zero. Another readable case would need an
                // expected value of its own.
                EXPECT_EQ(contents.teach_data.at(0, LBLPosX), TeachCell(0.0));
            }
        } catch (const TeachFileError& error) {
            // Has to stop the test on a null refusal, because find() on the next line must not be
            // given a null pointer.
            ASSERT_NE(c.refusal, nullptr) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find("changed while"), std::string::npos) << error.what();
        }
    }
    // Beyond the double range Python reads an infinity, and so does the pendant.
    EXPECT_EQ(read_text(R"({"version": 100, "teach_data": [{"PosX": -1e400}])" + tail).teach_data.at(0, LBLPosX),
              TeachCell(-std::numeric_limits<double>::infinity()));
}

// The last corners of Python's json module, with /usr/bin/python3 itself as the judge: a
// value it refuses is refused, and a file it reads is read and saved (through the tables and
// through the document) to the very bytes json.dumps(indent=4) gives.
TEST(TeachFileErrors, CornersReadAndSavedAsPythonsJsonDoes) {
    // There is no expected result in a case: Python decides while the test runs, and the pendant
    // has to agree with it, whether that means reading or refusing.
    struct Case {
        const char* name;
        std::string value;  // placed as a record's "Extra" value
    };
    // Python versions that limit the conversion of texts to integers allow 4300 digits by default,
    // so this text and the one with a digit more lie on both sides of that limit.
    const std::string digits_4300(4300, '7');
    const std::vector<Case> cases = {
        {"NaN", "NaN"},
        {"Infinity", "Infinity"},
        {"minus Infinity", "-Infinity"},
        {"minus NaN", "-NaN"},
        {"Inf", "Inf"},
        {"minus Inf", "-Inf"},
        {"lone high surrogate", R"("\ud800")"},
        {"lone high surrogate, upper case", R"("x\uDBFFy")"},
        {"lone low surrogate", R"("\udc00")"},
        {"high surrogate before a plain escape", R"("\ud800\u0041")"},
        {"two high surrogates", R"("\ud800\ud800")"},
        {"low then high", R"("\udc00\ud800")"},
        {"surrogate pair", R"("\ud83e\udd16")"},
        {"escaped backslash before u", R"("\\ud800")"},
        {"integer beyond 64 bits", "123456789012345678901234567890"},
        {"negative integer beyond 64 bits", "-123456789012345678901234567890"},
        {"2 to the 64", "18446744073709551616"},
        {"below the signed 64-bit range", "-9223372036854775809"},
        {"integer beyond the double range", std::string(400, '9')},
        {"4300 digits", digits_4300},
        {"4301 digits", digits_4300 + "7"},
        {"in a list", "[123456789012345678901234567890, \"\\udfff\", 1e400, -0]"},
        {"as a key", R"({"\ud800": 98765432109876543210})"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value goes in as raw JSON, without added quotes, so that spellings such as Inf or
        // -NaN reach the parser as they are.
        const std::string text = R"({"version": 100, "teach_data": [{"idx": 1, "Extra": )" + c.value +
                                 R"(}], "frame_offset": [], "tool_offset": []})";
        const QByteArray python = test::python_redump(QByteArray::fromStdString(text));
        // The helper reports a refusal in its output and does not throw, so the start of that
        // output tells whether Python read the text.
        const bool python_reads = !python.startsWith("python failed");
        const std::string path = dir.file_std("corner");
        write_bytes(path, QByteArray::fromStdString(text));
        try {
            KovaTeachFile file(path, dir.file_std("saved"));
            file.readDataFrame();
            // Reached only when the pendant has read the file, so it catches a text accepted
            // against Python's judgement; the handler below catches the opposite.
            EXPECT_TRUE(python_reads) << "accepted what Python refuses: " << python.left(300).toStdString();
            file.writeDataFrame();
            EXPECT_EQ(read_bytes(dir.file_std("saved")).toStdString(), python.toStdString());
            // The second route keeps the JSON document and makes no tables. It saves over the same
            // file and has to give the same bytes as the first.
            file.readDict();
            file.writeDict();
            EXPECT_EQ(read_bytes(dir.file_std("saved")).toStdString(), python.toStdString());
        } catch (const KVP_Error& error) {
            EXPECT_FALSE(python_reads) << "refused what Python reads: " << error.what();
        }
    }
}

// Loading and saving an older-layout file gives back its bytes, whatever its multi-turn
// texts; a changed or new value is written so that it reads back as itself.
TEST(TeachFileOldLayout, MultiTurnTextsSurviveLoadAndSave) {
    const std::string original = read_bytes(teach_fixture("old_layout_pick")).toStdString();
    // The cases below replace this very text; were it missing, find() would give no position and
    // replace() would throw.
    ASSERT_NE(original.find(R"("mt": "00000000FF")"), std::string::npos);
    for (const char* mt : {"0000000000", "FF00000000", "00FF00000000", "00000001F0", "0000F1F0F0", "0", "ff"}) {
        SCOPED_TRACE(mt);
        std::string text = original;
        text.replace(text.find("00000000FF"), 10, mt);
        std::string saved = text;
        // Three rounds show that the text does not drift. A newly set 255 is written as
        // 00000000FF, so ff can survive only if a loaded cell keeps its original spelling beside
        // its value.
        for (int save = 0; save < 3; ++save) saved = rewrite(saved);
        EXPECT_EQ(saved, text);
    }
    TeachFileContents contents = read_text(original);
    for (const std::int64_t value : {std::int64_t{0}, std::int64_t{0x1F0}, std::int64_t{0xFF00000000}}) {
        // A set value must put aside the spelling that was loaded. If the old text 00000000FF were
        // written again, the cell would read back as 255 and not as the new value.
        contents.teach_data.set(0, LBLPosMulti, value);
        EXPECT_EQ(read_text(teach_file_text(contents, "test")).teach_data.at(0, LBLPosMulti), TeachCell(value));
    }
}

TEST(TeachFileDocument, JsonCellsKeepTheirTextsAfterTheFileIsGone) {
    TempDir dir;
    const std::string path = dir.file_std("pick");
    // In a raw string the backslashes stay, so the file holds the JSON escapes themselves. The
    // extra cell is a list with an object inside, which the table has to keep as JSON with texts
    // of its own.
    write_bytes(path, R"({"version": 100, "teach_data": [{"idx": 1, "Extra": ["caf\u00e9", {"k": "v\n"}]}],)"
                      R"( "frame_offset": [], "tool_offset": []})");
    // Lives outside the block so that it outlasts the file object. A cell that merely pointed into
    // the buffer of that object would be dangling by the time the text is written below.
    TeachFileContents contents;
    {
        KovaTeachFile file(path);
        contents = file.readDataFrame();
        file.readDataFrame();  // reading again replaces the text the first document was parsed in
    }
    const std::string text = teach_file_text(contents, "copy");
    EXPECT_NE(text.find(R"("caf\u00e9",)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("k": "v\n")"), std::string::npos) << text;
}

TEST(TeachFileErrors, HugeFileIsRefusedWithItsSize) {
    TempDir dir;
    const std::string path = dir.file_std("huge");
    // The list is left open after 50 MiB, or 52428800 bytes, so this is no valid document either.
    // The message must nevertheless speak of bytes, which means the size is refused before the
    // JSON is judged.
    QByteArray content = R"({"version": 100, "teach_data": [)";
    const QByteArray record = R"({"idx": 1, "PositionName": "p", "Description": "padding padding padding"},)";
    while (content.size() < 50 * 1024 * 1024) content += record;
    write_bytes(path, content);
    try {
        KovaTeachFile(path).readDataFrame();
        ADD_FAILURE() << "the file was accepted";
    } catch (const TeachFileError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find("bytes"), std::string::npos) << message;
    }
}

TEST(TeachFileDocument, RecordsFoundByNameAndChangedInPlace) {
    TempDir dir;
    const std::string path = dir.file_std("pick");
    write_bytes(path, read_bytes(teach_fixture("current_layout_pick")));
    KovaTeachFile file(path);
    file.readDict();
    // The second argument is the array index: pick has the elements 0 and 1, so 2 finds nothing.
    // An unknown name gives a null pointer too, and -1 finds the single variable home.
    EXPECT_EQ(file.get_dictPosRec("pick", 2), nullptr);
    EXPECT_EQ(file.get_dictPosRec("nobody", -1), nullptr);
    EXPECT_NE(file.get_dictPosRec("home", -1), nullptr);
    // The pointer leads into the document held by the file object. A change made through it is
    // therefore saved by writeDict() without being handed back first.
    rapidjson::Value* record = file.get_dictPosRec("pick", 0);
    ASSERT_NE(record, nullptr);
    const Position position = KovaTeachFile::getPosition(*record);
    EXPECT_EQ(position.pos[0], 123.456);
    EXPECT_EQ(position.pos[6], 1.0) << "the parent frame is always the robot base";
    EXPECT_EQ(position.pos[7], 5.0);
    // The multi-turn value sits behind the coordinates in the same array: 0x1F0 is 496, which a
    // real holds exactly, so a plain comparison will do.
    EXPECT_EQ(position.pos[8], 0x1F0);
    EXPECT_EQ(KovaTeachFile::getJoint(*file.get_dictPosRec("pick", 1)).jnt[2], -45.5);

    (*record)["PosX"].SetDouble(-1.25);
    file.writeDict();
    KovaTeachFile reread(path);
    reread.readDict();
    // Read by a second object, so the value must have come through the file. It is exact in
    // binary, and no rounding can blur the comparison.
    EXPECT_EQ(KovaTeachFile::getPosition(*reread.get_dictPosRec("pick", 0)).pos[0], -1.25);
}

}  // namespace
}  // namespace pendant::teach
