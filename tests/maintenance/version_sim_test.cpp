// The controller tool version check and update against the simulator: what is copied, with
// which times, and which commands follow, in which order.
#include "maintenance/version.h"
#include "tests/maintenance/package_fixture.h"
#include "tests/support/remote_renames.h"
#include "tests/support/sim_control.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>

#include <functional>

namespace {

using namespace pendant;
using namespace pendant::test;

// The path as the controller knows it. sim.sandbox() turns it into the place where the simulator
// keeps that file, while the expected commands name it unchanged.
const QString kVersionFile = QStringLiteral("/opt/k730/tools/TP_version");
// Local file times the copies must keep.
const QDateTime kOldTime = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);

// Tests arrange the controller's sandbox and a private working folder, run the check, and judge it
// by files, progress lines and the simulator's logs. commands() passes on the paths that
// transfers() has gathered so far, so a test that matches a whole update command by command calls
// transfers() first.
class ToolVersion : public ::testing::Test {
protected:
    // Working on copies lets a test delete or rewrite a tool file without touching the staged
    // ones.
    void SetUp() override {
        sim.clear_faults();
        // A working folder holding the staged tool files, every one with an old time.
        const QString staged = QString::fromLocal8Bit(qgetenv("PENDANT_STAGE_DIR")) + QStringLiteral("/dist");
        for (const char* folder : {"opt_k730_tools", "opt_k730_lib", "usr_lib_python2.7_sitepackage", "etc_init.d"}) {
            QDirIterator it(staged + QLatin1Char('/') + QLatin1String(folder), QDir::Files);
            while (it.hasNext()) {
                const QString source = it.next();
                const QString target = dir.file(QLatin1String(folder) + QLatin1Char('/') + it.fileName());
                // QFile::copy creates no folders, so the target's folder has to exist first.
                QDir().mkpath(QFileInfo(target).absolutePath());
                ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
                QFile file(target);
                // setFileTime works only on an open file.
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                file.setFileTime(kOldTime, QFileDevice::FileModificationTime);
            }
        }
        // Comes last, so that the logs a test reads hold only what the test itself caused.
        sim.clear_log();
    }
    // Whatever a test wrote or removed, the sandbox is left with the version that counts as
    // current.
    void TearDown() override { set_controller_version("1.0.4.0"); }

    void set_controller_version(const QByteArray& content) { write_text(sim.sandbox(kVersionFile), content); }

    // Every call makes a new VersionUpdate, so two calls in one test act like two starts of the
    // pendant that share one working folder. Pass progress only where the reported lines matter.
    VersionCheckResult check_and_update(QStringList* progress = nullptr) {
        VersionUpdate update(sim.settings(), dir.path());
        return check_and_update_tools(update, [&](const QString& line) {
            if (progress != nullptr) progress->append(line);
        });
    }

    // Lists the copies in log order under their final names: put_target turns the path a put wrote
    // to into the one it is renamed to. Each call also appends the raw paths to temporaries for
    // commands().
    QStringList transfers() {
        QStringList lines;
        for (const auto& entry : sim.log(QStringLiteral("sftp"))) {
            const QJsonObject e = entry.toObject();
            lines << e.value(QStringLiteral("op")).toString() + QLatin1Char(' ') +
                         put_target(e.value(QStringLiteral("path")).toString());
            temporaries << e.value(QStringLiteral("path")).toString();
        }
        return lines;
    }
    // The remote commands by their real names, once each put's rename is checked.
    QStringList commands() { return without_renames(sim.ssh_commands(), temporaries); }
    QStringList temporaries;  // the paths the copies were put under

    SimControl sim;
    TempDir dir;
};

// An equal version costs one listing and one fetch. Any further command or copy would show up in
// one of the two lists.
TEST_F(ToolVersion, SameVersionCopiesNothing) {
    set_controller_version("1.0.4.0\n");  // a line end after the version does not count
    QStringList progress;
    const VersionCheckResult result = check_and_update(&progress);
    EXPECT_TRUE(result.same);
    EXPECT_EQ(progress, QStringList{"Checking Version : 1.0.4.0"});
    EXPECT_EQ(commands(), QStringList{"ls /opt/k730/tools/TP_version"});
    EXPECT_EQ(transfers(), QStringList{"get /opt/k730/tools/TP_version"});
}

TEST_F(ToolVersion, OlderControllerGetsAllTenFilesWithTimesAndPreparation) {
    set_controller_version("1.0.3.0");
    QStringList progress;
    const VersionCheckResult result = check_and_update(&progress);
    EXPECT_FALSE(result.same);
    EXPECT_EQ(result.controller_line, "1.0.3.0");
    EXPECT_EQ(progress, (QStringList{"Checking Version : 1.0.3.0", "Updating Version : 1.0.4.0"}));
    EXPECT_EQ(read_text(sim.sandbox(kVersionFile)), "1.0.4.0");

    // The version file goes last, after every tool file is copied and prepared.
    const QStringList expected_puts = {
        "/opt/k730/lib/libk730shm.so",
        "/opt/k730/tools/preprocessor.py",
        "/opt/k730/tools/read_position.py",
        "/opt/k730/tools/socket_checker.py",
        "/opt/k730/tools/socket_checker.sh",
        "/usr/lib/python2.7/site-packages/k730sys.py",
        "/usr/lib/python2.7/site-packages/kovateach.py",
        "/opt/k730/tools/mode_checker.py",
        "/etc/init.d/S99-mode_checker",
    };
    // Copies and commands come from separate logs, so each list fixes the order within its own
    // kind, not between a put and its chmod.
    QStringList expected_transfers{"get /opt/k730/tools/TP_version"};
    QStringList expected_commands{"ls /opt/k730/tools/TP_version"};
    for (const QString& path : expected_puts) {
        expected_transfers << "put " + path;
    }
    for (const QString& path : expected_puts) {
        expected_commands << "chmod 755 '" + path + "'";
        // dos2unix would damage a binary library, so the .so gets chmod alone. The scripts need
        // touch after dos2unix, because rewriting a file gives it a new time. For kOldTime the
        // command reads touch -d @1577934245.
        if (!path.endsWith(QLatin1String(".so"))) {
            expected_commands << "dos2unix '" + path + "'"
                              << "touch -d @" + QString::number(kOldTime.toSecsSinceEpoch()) + " '" + path + "'";
        }
    }
    // The version file is what marks an update as done. Sent any earlier, it would make a
    // half-finished update look current at the next start.
    expected_transfers << "put /opt/k730/tools/TP_version"
                       << "get /opt/k730/tools/TP_version";  // read back: done only once it reads 1.0.4.0
    // No chmod is expected here, as the version file is not run. Its time is not kOldTime either:
    // the local copy is written during the test, so the expected time is read from it after the
    // update.
    expected_commands << "dos2unix '/opt/k730/tools/TP_version'"
                      << QStringLiteral("touch -d @%1 '/opt/k730/tools/TP_version'")
                             .arg(QFileInfo(dir.file(QStringLiteral("home_pi_KV_exeFiles_dist/TP_version")))
                                      .lastModified()
                                      .toSecsSinceEpoch());
    EXPECT_EQ(transfers(), expected_transfers);
    EXPECT_EQ(commands(), expected_commands);

    // Every tool file arrived whole, with its time and executable.
    for (const ToolFile& file : tool_files(UpdatePaths::for_platform(false, dir.path()))) {
        if (file.step == 1) continue;  // rewritten by the check just before the copy
        SCOPED_TRACE(file.remote_path);
        const QFileInfo arrived(sim.sandbox(QString::fromStdString(file.remote_path)));
        EXPECT_EQ(read_text(arrived.filePath()), read_text(file.local_path));
        // For the library this time can only come from the copy itself, as no touch is expected
        // for it. For the scripts it also shows that touch had the last word after dos2unix.
        EXPECT_EQ(arrived.lastModified().toUTC(), kOldTime);
        EXPECT_TRUE(arrived.permissions() & QFileDevice::ExeOwner);
    }
}

TEST_F(ToolVersion, MissingVersionFileCountsAsOldestAndInstallsTheTools) {
    QFile::remove(sim.sandbox(kVersionFile));
    QStringList progress;
    const VersionCheckResult result = check_and_update(&progress);
    EXPECT_FALSE(result.same);
    EXPECT_EQ(result.controller_line, "1.0.0.0");
    EXPECT_EQ(progress, (QStringList{"Checking Version : 1.0.0.0", "Updating Version : 1.0.4.0"}));
    EXPECT_EQ(read_text(sim.sandbox(kVersionFile)), "1.0.4.0");
    // The nine chmods are for the tool files. The nine dos2unix and touch pairs are for the eight
    // tool files other than the library, plus the version file: 9 + 9 + 9 = 27.
    EXPECT_EQ(commands().size(), 1 + 27);  // ls, then chmod for nine, dos2unix and touch for nine
}

TEST_F(ToolVersion, AVersionThatCouldNotBeReadIsNeverTakenAsCurrent) {
    // What an earlier check that found a difference leaves behind: the pendant's own version
    // in the local file. A fetch that fails now must not compare against it.
    write_text(dir.file(QStringLiteral("home_pi_KV_exeFiles_dist/TP_version")), "1.0.4.0");
    const QString remote = sim.sandbox(kVersionFile);
    QFile::remove(remote);
    ASSERT_TRUE(QDir().mkpath(remote));  // listed without an error, but no file to fetch
    {
        // The inner scope ends this VersionUpdate before check_and_update makes its own.
        VersionUpdate update(sim.settings(), dir.path());
        const VersionCheckResult check = update.version_check();
        EXPECT_FALSE(check.same);
        EXPECT_FALSE(check.controller_read);
        EXPECT_NE(check.controller_line.indexOf(QStringLiteral("could not be read")), -1)
            << check.controller_line.toStdString();
    }
    // The start-up path says so and goes on to the update, which fails here on the folder in
    // the way: a failure, never "current".
    QStringList progress;
    EXPECT_THROW(check_and_update(&progress), SshError);
    // Stops here on an empty list, since front() below needs at least one line.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(
        progress.front().startsWith(QStringLiteral("Checking Version : the controller's tool version could "
                                                   "not be read")))
        << progress.front().toStdString();
    // The folder must go, or TearDown could not write the version file at this path.
    QDir(remote).removeRecursively();
}

// With sftp refused, the same update has to arrive by scp, with the same times and permissions.
TEST_F(ToolVersion, WithoutAnSftpSubsystemTheUpdateGoesOverScp) {
    sim.refuse(QStringLiteral("ssh"), QStringLiteral("sftp"));
    set_controller_version("1.0.3.0");
    EXPECT_FALSE(check_and_update().same);
    sim.clear_faults();
    EXPECT_EQ(read_text(sim.sandbox(kVersionFile)), "1.0.4.0");
    EXPECT_TRUE(sim.log(QStringLiteral("sftp")).isEmpty());
    EXPECT_EQ(sim.log(QStringLiteral("scp")).size(), 1 + 10 + 1);  // the version file fetched, ten sent, read back
    const QFileInfo arrived(sim.sandbox(QStringLiteral("/opt/k730/tools/preprocessor.py")));
    EXPECT_EQ(arrived.lastModified().toUTC(), kOldTime);
    EXPECT_TRUE(arrived.permissions() & QFileDevice::ExeOwner);
}

// The single get shows that the check ran and the update stopped before its first put, even though
// other tool files were present. The version stays old, so the next start finds the difference
// again.
TEST_F(ToolVersion, AMissingLocalFileStopsTheUpdateBeforeAnyCopy) {
    set_controller_version("1.0.3.0");
    QFile::remove(dir.file(QStringLiteral("usr_lib_python2.7_sitepackage/kovateach.py")));
    try {
        check_and_update();
        ADD_FAILURE() << "the update went ahead without kovateach.py";
    } catch (const SshError& e) {
        EXPECT_NE(std::string(e.what()).find("kovateach.py"), std::string::npos) << e.what();
    }
    EXPECT_EQ(transfers(), QStringList{"get /opt/k730/tools/TP_version"});
    EXPECT_EQ(read_text(sim.sandbox(kVersionFile)), "1.0.3.0");
}

TEST_F(ToolVersion, ARealControllerNeverReceivesTheSimulatorsStandIns) {
    set_controller_version("1.0.3.0");
    PendantSettings real = sim.settings();
    // Only this flag changes. The connection still goes to the simulator, so the refusal has to
    // come from the setting and not from what answers.
    real.controller_is_simulator = false;
    VersionUpdate update(real, dir.path());
    // The check itself is allowed on a real controller; only the update that follows must refuse.
    EXPECT_FALSE(update.version_check().same);
    try {
        update.version_update();
        ADD_FAILURE() << "stand-ins were copied to a real controller";
    } catch (const SshError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("libk730shm.so is the simulator's stand-in"), std::string::npos) << message;
        EXPECT_NE(message.find("scripts/package --controller-files"), std::string::npos) << message;
    }
    EXPECT_EQ(transfers(), QStringList{"get /opt/k730/tools/TP_version"});
    EXPECT_EQ(read_text(sim.sandbox(kVersionFile)), "1.0.3.0");

    // The stand-ins carry their marker; the pendant's own tools do not.
    const std::vector<ToolFile> files = tool_files(update.paths());
    QStringList stand_ins;
    for (const ToolFile& file : files) {
        if (is_stand_in(file.local_path)) stand_ins << QFileInfo(file.local_path).fileName();
    }
    EXPECT_EQ(stand_ins, (QStringList{"libk730shm.so", "read_position.py", "k730sys.py"}));
}

TEST_F(ToolVersion, AnUpdateThatFailsHalfWayIsRetriedAtTheNextStart) {
    set_controller_version("1.0.3.0");
    // A folder where the start script goes: its copy fails after the other files arrived.
    const QString start_script = sim.sandbox(QStringLiteral("/etc/init.d/S99-mode_checker"));
    QFile::remove(start_script);
    // The start script is the last tool file before the version file, so blocking it lets the
    // others arrive first.
    ASSERT_TRUE(QDir().mkpath(start_script + QStringLiteral("/in_the_way")));
    EXPECT_THROW(check_and_update(), SshError);
    // The old version is still in place, and that alone makes the second run below update again.
    EXPECT_EQ(read_text(sim.sandbox(kVersionFile)), "1.0.3.0");

    QDir(start_script).removeRecursively();
    QStringList progress;
    EXPECT_FALSE(check_and_update(&progress).same);
    EXPECT_EQ(progress, (QStringList{"Checking Version : 1.0.3.0", "Updating Version : 1.0.4.0"}));
    EXPECT_EQ(read_text(sim.sandbox(kVersionFile)), "1.0.4.0");
    EXPECT_TRUE(QFileInfo(start_script).isFile());
}

TEST_F(ToolVersion, UnreachableControllerRaisesAndTheShellIsClosed) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool shell_was_open;  // the failure came after the login
    };
    const Case cases[] = {
        {"login refused", [&] { sim.refuse(QStringLiteral("ssh"), QStringLiteral("login")); }, false},
        {"a tool file missing after the check",
         [&] {
             set_controller_version("1.0.3.0");
             ASSERT_TRUE(QFile::remove(dir.file(QStringLiteral("opt_k730_tools/preprocessor.py"))));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        VersionUpdate update(sim.settings(), dir.path());
        bool open_when_it_failed = false;
        // The callback runs only when there is a progress line to report. A refused login gives
        // none, so the flag stays false; in the other case the shell is open when the line arrives
        // and the update fails later.
        EXPECT_THROW(check_and_update_tools(update, [&](const QString&) { open_when_it_failed = update.connected(); }),
                     SshError);
        EXPECT_EQ(open_when_it_failed, c.shell_was_open);
        // The update object is still alive here, so the shell was closed by the failing call and
        // not by a destructor.
        EXPECT_FALSE(update.connected());
        // Lifts the login refusal, which would otherwise make the next case fail too early.
        sim.clear_faults();
    }
}

}  // namespace
