// The engineers' tools run as root on the pendant: a path that names a named pipe, a device or a
// symbolic link is refused with the reason and left as it was, no tool waits for ever on a named
// pipe, and an export on a full disk leaves the old file whole. Every case runs the built tool.
#include "device/event_log.h"
#include "teach/teach_versions.h"
#include "tests/support/temp_dir.h"
#include "tests/teach/teach_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pendant {
namespace {

using test::TempDir;

struct ToolRun {
    bool finished = false;
    int status = -1;
    QString err;
};

// Runs a tool with `input` on its standard input; a tool still running after 20 s counts as
// hung and is killed.
ToolRun run_tool(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForStarted(10000)) return {false, -1, QStringLiteral("did not start")};
    tool.write(input);
    tool.closeWriteChannel();
    ToolRun run;
    run.finished = tool.waitForFinished(20000);
    if (!run.finished) {
        tool.kill();
        tool.waitForFinished(5000);
    }
    run.status = tool.exitCode();
    run.err = QString::fromLocal8Bit(tool.readAllStandardError());
    return run;
}

enum class Special { Fifo, CharDevice, Symlink };

struct SpecialKind {
    Special kind;
    const char* name;
    const char* reason;  // what the refusal must say
};

const SpecialKind kSpecials[] = {
    {Special::Fifo, "Fifo", "named pipe"},
    {Special::CharDevice, "CharDevice", "character device"},
    {Special::Symlink, "Symlink", "symbolic link"},
};

// What `path` is, so that a comparison before and after shows any replacement.
std::string what_is(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISCHR(st.st_mode))
        return "char " + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    if (S_ISLNK(st.st_mode)) {
        char target[4096] = {};
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
        return "link -> " + std::string(target, std::size_t(n < 0 ? 0 : n));
    }
    if (S_ISREG(st.st_mode)) return "file of " + std::to_string(st.st_size) + " bytes";
    return "other";
}

// Makes the special file at `path`; an empty text when done, else why it cannot be made here.
// The device is a copy of /dev/null made in the test's own folder, so a tool that replaces it
// harms nothing.
std::string make_special(Special kind, const TempDir& dir, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Special::Fifo:
        if (::mkfifo(name.constData(), 0600) != 0) return std::string("mkfifo: ") + std::strerror(errno);
        return {};
    case Special::CharDevice:
        if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
            return std::string("mknod needs root: ") + std::strerror(errno);
        }
        return {};
    case Special::Symlink: {
        const QString target = dir.file(QStringLiteral("link-target.txt"));
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write("kept\n") != 5) return "cannot write the link's target";
        file.close();
        if (::symlink(QFile::encodeName(target).constData(), name.constData()) != 0) {
            return std::string("symlink: ") + std::strerror(errno);
        }
        return {};
    }
    }
    return "unknown kind";
}

// A working folder in `dir` whose version store holds version 1 of teach file "pick".
QString make_version_store(const TempDir& dir) {
    const QString working = dir.file(QStringLiteral("dist"));
    teach::TeachVersions store(working + QStringLiteral("/teach_versions"));
    store.keep_content("pick", test::read_bytes(test::teach_fixture("current_layout_pick")), {});
    return working;
}

// A small live event log in `dir`, for the eventlog cases.
QString make_event_log(const TempDir& dir, int events, int text_length) {
    const QString db = dir.file(QStringLiteral("events.db"));
    events::EventLog log(db, 100000);
    const QString text(text_length, QLatin1Char('x'));
    for (int i = 0; i < events; ++i) log.note(events::EventKind::Alarm, QStringLiteral("E05"), text);
    log.flush();
    return db;
}

struct ToolCase {
    const char* name;
    const char* program;
    // The arguments; "@PATH" stands for the special path, "@TEACH" for a teach file, "@DB" for
    // an event log, "@STORE" for a working folder with kept teach file versions, "@STAGE" for
    // the staged run-time tree, "@FILE" for a plain file's path.
    std::vector<const char*> arguments;
    const char* input = "";
};

QStringList arguments_of(const ToolCase& c, const TempDir& dir, const QString& special) {
    QStringList arguments;
    for (const char* argument : c.arguments) {
        const QString a = QString::fromLatin1(argument);
        if (a == QLatin1String("@PATH")) arguments << special;
        else if (a == QLatin1String("@TEACH"))
            arguments << QString::fromStdString(test::teach_fixture("current_layout_pick"));
        else if (a == QLatin1String("@DB")) arguments << make_event_log(dir, 3, 10);
        else if (a == QLatin1String("@STORE")) arguments << make_version_store(dir);
        else if (a == QLatin1String("@STAGE")) arguments << qEnvironmentVariable("PENDANT_STAGE_DIR");
        else if (a == QLatin1String("@FILE")) arguments << dir.file(QStringLiteral("plain.out"));
        else arguments << a;
    }
    return arguments;
}

// Every tool that writes a file the engineer names.
const ToolCase kWriters[] = {
    {"TeachfileConvert", TEACHFILE_PATH, {"convert", "--to", "old", "@TEACH", "@PATH"}},
    {"TeachfileRestore", TEACHFILE_PATH, {"restore", "@STORE", "pick", "1", "@PATH"}},
    {"PendantpasswdSettings", PENDANTPASSWD_PATH, {"--settings", "@PATH", "user"}, "new pass\n"},
    {"EventlogExport", EVENTLOG_PATH, {"export", "--db", "@DB", "--out", "@PATH"}},
    {"Screenshot", SCREENSHOT_PATH, {"--root", "@STAGE", "--out", "@PATH", "--message", "notice"}},
};

// Every tool that reads a file the engineer names.
const ToolCase kReaders[] = {
    {"TeachfileCheck", TEACHFILE_PATH, {"check", "@PATH"}},
    {"TeachfileDump", TEACHFILE_PATH, {"dump", "--csv", "@PATH"}},
    {"TeachfileConvert", TEACHFILE_PATH, {"convert", "--to", "old", "@PATH", "@FILE"}},
    {"TeachfileDiff", TEACHFILE_PATH, {"diff", "@TEACH", "@PATH"}},
    {"EventlogList", EVENTLOG_PATH, {"list", "--db", "@PATH"}},
    {"PendantpasswdSettings", PENDANTPASSWD_PATH, {"--settings", "@PATH", "user"}, "new pass\n"},
    {"RobotctlSettings", ROBOTCTL_PATH, {"--settings", "@PATH", "nop"}},
    {"ControllerctlSettings", CONTROLLERCTL_PATH, {"--settings", "@PATH", "status"}},
};

// Readable test names in CTest's list instead of the bytes of the cases.
void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const SpecialKind& k, std::ostream* out) { *out << k.name; }

using SpecialPathCase = std::tuple<ToolCase, SpecialKind>;

std::string case_name(const ::testing::TestParamInfo<SpecialPathCase>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

class RefusedOutput : public ::testing::TestWithParam<SpecialPathCase> {};

TEST_P(RefusedOutput, IsLeftAsItWasWithTheReason) {
    const auto& [tool, special] = GetParam();
    TempDir dir;
    const QString path = dir.file(QStringLiteral("target"));
    if (const std::string why = make_special(special.kind, dir, path); !why.empty()) GTEST_SKIP() << why;
    const std::string before = what_is(path);
    const QString link_target = dir.file(QStringLiteral("link-target.txt"));

    const ToolRun run = run_tool(QString::fromLatin1(tool.program), arguments_of(tool, dir, path), tool.input);

    ASSERT_TRUE(run.finished) << tool.name << " hung on a " << special.reason;
    EXPECT_NE(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(path)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String(special.reason))) << run.err.toStdString();
    EXPECT_EQ(what_is(path), before);
    if (special.kind == Special::Symlink) {
        EXPECT_EQ(test::read_bytes(link_target.toStdString()), "kept\n");
    }
    // Nothing half-written is left beside it.
    const QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : left) {
        EXPECT_TRUE(name == QLatin1String("target") || name == QLatin1String("link-target.txt") ||
                    name == QLatin1String("dist") || name.startsWith(QLatin1String("events.db")))
            << "left behind: " << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, RefusedOutput,
                         ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::ValuesIn(kSpecials)), case_name);

class RefusedInput : public ::testing::TestWithParam<SpecialPathCase> {};

// A named pipe given as an input: reading it would wait for a writer that never comes.
TEST_P(RefusedInput, IsNotWaitedOnAndSaysWhy) {
    const auto& [tool, special] = GetParam();
    TempDir dir;
    const QString path = dir.file(QStringLiteral("input"));
    if (const std::string why = make_special(special.kind, dir, path); !why.empty()) GTEST_SKIP() << why;

    const ToolRun run = run_tool(QString::fromLatin1(tool.program), arguments_of(tool, dir, path), tool.input);

    ASSERT_TRUE(run.finished) << tool.name << " waits for ever on a " << special.reason;
    EXPECT_NE(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(path)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String(special.reason))) << run.err.toStdString();
    EXPECT_EQ(what_is(path), "fifo");
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("plain.out"))));
}

INSTANTIATE_TEST_SUITE_P(Tools, RefusedInput,
                         ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::Values(kSpecials[0])), case_name);

// The export's target folder is a 64 KiB file system of its own, in a private mount namespace,
// holding an earlier export; the new export is larger than the room left.
TEST(EventlogExport, OnAFullDiskLeavesTheEarlierExportWhole) {
    TempDir dir;
    const QString db = make_event_log(dir, 2000, 120);
    const QString mount_point = dir.file(QStringLiteral("stick"));
    ASSERT_TRUE(QDir().mkpath(mount_point));
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99\n"
        "printf 'earlier export\\n' > \"$1/events.csv\"\n"
        "\"$2\" export --db \"$3\" --out \"$1/events.csv\"\n"
        "echo \"status=$?\"\n"
        "ls -A \"$1\"\n"
        "cat \"$1/events.csv\"\n");
    QProcess shell;
    shell.start(QStringLiteral("unshare"),
                {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), mount_point,
                 QStringLiteral(EVENTLOG_PATH), db});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(shell.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(shell.readAllStandardError());
    if (shell.exitCode() == 99 || (shell.exitCode() != 0 && out.isEmpty())) {
        GTEST_SKIP() << "no private mount namespace with a tmpfs here: " << err.toStdString();
    }
    EXPECT_EQ(out, "status=1\nevents.csv\nearlier export\n") << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("No space left on device"))) << err.toStdString();
    EXPECT_TRUE(err.contains(mount_point + QStringLiteral("/events.csv"))) << err.toStdString();
}

}  // namespace
}  // namespace pendant
