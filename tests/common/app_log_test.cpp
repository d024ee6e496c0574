/*
 * Checks the application log through the files it writes: the layout of a record, and rotation by
 * size. Each test points the log at its own temporary directory before logging, then reads the
 * files back.
 */
#include "common/app_log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

using pendant::test::TempDir;

// A file that cannot be opened reads as empty, so a check that some text is absent means something
// only once the file is known to exist.
QString read_all(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

TEST(AppLog, RecordLayoutIsTimeFileLineLevelMessage) {
    TempDir dir;
    pendant::configure_app_log({dir.file_std("Infolog"), 1 << 20, 10, false});
    LOG_INFO("robot permission released well.");
    // Must stay directly below the LOG_INFO call, whose line number the pattern expects.
    const int line = __LINE__ - 1;
    LOG_WARNING("main-run {}", "boom");
    const QStringList lines = read_all(dir.file("Infolog")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression info(
        QStringLiteral(
            R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}\]\[app_log_test\.cpp:%1\]\[INFO\]\[robot permission released well\.\]$)")
            .arg(line));
    EXPECT_TRUE(info.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("[WARNING][main-run boom]")) << lines[1].toStdString();
}

TEST(AppLog, RotatesBySizeKeepingTenOlderFiles) {
    TempDir dir;
    // A record takes just under 100 bytes, so four fit in a file. Eleven files hold at most 44 of
    // the 200 records, which pushes the earliest out.
    constexpr std::size_t limit = 400;
    pendant::configure_app_log({dir.file_std("Infolog"), limit, 10, false});
    for (int i = 0; i < 200; ++i) LOG_INFO("record number {:04d} with some padding text", i);
    EXPECT_TRUE(QFile::exists(dir.file("Infolog")));
    for (int n = 1; n <= 10; ++n) {
        const QString older = dir.file(QStringLiteral("Infolog.%1").arg(n));
        EXPECT_TRUE(QFile::exists(older)) << n;
        EXPECT_LT(QFileInfo(older).size(), qint64(limit));
    }
    EXPECT_FALSE(QFile::exists(dir.file("Infolog.11")));
    // The newest record is in Infolog, the one before it ends Infolog.1 or starts Infolog.
    EXPECT_TRUE(read_all(dir.file("Infolog")).contains("record number 0199"));
    EXPECT_FALSE(read_all(dir.file("Infolog.10")).contains("record number 0199"));
    EXPECT_FALSE(read_all(dir.file("Infolog.10")).contains("record number 0000"));  // dropped off the end
}

}  // namespace
