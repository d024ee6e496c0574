// The store of earlier teach file versions: what a version records, the bound, damage left by a
// cut-off write, a writer killed at random points, and the field-by-field changes it shows.
#include "teach/teach_diff.h"
#include "teach/teach_versions.h"
#include "tests/support/temp_dir.h"
#include "tests/teach/teach_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace pendant::teach {
namespace {

using test::read_bytes;
using test::teach_fixture;
using test::TempDir;

// Each version's content tells its number, and its size differs from its neighbours'.
QByteArray content_of(std::int64_t number) {
    return QByteArray("version ") + QByteArray::number(static_cast<qlonglong>(number)) +
           QByteArray(100 + (number % 7) * 4096, 'x');
}

// Content written whole: one of content_of's, not a torn mix.
bool whole(const QByteArray& bytes) {
    const QByteArray head = bytes.left(bytes.indexOf('x'));
    return head.startsWith("version ") && bytes == content_of(head.mid(8).toLongLong());
}

TeachVersion described(const char* action) {
    TeachVersion info;
    info.time = "2026-12-15 10:00:00";
    info.operator_ = "EXPERT admin";
    info.action = action;
    return info;
}

TEST(TeachVersions, KeepsDescribesAndCompletesEachVersion) {
    TempDir dir;
    TeachVersions store(dir.file(QStringLiteral("versions")));
    const QString local = dir.file(QStringLiteral("pick"));
    test::write_bytes(local.toStdString(), "before");
    const std::int64_t first = store.keep_file("pick", local, described("Replace"));
    // The kept content stays as it was when the local copy is replaced (by rename, as every
    // writer of local copies does).
    test::write_bytes((local + ".new").toStdString(), "after");
    ASSERT_TRUE(QFile::remove(local) && QFile::rename(local + ".new", local));
    EXPECT_EQ(store.content("pick", first), QByteArray("before"));

    auto listed = store.history("pick");
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].upload, UploadResult::Pending);
    store.set_outcome("pick", first, {{"home", "PosX", "1.000", "2.000"}}, UploadResult::Failed);
    const std::int64_t second = store.keep_content("pick", "after", described("Restore"));
    listed = store.history("pick");
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].number, second);  // newest first
    EXPECT_EQ(listed[1].number, first);
    EXPECT_EQ(listed[1].upload, UploadResult::Failed);
    EXPECT_EQ(listed[1].operator_, "EXPERT admin");
    EXPECT_EQ(listed[1].time, "2026-12-15 10:00:00");
    EXPECT_EQ(listed[1].changes, (std::vector<FieldChange>{{"home", "PosX", "1.000", "2.000"}}));
    EXPECT_TRUE(store.history("place").empty());
    EXPECT_THROW(store.keep_content("../pick", "x", described("Replace")), TeachVersionError);
}

TEST(TeachVersions, BoundedByCountAndByBytesKeepingTheNewest) {
    TempDir dir;
    TeachVersions by_count(dir.file(QStringLiteral("a")), 3);
    for (int n = 1; n <= 5; ++n) by_count.keep_content("pick", content_of(n), described("Replace"));
    std::vector<std::int64_t> numbers;
    for (const auto& v : by_count.history("pick")) numbers.push_back(v.number);
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{5, 4, 3}));
    EXPECT_EQ(by_count.content("pick", 3), content_of(3));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("a/pick"))).entryList(QDir::Files).size(), 6);

    TeachVersions by_bytes(dir.file(QStringLiteral("b")), 100, 10000);
    for (int n = 1; n <= 6; ++n) by_bytes.keep_content("pick", QByteArray(4000, 'y'), described("Replace"));
    EXPECT_EQ(by_bytes.history("pick").size(), 2U);
    // One version larger than the whole budget is still kept: the newest never goes.
    by_bytes.keep_content("pick", QByteArray(20000, 'z'), described("Replace"));
    ASSERT_EQ(by_bytes.history("pick").size(), 1U);
    EXPECT_EQ(by_bytes.history("pick")[0].number, 7);
}

TEST(TeachVersions, DamageFromACutWriteIsSkippedAndCleanedUp) {
    TempDir dir;
    TeachVersions store(dir.file(QStringLiteral("v")), 3);
    store.keep_content("pick", content_of(1), described("Replace"));
    store.keep_content("pick", content_of(2), described("Replace"));
    const QDir folder(dir.file(QStringLiteral("v/pick")));
    // A content without its description and a temporary file of an atomic write (what a cut
    // can leave), a half description and a description whose content is short (damage from
    // elsewhere).
    test::write_bytes(folder.filePath(QStringLiteral("00000003.teach")).toStdString(), content_of(3));
    test::write_bytes(folder.filePath(QStringLiteral("00000004.json.Ab12Cd")).toStdString(), "{");
    test::write_bytes(folder.filePath(QStringLiteral("00000002.json")).toStdString(), "{\"number\": 2, \"ti");
    test::write_bytes(folder.filePath(QStringLiteral("00000001.teach")).toStdString(), "vers");
    EXPECT_TRUE(store.history("pick").empty());
    EXPECT_THROW(static_cast<void>(store.content("pick", 1)), TeachVersionError);

    const std::int64_t next = store.keep_content("pick", content_of(9), described("Replace"));
    EXPECT_EQ(next, 4);  // never reuses a number an entry had
    ASSERT_EQ(store.history("pick").size(), 1U);
    EXPECT_EQ(store.content("pick", 4), content_of(9));
    EXPECT_FALSE(folder.exists(QStringLiteral("00000003.teach")));
    EXPECT_FALSE(folder.exists(QStringLiteral("00000004.json.Ab12Cd")));
    // Damaged entries count against the bound and go as the oldest.
    store.keep_content("pick", content_of(10), described("Replace"));
    store.keep_content("pick", content_of(11), described("Replace"));
    EXPECT_EQ(folder.entryList({QStringLiteral("*.json")}, QDir::Files),
              (QStringList{QStringLiteral("00000004.json"), QStringLiteral("00000005.json"),
                           QStringLiteral("00000006.json")}));
}

// A writer killed at random points of its saves (as a power cut stops it) leaves a store that
// reads, in which every listed version has exactly the content it was given, and the known
// controller copy is one whole copy.
TEST(TeachVersions, AWriterKilledAtAnyPointLeavesAReadableStore) {
    TempDir dir;
    const QString root = dir.file(QStringLiteral("v"));
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delay_us(0, 30000);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                TeachVersions store(root, 5);
                for (std::int64_t n = 1;; ++n) {
                    const std::int64_t number = store.keep_content("pick", content_of(n), described("Replace"));
                    store.set_outcome("pick", number, {{"home", "PosX", std::to_string(n), std::to_string(n + 1)}},
                                      UploadResult::Sent);
                    store.set_controller_copy("pick", content_of(n));
                }
            } catch (...) {
                _exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + delay_us(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        TeachVersions store(root, 5);
        const auto listed = store.history("pick");
        EXPECT_LE(listed.size(), 5U) << "round " << round;  // the bound holds through every cut
        for (const TeachVersion& v : listed) {
            EXPECT_TRUE(whole(store.content("pick", v.number))) << "round " << round << ", version " << v.number;
            EXPECT_TRUE(v.upload == UploadResult::Pending || v.upload == UploadResult::Sent);
        }
        if (const auto copy = store.controller_copy("pick")) {
            EXPECT_TRUE(whole(*copy)) << "round " << round;
        }
    }
    // The next keep clears whatever the last kill left behind.
    TeachVersions store(root, 5);
    store.keep_content("pick", content_of(1000), described("Replace"));
    for (const QString& name : QDir(root + QStringLiteral("/pick")).entryList(QDir::Files)) {
        EXPECT_TRUE(name.endsWith(QLatin1String(".json")) || name.endsWith(QLatin1String(".teach")))
            << name.toStdString();
    }
    EXPECT_LE(store.history("pick").size(), 5U);
}

TEST(TeachChanges, FieldsAsTheOperatorReadsThem) {
    const QByteArray text = read_bytes(teach_fixture("current_layout_pick"));
    const auto before = contents_of_text(std::string_view(text.constData(), std::size_t(text.size())), "before");
    TeachFileContents after = before;
    after.teach_data.set(0, "PosX", TeachCell(12.3456));
    after.teach_data.set(1, "PosMulti", TeachCell(std::int64_t{0xF1F0}));
    after.teach_data.set(1, "Description", TeachCell("new note"));
    after.teach_data.set(1, "DateTime", TeachCell("2030-01-01 00:00:00"));  // a stamp alone is no change
    after.tool_offset.set(0, "OfsZ", TeachCell(50.0));
    const auto changes = teach_changes(before, after);
    ASSERT_EQ(changes.size(), 4U);
    const std::string record0 = changes[0].record;
    EXPECT_EQ(changes[0].field, "PosX");
    EXPECT_EQ(changes[0].new_text, "12.346");
    EXPECT_EQ(changes[1].field, "PosMulti");
    EXPECT_EQ(changes[1].new_text, "0x00F1F0");
    EXPECT_EQ(changes[2].field, "Description");
    EXPECT_EQ(changes[2].new_text, "new note");
    EXPECT_EQ(changes[3].record, "tool 1");
    EXPECT_EQ(changes[3].field, "OfsZ");
    EXPECT_EQ(changes[3].new_text, "50.000");
    EXPECT_TRUE(teach_changes(before, before).empty());

    // A record that is gone shows every field going to nothing.
    TeachFileContents fewer = before;
    fewer.teach_data = TeachTable();
    const auto gone = teach_changes(before, fewer);
    ASSERT_FALSE(gone.empty());
    EXPECT_EQ(gone.front().record, record0);
    EXPECT_EQ(gone.front().new_text, "");
}

// A coordinate whose change hides below the three decimals shown gets as many decimals as it
// takes to see it, on both sides; other changes keep three.
TEST(TeachChanges, ADifferenceBelowTheDecimalsShownIsShownWithEnoughDigits) {
    const QByteArray text = read_bytes(teach_fixture("current_layout_pick"));
    const auto before = contents_of_text(std::string_view(text.constData(), std::size_t(text.size())), "before");
    struct Case {
        double was, now;
        const char* old_text;
        const char* new_text;
    };
    const Case cases[] = {
        {-30.0, -30.0004, "-30.0000", "-30.0004"},
        {12.3456, 12.3457, "12.3456", "12.3457"},
        {1.0, 1.0000000001, "1.0000000000", "1.0000000001"},
        {0.30000000000000004, 0.3, "0.30000000000000004", "0.29999999999999999"},
        {0.1, 0.2, "0.100", "0.200"},
        {-0.0004, 0.0004, "-0.0004", "0.0004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.new_text);
        TeachFileContents was = before;
        TeachFileContents now = before;
        was.teach_data.set(1, "Jnt6", TeachCell(c.was));
        now.teach_data.set(1, "Jnt6", TeachCell(c.now));
        const auto changes = teach_changes(was, now);
        ASSERT_EQ(changes.size(), 1U);
        EXPECT_EQ(changes[0].old_text, c.old_text);
        EXPECT_EQ(changes[0].new_text, c.new_text);
    }
}

}  // namespace
}  // namespace pendant::teach
