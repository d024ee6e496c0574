// The teachfile tool: check, convert and dump with their exit statuses and messages.
#include "teach/kovateach_KVP.h"
#include "teach/teach_versions.h"
#include "tests/support/temp_dir.h"
#include "tests/teach/teach_test_support.h"
#include "tools/teachfile/teachfile_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace pendant::teachfile {
namespace {

using test::read_bytes;
using test::teach_fixture;
using test::TempDir;

// What one call of the tool's code returned and wrote to its two streams.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Calls run_teachfile() inside the test process, with string streams in place of standard output
// and standard error. No program is started, so the status is the function's own return value and
// can be compared with the EXIT_ constants.
ToolRun teachfile(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_teachfile(arguments, out, err);
    return {status, out.str(), err.str()};
}

TEST(Teachfile, CheckReportsLayoutAndRecordsOrTheProblem) {
    const ToolRun ok = teachfile({"check", teach_fixture("old_layout_pick")});
    EXPECT_EQ(ok.status, EXIT_DONE) << ok.err;
    EXPECT_NE(ok.out.find("older layout (version 1), 7 teach records, 1 frame offsets, 2 tool offsets"),
              std::string::npos)
        << ok.out;

    TempDir dir;
    const std::string truncated = dir.file_std("truncated");
    // The first 1000 bytes of a good file: it begins like a teach file but breaks off, and the
    // message must name the path as well as the problem.
    test::write_bytes(truncated, read_bytes(teach_fixture("current_layout_pick")).left(1000));
    const ToolRun bad = teachfile({"check", truncated});
    EXPECT_EQ(bad.status, EXIT_BAD_FILE);
    EXPECT_NE(bad.err.find(truncated), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("not a valid teach file"), std::string::npos) << bad.err;
}

TEST(Teachfile, CheckReportsEveryCoordinateThatIsNotANumber) {
    TempDir dir;
    QByteArray text = read_bytes(teach_fixture("current_layout_pick"));
    // Finds the first PosX cell and replaces it from its name up to, but not including, the next
    // comma, so the text around it keeps its form and only the value is wrong.
    const int first = text.indexOf("\"PosX\": ");
    const int end = text.indexOf(',', first);
    text.replace(first, end - first, "\"PosX\": \"x\"");
    // Searched for only after the first replacement, because that one changed the length of the
    // text and would have shifted an earlier offset.
    const int joint = text.indexOf("\"Jnt2\": ");
    text.replace(joint, text.indexOf(',', joint) - joint, "\"Jnt2\": NaN");
    const std::string path = dir.file_std("text_target");
    test::write_bytes(path, text);
    const ToolRun run = teachfile({"check", path});
    EXPECT_EQ(run.status, EXIT_BAD_FILE);
    // Records count from 1, while the name carries its own index, hence record 1 for "pick [0]".
    // The message also gives the kind of value found: text here, a real number for the NaN below.
    EXPECT_NE(run.out.find("record 1 \"pick [0]\": PosX holds text \"x\", not a number"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("record 1 \"pick [0]\": Jnt2 holds real nan, not a number"), std::string::npos) << run.out;
    // The fixture's second record already holds NaN and infinities in three joints.
    EXPECT_NE(run.out.find("5 coordinate cells are not numbers"), std::string::npos) << run.out;
}

TEST(Teachfile, UsageErrorsExitWithTwo) {
    // No command, a missing file name, an unknown command, an unknown layout and an unknown
    // option. The names a, b and x stand for no real files: the arguments are refused as such,
    // with the usage status and not the one for a bad file.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"check"}, {"frobnicate", "x"}, {"convert", "--to", "newest", "a", "b"}, {"dump", "--tsv", "x"}}) {
        const ToolRun run = teachfile(arguments);
        EXPECT_EQ(run.status, EXIT_USAGE);
        EXPECT_NE(run.err.find("usage:"), std::string::npos);
    }
}

TEST(Teachfile, ConvertToCurrentAndBackReproducesEveryValue) {
    TempDir dir;
    const std::string original = teach_fixture("old_layout_pick");
    const std::string current = dir.file_std("current");
    const std::string old = dir.file_std("old");
    // The old layout goes to the current one and from there back to old, so that the first and
    // last files can be compared value by value.
    ASSERT_EQ(teachfile({"convert", "--to", "current", original, current}).status, EXIT_DONE);
    ASSERT_EQ(teachfile({"convert", "--to", "old", current, old}).status, EXIT_DONE);

    teach::KovaTeachFile as_current(current);
    // Version 100 marks the current layout, where the check command reports version 1 for the old
    // fixture. Without this check, a convert that merely copied the file would pass the
    // comparisons below.
    EXPECT_EQ(as_current.readDataFrame().version, teach::TeachCell(100));
    teach::KovaTeachFile before(original);
    teach::KovaTeachFile after(old);
    const auto& a = before.readDataFrame();
    const auto& b = after.readDataFrame();
    EXPECT_TRUE(a.teach_data == b.teach_data);
    EXPECT_TRUE(a.frame_offset == b.frame_offset);
    EXPECT_TRUE(a.tool_offset == b.tool_offset);
    // The file in the middle is compared too, since two conversion errors that cancel each other
    // out would not show in the round trip.
    EXPECT_TRUE(as_current.contents().teach_data == a.teach_data);

    const ToolRun bad = teachfile({"convert", "--to", "old", dir.file_std("missing"), old});
    EXPECT_EQ(bad.status, EXIT_BAD_FILE);
    EXPECT_NE(bad.err.find("missing"), std::string::npos) << bad.err;
}

TEST(Teachfile, DumpShowsTheDisplayColumns) {
    const ToolRun csv = teachfile({"dump", "--csv", teach_fixture("current_layout_pick")});
    ASSERT_EQ(csv.status, EXIT_DONE) << csv.err;
    std::istringstream lines(csv.out);
    std::string header;
    std::string first;
    // getline() takes off the \n but leaves the \r, which is why the expected header ends in one:
    // the CSV lines end in \r\n.
    std::getline(lines, header);
    std::getline(lines, first);
    EXPECT_EQ(header,
              "idx,Position Name,Description,DataType,DateTime,PosX,PosY,PosZ,PosRz,PosRy,PosRx,PosPosture,PosMulti,"
              "Jnt1,Jnt2,Jnt3,Jnt4,Jnt5,Jnt6\r");
    // rfind() with position 0 can match only at the start, so this tests for a prefix. `first`
    // stops at the line break inside the quoted description and is not the whole row.
    EXPECT_EQ(first.rfind("1,pick [0],\"gripper ", 0), 0U) << first;
    // The description holds a line break inside its quotes, so the rest of the row follows it.
    EXPECT_NE(csv.out.find("tab\",Position,,123.456,-0.001,1e-05,100000.0,1e+16,-180.0,5,496,"), std::string::npos)
        << csv.out;

    const ToolRun table = teachfile({"dump", teach_fixture("old_layout_pick")});
    ASSERT_EQ(table.status, EXIT_DONE) << table.err;
    EXPECT_NE(table.out.find("grid [1]"), std::string::npos) << table.out;

    // One row per record, whatever its name holds.
    TempDir dir;
    QByteArray text = read_bytes(teach_fixture("current_layout_pick"));
    text.replace("\"PositionName\": \"pick\"", "\"PositionName\": \"two\\nlines\"");
    test::write_bytes(dir.file_std("broken_name"), text);
    const ToolRun named = teachfile({"dump", dir.file_std("broken_name")});
    ASSERT_EQ(named.status, EXIT_DONE) << named.err;
    EXPECT_NE(named.out.find("two\\nlines"), std::string::npos) << named.out;
    const ToolRun plain = teachfile({"dump", teach_fixture("current_layout_pick")});
    // As many line ends as the table of the unchanged fixture has: one more would mean that the
    // name had split its row.
    EXPECT_EQ(std::count(named.out.begin(), named.out.end(), '\n'),
              std::count(plain.out.begin(), plain.out.end(), '\n'));
}

// The versions the pendant kept: listed, compared with each other or with a file, and one
// written back out byte for byte.
TEST(Teachfile, HistoryDiffAndRestoreReadThePendantsVersions) {
    TempDir dir;
    const QByteArray original = read_bytes(teach_fixture("current_layout_pick"));
    QByteArray moved = original;
    const int at = moved.indexOf("\"PosX\": ");
    // 777.125 has an exact binary form (777 + 1/8), so it comes back in the listing and the diffs
    // with the same digits.
    moved.replace(at, moved.indexOf(',', at) - at, "\"PosX\": 777.125");
    const std::string moved_file = dir.file_std("moved");
    test::write_bytes(moved_file, moved);
    // The pendant's working folder with its store, as the pendant leaves it.
    teach::TeachVersions store(dir.file(QStringLiteral("dist/teach_versions")));
    teach::TeachVersion info;
    info.time = "2026-12-15 10:00:00";
    info.operator_ = "EXPERT admin";
    info.action = "Replace";
    info.changes = {{"pick [0]", "PosX", "123.456", "777.125"}};
    info.upload = teach::UploadResult::Failed;
    // Versions are numbered in the order they are kept: the original becomes 1, with the details
    // above, and the moved one becomes 2, with none. The change and the failed upload are
    // therefore listed under version 1.
    store.keep_content("pick", original, info);
    store.keep_content("pick", moved, {});

    const std::string working = dir.file_std("dist");
    const ToolRun listed = teachfile({"history", working, "pick"});
    ASSERT_EQ(listed.status, EXIT_DONE) << listed.err;
    EXPECT_EQ(listed.out.find("2  "), 0U) << listed.out;  // newest first
    EXPECT_NE(listed.out.find("1  2026-12-15 10:00:00  Replace  EXPERT admin  upload failed  1 field(s)\n"
                              "    pick [0]  PosX: 123.456 -> 777.125\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(teachfile({"history", working, "place"}).out.find("no versions kept"), std::string::npos);

    // Three ways to name the same two contents: two kept versions with the working folder as
    // store, a kept version and a file with the store folder itself, and two plain files without a
    // store. Each must print the same single line.
    for (const auto& args :
         {std::vector<std::string>{"diff", "--store", working, "pick", "@1", "@2"},
          std::vector<std::string>{"diff", "--store", working + "/teach_versions", "pick", "@1", moved_file},
          std::vector<std::string>{"diff", teach_fixture("current_layout_pick"), moved_file}}) {
        const ToolRun diff = teachfile(args);
        ASSERT_EQ(diff.status, EXIT_DONE) << diff.err;
        EXPECT_EQ(diff.out, "pick [0]  PosX: 123.456 -> 777.125\n");
    }
    EXPECT_EQ(teachfile({"diff", moved_file, moved_file}).out, "no field differs\n");
    // A kept version such as @1 means nothing without --store, so this is a usage error and not a
    // missing file.
    EXPECT_EQ(teachfile({"diff", "@1", moved_file}).status, EXIT_USAGE);

    const std::string out = dir.file_std("restored");
    const ToolRun restored = teachfile({"restore", working, "pick", "1", out});
    ASSERT_EQ(restored.status, EXIT_DONE) << restored.err;
    EXPECT_EQ(read_bytes(out), original);
    // A well-formed number that is not in the store counts as a bad file; "one" below is no number
    // at all and counts as wrong usage.
    const ToolRun missing = teachfile({"restore", working, "pick", "9", out});
    EXPECT_EQ(missing.status, EXIT_BAD_FILE);
    EXPECT_NE(missing.err.find("version 9 of pick is not kept"), std::string::npos) << missing.err;
    EXPECT_EQ(teachfile({"restore", working, "pick", "one", out}).status, EXIT_USAGE);
    EXPECT_NE(teachfile({"--help"}).out.find("teachfile restore DIR NAME VERSION OUT"), std::string::npos);
}

}  // namespace
}  // namespace pendant::teachfile
