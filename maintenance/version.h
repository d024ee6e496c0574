// The controller-side tool update: compares the tool version recorded on the controller with
// the pendant's own version and, when they differ, copies every tool file to the controller over
// SFTP (times kept) as root and prepares each one with chmod 755 and dos2unix (the copy's time
// set again afterwards).
// Thread rules: one thread uses a VersionUpdate at a time; abort() may be called from any thread.
#pragma once

#include "common/pendant_version.h"
#include "common/settings.h"
#include "link/ssh_session.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace pendant {

// The pendant's local update files. The pendant keeps them beside its working folder
// (<root>/dist/TP_version and <root>/Update_files/<folder>/); a desktop host keeps them inside
// the working folder (home_pi_KV_exeFiles_dist/TP_version and <folder>/).
struct UpdatePaths {
    QString version_file;         // local copy of the controller's version file
    QString tools_folder;         // opt_k730_tools
    QString library_folder;       // opt_k730_lib
    QString package_folder;       // usr_lib_python2.7_sitepackage
    QString start_script_folder;  // etc_init.d

    [[nodiscard]] static UpdatePaths for_platform(bool pendant, const QString& working_folder);
};

// One file of the tool update: where it comes from, where it goes on the controller and how it
// is prepared there. Files of the same step share one transfer session.
struct ToolFile {
    int step;
    QString local_path;
    std::string remote_path;  // full path of the copied file on the controller
    bool make_executable;     // chmod 755
    bool to_unix_line_ends;   // dos2unix
};

// The line every stand-in of a maker's controller file carries (the simulator's versions of
// the status script, the system library and the shared-memory library, and the watchdog that
// stops nothing): such a file may reach the simulator, never a real controller.
inline constexpr const char* kStandInMarker = "K730-SIMULATOR-STAND-IN";

// True when the file at `path` holds the stand-in marker.
[[nodiscard]] bool is_stand_in(const QString& path);

// The ten tool files in copy order; the version file comes last, so that only a complete
// update records the new version on the controller.
[[nodiscard]] std::vector<ToolFile> tool_files(const UpdatePaths& paths);

struct VersionCheckResult {
    bool same = false;             // the controller holds the tools of this pendant version
    bool controller_read = false;  // the controller's version file was read in this check
    // The controller's version line, without its line end; when it could not be read, why.
    QString controller_line;
    QString pendant_version;
};

class VersionUpdate {
public:
    static constexpr const char* kControllerVersionFile = "/opt/k730/tools/TP_version";
    // What a controller without a version file is taken to hold.
    static constexpr const char* kNoVersion = "1.0.0.0";

    // Keeps the root login of the controller; nothing is sent until version_check().
    // SettingsError when the credentials file cannot be used.
    VersionUpdate(const PendantSettings& settings, const QString& working_folder);

    // Connects as root, makes sure the controller has a version file, fetches it and compares
    // its first line with the pendant version, part by part. A version file that cannot be
    // fetched is never taken as current: controller_read is false and controller_line says
    // why. Unless they agree, the local version file is rewritten with the pendant version (no
    // line end), ready to be installed by version_update(). SshError/FileWriteError when the
    // controller cannot be reached.
    VersionCheckResult version_check();

    // Checks that all ten local files exist and, unless the settings name the controller as
    // the simulator, that none is a stand-in (nothing is copied otherwise), copies the nine
    // tool files in their steps and runs chmod 755 and dos2unix on each in copy order, then
    // copies and prepares the version file last, each command finishing before the next, and
    // reads the version file back.
    // SshError on the first failure, naming the file; the controller then keeps its old
    // version record, so the next check runs the update again. `stage`, when given, is told
    // each stage in the operator's words ("Updating the tools: copying file 3 of 10 (...)").
    void version_update(const std::function<void(const QString&)>& stage = {});

    // Closes the remote shell; returns true.
    bool disconnect();
    [[nodiscard]] bool connected() const { return shell_.is_open(); }

    // Wakes a blocked check or update from another thread (shutdown); it then fails.
    void abort();

    [[nodiscard]] const UpdatePaths& paths() const { return paths_; }

private:
    // Copies `files` (one transfer session per step), then prepares each copied file; the
    // copies are told to `stage` as numbers `first` on of `total`.
    void install(const std::vector<ToolFile>& files, int first, int total,
                 const std::function<void(const QString&)>& stage);
    void run_checked(const std::string& command);
    // Reads the controller's version file back; SshError unless it holds the pendant version.
    void verify_installed_version();

    UpdatePaths paths_;
    bool stand_ins_allowed_;
    SshSession shell_;
};

// The check and, when needed, the tool update, reporting "Checking Version : <line>" and
// "Updating Version : <version>" through `progress` and each stage in the operator's words
// through `stage` (when given); the shell is closed at the end whatever happens. Used at
// start-up and after the pendant's own package was installed.
VersionCheckResult check_and_update_tools(VersionUpdate& update, const std::function<void(const QString&)>& progress,
                                          const std::function<void(const QString&)>& stage = {});

}  // namespace pendant
