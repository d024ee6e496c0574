#include "maintenance/version.h"

#include "common/atomic_file.h"
#include "common/shell_quote.h"
#include "common/app_log.h"
#include "link/ssh_file_copy.h"
#include "link/ssh_login.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace pendant {
namespace {

// The trailing slash lets tool_files() append bare file names.
QString folder_in(const QString& base, const QString& name) { return QDir(base).filePath(name) + QLatin1Char('/'); }

// The first line of `path` without its line end; "" when the file cannot be read.
QString first_line_of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARNING("VersionUpdate: cannot read {}: {}", path.toStdString(), file.errorString().toStdString());
        return {};
    }
    QString line = QString::fromUtf8(file.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return line;
}

void write_version_file(const QString& path, const QString& version) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    write_file_atomically(path, version.toUtf8());
}

}  // namespace

UpdatePaths UpdatePaths::for_platform(bool pendant, const QString& working_folder) {
    const QDir working(working_folder);
    if (pendant) {
        // The pendant's root holds dist/ (the working folder) beside Update_files/.
        const QString updates = QDir::cleanPath(working.filePath(QStringLiteral("../Update_files")));
        // The values follow the member order of UpdatePaths. With /srv/dist as the working folder,
        // the version file is /srv/dist/TP_version and the tools folder is
        // /srv/Update_files/opt_k730_tools/.
        return {working.filePath(QStringLiteral("TP_version")), folder_in(updates, QStringLiteral("opt_k730_tools")),
                folder_in(updates, QStringLiteral("opt_k730_lib")),
                folder_in(updates, QStringLiteral("usr_lib_python2.7_sitepackage")),
                folder_in(updates, QStringLiteral("etc_init.d"))};
    }
    return {working.filePath(QStringLiteral("home_pi_KV_exeFiles_dist/TP_version")),
            folder_in(working_folder, QStringLiteral("opt_k730_tools")),
            folder_in(working_folder, QStringLiteral("opt_k730_lib")),
            folder_in(working_folder, QStringLiteral("usr_lib_python2.7_sitepackage")),
            folder_in(working_folder, QStringLiteral("etc_init.d"))};
}

// The order of the entries is the order of copying and preparing. Entries of one step must stay
// next to each other to share a session, and the version file must stay last, because
// version_update() splits the list there. The library is binary, so its line ends are left alone.
std::vector<ToolFile> tool_files(const UpdatePaths& p) {
    const std::string tools = "/opt/k730/tools/";
    const std::string site = "/usr/lib/python2.7/site-packages/";
    return {
        {2, p.library_folder + QStringLiteral("libk730shm.so"), "/opt/k730/lib/libk730shm.so", true, false},
        {3, p.tools_folder + QStringLiteral("preprocessor.py"), tools + "preprocessor.py", true, true},
        {3, p.tools_folder + QStringLiteral("read_position.py"), tools + "read_position.py", true, true},
        {3, p.tools_folder + QStringLiteral("socket_checker.py"), tools + "socket_checker.py", true, true},
        {3, p.tools_folder + QStringLiteral("socket_checker.sh"), tools + "socket_checker.sh", true, true},
        {4, p.package_folder + QStringLiteral("k730sys.py"), site + "k730sys.py", true, true},
        {4, p.package_folder + QStringLiteral("kovateach.py"), site + "kovateach.py", true, true},
        {5, p.tools_folder + QStringLiteral("mode_checker.py"), tools + "mode_checker.py", true, true},
        {5, p.start_script_folder + QStringLiteral("S99-mode_checker"), "/etc/init.d/S99-mode_checker", true, true},
        {1, p.version_file, VersionUpdate::kControllerVersionFile, false, true},
    };
}

bool is_stand_in(const QString& path) {
    QFile file(path);
    // A file that cannot be opened counts as carrying no marker.
    if (!file.open(QIODevice::ReadOnly)) return false;
    return file.readAll().contains(kStandInMarker);
}

VersionUpdate::VersionUpdate(const PendantSettings& settings, const QString& working_folder)
    : paths_(UpdatePaths::for_platform(settings.on_pendant_hardware(), working_folder)),
      stand_ins_allowed_(settings.controller_is_simulator),
      shell_(controller_login(settings, ControllerAccount::Root)) {}

VersionCheckResult VersionUpdate::version_check() {
    shell_.connect();
    const ExecResult listed = shell_.run(std::string("ls ") + kControllerVersionFile);
    if (!listed.err.empty()) {
        // No version file: the controller's tools are older than any pendant that records one.
        LOG_INFO("VersionUpdate: {} is missing on the controller; taking it as {}", kControllerVersionFile, kNoVersion);
        write_version_file(paths_.version_file, QString::fromLatin1(kNoVersion));
        SshFileCopy(shell_).put(paths_.version_file, kControllerVersionFile);
    }
    QDir().mkpath(QFileInfo(paths_.version_file).absolutePath());
    VersionCheckResult result;
    result.pendant_version = QString::fromLatin1(kPendantVersion);
    // Fetched beside the local file, never into it: only a version read from the controller in
    // this check may be compared, not what an earlier check left in the local file.
    const QString fetched = paths_.version_file + QStringLiteral(".fetched");
    QFile::remove(fetched);
    try {
        SshFileCopy(shell_).get(kControllerVersionFile, fetched);
        result.controller_read = QFileInfo(fetched).isFile();
        if (result.controller_read) {
            result.controller_line = first_line_of(fetched);
            write_version_file(paths_.version_file, result.controller_line);
        }
    } catch (const SshError& e) {
        LOG_WARNING("VersionUpdate: {}", e.what());
        result.controller_line = QStringLiteral("the controller's tool version could not be read (%1)")
                                     .arg(QString::fromStdString(e.what()));
    }
    QFile::remove(fetched);
    if (!result.controller_read) {
        if (result.controller_line.isEmpty())
            result.controller_line = QStringLiteral("the controller's tool version could not be read");
        // Unknown is never current: the update runs and records this pendant's version last.
        write_version_file(paths_.version_file, result.pendant_version);
        return result;
    }

    const QStringList controller_parts = result.controller_line.split(QLatin1Char('.'));
    const QStringList pendant_parts = result.pendant_version.split(QLatin1Char('.'));
    result.same = controller_parts == pendant_parts;
    if (!result.same) write_version_file(paths_.version_file, result.pendant_version);
    return result;
}

void VersionUpdate::version_update(const std::function<void(const QString&)>& stage) {
    if (!shell_.is_open()) shell_.connect();
    const std::vector<ToolFile> files = tool_files(paths_);
    // Nothing is sent unless every file is at hand: a half-installed set of tools is worse
    // than the old set.
    for (const ToolFile& file : files) {
        if (!QFileInfo(file.local_path).isFile()) {
            throw SshError("Tool update: " + file.local_path.toStdString() +
                           " is missing on the pendant; nothing was copied: reinstall the pendant's package");
        }
        if (!stand_ins_allowed_ && is_stand_in(file.local_path)) {
            throw SshError("Tool update: " + file.local_path.toStdString() + " is the simulator's stand-in for " +
                           file.remote_path +
                           ", not the file a real controller needs; nothing was copied: "
                           "install a pendant package built with scripts/package --controller-files DIR "
                           "(DIR holding the controller maker's files)");
        }
    }
    // The version file goes last, after every other file is copied and prepared: an update
    // that stops half way leaves the old version on the controller and is retried at the next
    // start.
    const int total = static_cast<int>(files.size());
    install({files.begin(), files.end() - 1}, 1, total, stage);
    install({files.back()}, total, total, stage);
    if (stage) stage(QStringLiteral("Updating the tools: checking the installed version"));
    verify_installed_version();
}

void VersionUpdate::verify_installed_version() {
    // The update is done only once the controller's record reads as this pendant's version.
    const QString fetched = paths_.version_file + QStringLiteral(".fetched");
    QFile::remove(fetched);
    SshFileCopy(shell_).get(kControllerVersionFile, fetched);
    const QString line = first_line_of(fetched);
    QFile::remove(fetched);
    if (line.split(QLatin1Char('.')) != QString::fromLatin1(kPendantVersion).split(QLatin1Char('.'))) {
        throw SshError(std::string("Tool update: after the copies ") + kControllerVersionFile + " on " +
                       shell_.where() + " reads \"" + line.toStdString() + "\", not " + kPendantVersion +
                       ": the update did not take; it runs again at the next start");
    }
}

void VersionUpdate::install(const std::vector<ToolFile>& files, int first, int total,
                            const std::function<void(const QString&)>& stage) {
    std::unique_ptr<SshFileCopy> transfer;
    int transfer_step = 0;
    int number = first;
    for (const ToolFile& file : files) {
        if (stage) {
            stage(QStringLiteral("Updating the tools: copying file %1 of %2 (%3)")
                      .arg(number)
                      .arg(total)
                      .arg(QFileInfo(file.local_path).fileName()));
        }
        ++number;
        if (!transfer || transfer_step != file.step) {
            transfer.reset();
            transfer = std::make_unique<SshFileCopy>(shell_);
            transfer_step = file.step;
        }
        transfer->put(file.local_path, file.remote_path);
        LOG_INFO("VersionUpdate: copied {} to {}", file.local_path.toStdString(), file.remote_path);
    }
    transfer.reset();
    if (stage) stage(QStringLiteral("Updating the tools: preparing the copied files"));
    for (const ToolFile& file : files) {
        const std::string remote = shell_quote(file.remote_path);
        if (file.make_executable) run_checked("chmod 755 " + remote);
        if (file.to_unix_line_ends) {
            run_checked("dos2unix " + remote);
            // dos2unix writes a new file, so the time the copy kept is set again (in seconds
            // since the epoch, which no time zone of the controller can shift).
            const qint64 mtime = QFileInfo(file.local_path).lastModified().toSecsSinceEpoch();
            run_checked("touch -d @" + std::to_string(mtime) + " " + remote);
        }
    }
}

void VersionUpdate::run_checked(const std::string& command) {
    const ExecResult result = shell_.run(command);
    // Only the exit status decides. Error text alone is no failure, as dos2unix reports its normal
    // progress there; it is added to the message when the status is not 0.
    if (result.exit_status != 0) {
        throw SshError("Tool update: \"" + command + "\" on " + shell_.where() + " ended with status " +
                       std::to_string(result.exit_status) + (result.err.empty() ? "" : ": " + result.err));
    }
}

bool VersionUpdate::disconnect() {
    shell_.close();
    return true;
}

void VersionUpdate::abort() { shell_.abort(); }

VersionCheckResult check_and_update_tools(VersionUpdate& update, const std::function<void(const QString&)>& progress,
                                          const std::function<void(const QString&)>& stage) {
    struct CloseAtEnd {
        VersionUpdate& update;
        ~CloseAtEnd() { update.disconnect(); }
    } close_at_end{update};
    if (stage) stage(QStringLiteral("Checking the controller's tools"));
    const VersionCheckResult check = update.version_check();
    progress(QStringLiteral("Checking Version : ") + check.controller_line);
    if (!check.same) {
        update.version_update(stage);
        progress(QStringLiteral("Updating Version : ") + check.pendant_version);
    }
    return check;
}

}  // namespace pendant
