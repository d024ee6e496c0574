// Teaching_data: the teach data exchange with the controller. Runs the controller's teach
// preprocessor over a remote shell and moves teach files between the controller's home
// folder and the pendant's working folder over FTP, both connections opened once as k730usr,
// each on its first use.
// Thread rules: one thread at a time, never the GUI thread (calls block, fixed waits included):
// the screen's calls run on the controller service; abort() from any thread.
#pragma once

#include "common/settings.h"
#include "link/ftp_client.h"
#include "link/ssh_session.h"

#include <rapidjson/document.h>

#include <QByteArray>
#include <QDir>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace pendant {

// A refused teach file name, or a preprocessor answer that is not a result code.
class TeachExchangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Teaching_data {
public:
    static constexpr const char* HOME = "/home/k730usr";
    // The folder inside the working folder that holds the teach file copies and nothing
    // else: a name chosen on the controller can never reach a file the pendant keeps for
    // itself (its settings, known hosts, credentials, log, history, template).
    static constexpr const char* TEACH_FOLDER = "teach_files";
    static constexpr int PRE_OK = 3001;
    static constexpr int PRE_SIZE_OVER = 3002;
    static constexpr int PRE_TOTAL_OVER = 3003;
    static constexpr int PRE_SAME_NAME = 3004;

    // Reaches nothing yet: the remote shell and the FTP connection (changed to the home folder)
    // are opened by the first call that needs them, which raises SshError or FtpError when the
    // controller cannot be reached, logged in to or changed to the folder. SettingsError
    // (credentials), TeachExchangeError when the teach file folder cannot be made. Teach file copies are kept in
    // TEACH_FOLDER inside `working_folder` (created when missing); `settle` is the fixed wait after the preprocessor, a
    // download and the teach-mode marker.
    explicit Teaching_data(const PendantSettings& settings, QString working_folder = QDir::currentPath(),
                           std::chrono::milliseconds settle = std::chrono::seconds(1));

    // Runs the preprocessor on the program `name` (without ".py") and returns its result
    // code. Raises SshError when the command cannot be run and TeachExchangeError when the
    // first output line holds no whole number; that message carries the script's exit status
    // and the last lines of its error output.
    int pre_processor(const std::string& name);

    // Downloads the teach file `name` into the local copy and returns it parsed. The local
    // copy is replaced only by a complete download. Raises TeachExchangeError for an unsafe
    // name, FtpError for a failed download, TeachFileError for a file that is not JSON.
    rapidjson::Document Json_Store(const std::string& name);

    // Uploads the local copy `name` to the controller's home folder. True only once the
    // server holds the whole copy under `name`. Returns false (logs why, and puts it into
    // `reason` when given) when the name is unsafe or the upload failed or was not verified.
    bool Json_Update(const std::string& name, std::string* reason = nullptr);
    // The same for `content` (what the local copy held when the upload was asked for), so the
    // controller gets exactly the bytes the caller records as sent, whatever the local copy
    // holds by the time the upload runs.
    bool Json_Update(const std::string& name, const QByteArray& content, std::string* reason = nullptr);

    // Creates / deletes the teach-mode marker /tmp/kova_teach; failures are logged.
    void TeachMode_on();
    void TeachMode_off();

    // Ends a call in progress (and its waits) from another thread, at shutdown.
    void abort();

    // Where the local copy of the teach file `name` lives. Raises TeachExchangeError for an
    // unsafe name.
    [[nodiscard]] QString local_path(const std::string& name) const;

    // A teach file name that can only name a file in the working folder: not empty, not
    // "." or "..", no path separator or control character.
    [[nodiscard]] static bool is_safe_teach_name(const std::string& name);
    // The result code in the preprocessor's first output line: its first comma-separated
    // field without line breaks and tabs, read as a whole number.
    [[nodiscard]] static int preprocessor_code(const std::string& first_line);

private:
    void check_name(const std::string& name) const;
    void open_shell();
    // `command` in the shell, opened first when it is not; a failed command closes the shell.
    ExecResult run_in_shell(const std::string& command);
    void open_ftp();
    void settle();
    void run_marker(const std::string& command);

    QString teach_folder_;
    std::chrono::milliseconds settle_;
    SshSession shell_;
    FtpClient ftp_;
    bool ftp_open_ = false;  // in the home folder once
    std::stop_source stop_;
    std::mutex wait_mutex_;
    std::condition_variable_any wait_cv_;
};

}  // namespace pendant
