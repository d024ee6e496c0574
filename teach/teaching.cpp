/*
 * Exchanges teach files with the controller, running remote commands over a shell connection and
 * moving files over FTP. Both are set up on first use, and a shell command that throws closes its
 * connection so that the next one reconnects. Downloads pass through the local teach folder before
 * being parsed, while uploads send either the local copy or content from memory. A pause follows
 * commands and downloads; abort() cuts it short and aborts both connections.
 */
#include "teaching.h"

#include "common/shell_quote.h"
#include "common/app_log.h"
#include "teach/kovateach_KVP.h"
#include "teach/teach_document.h"

#include <QFile>
#include <QTemporaryFile>

#include <charconv>
#include <exception>
#include <vector>

namespace pendant {

Teaching_data::Teaching_data(const PendantSettings& settings, QString working_folder, std::chrono::milliseconds settle)
    : teach_folder_(QDir(working_folder).filePath(QLatin1String(TEACH_FOLDER))),
      settle_(settle),
      shell_(controller_login(settings, ControllerAccount::User)),
      ftp_(controller_login(settings, ControllerAccount::User), std::chrono::milliseconds(settings.ftp_timeout_ms)) {
    // mkpath() also succeeds when the folder already exists, so only a real failure to create it
    // stops construction.
    if (!QDir().mkpath(teach_folder_)) {
        throw TeachExchangeError("Cannot create the teach file folder " + teach_folder_.toStdString() +
                                 ": check that the working folder is writable");
    }
}

void Teaching_data::open_shell() {
    if (!shell_.is_open()) shell_.connect();
}

// The failed command is not repeated; the exception goes on to the caller. A non-zero exit status
// is left in the result for the caller to judge.
ExecResult Teaching_data::run_in_shell(const std::string& command) {
    open_shell();
    try {
        return shell_.run(command);
    } catch (...) {
        // A command that failed (a deadline shuts the connection down under it) leaves no usable
        // connection: the next command connects anew instead of failing on the dead one for good.
        shell_.close();
        throw;
    }
}

void Teaching_data::open_ftp() {
    if (ftp_open_) return;
    ftp_.change_directory(HOME);
    // The flag is set only after this succeeds, so a failed attempt is repeated by the next
    // transfer.
    ftp_open_ = true;
}

bool Teaching_data::is_safe_teach_name(const std::string& name) { return FtpClient::is_plain_file_name(name); }

// Reads the integer before the first comma, or the whole line if there is none: " +12 ,done" gives
// 12. Empty, partly numeric or overflowing fields throw, so a stray message is not taken for a
// code.
int Teaching_data::preprocessor_code(const std::string& first_line) {
    std::string field = first_line.substr(0, first_line.find(','));
    std::erase_if(field, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
    // Blanks around the number are accepted, as the controller's own tools accept them.
    const auto first = field.find_first_not_of(' ');
    const auto last = field.find_last_not_of(' ');
    const std::string number = first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is skipped.
    const char* begin = number.data() + (number.starts_with('+') ? 1 : 0);
    int code = 0;
    const auto [end, error] = std::from_chars(begin, number.data() + number.size(), code);
    // Parsing must reach the end of the field; "12abc" would otherwise pass as 12.
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
        throw TeachExchangeError(number.empty() ? "The teach preprocessor printed no result code"
                                                : "The teach preprocessor printed \"" + field +
                                                      "\" where a result code was expected");
    }
    return code;
}

void Teaching_data::check_name(const std::string& name) const {
    if (!is_safe_teach_name(name)) {
        throw TeachExchangeError("Refused teach file name \"" + name +
                                 "\": a teach file name must not be empty, \".\" or \"..\", or hold a path "
                                 "separator or control character");
    }
}

// Checks the name before building the path, so Json_Store() and the file form of Json_Update()
// refuse a bad name before any transfer starts.
QString Teaching_data::local_path(const std::string& name) const {
    check_name(name);
    return QDir(teach_folder_).filePath(QString::fromStdString(name));
}

void Teaching_data::settle() {
    std::unique_lock lock(wait_mutex_);
    // The predicate is never true, so a spurious wakeup does not shorten the pause; only the
    // timeout or a stop request ends it. Callers are not told which one it was.
    wait_cv_.wait_for(lock, stop_.get_token(), settle_, [] { return false; });
}

void Teaching_data::abort() {
    // The stop is requested before the notification, because a waiter woken without it would go
    // back to sleep.
    stop_.request_stop();
    {
        // Taking the mutex keeps the notification from slipping in between a waiter's check and
        // its sleep.
        std::lock_guard lock(wait_mutex_);
        wait_cv_.notify_all();
    }
    shell_.abort();
    ftp_.abort();
}

namespace {

// What the operator needs to see of a preprocessor that gave no code: its exit status and the
// last lines of its error output (a Python traceback ends with the line that matters).
std::string failure_details(const ExecResult& result) {
    constexpr std::size_t kMaxLines = 6;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < result.err.size()) {
        std::size_t end = result.err.find('\n', start);
        // The last line may lack a newline; it then runs to the end of the output.
        if (end == std::string::npos) end = result.err.size();
        std::string line = result.err.substr(start, end - start);
        std::erase(line, '\r');
        // Blank lines are dropped here so they do not use up the six lines shown.
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(std::move(line));
        start = end + 1;
    }
    std::string details = " (exit status " + std::to_string(result.exit_status) + ")";
    if (lines.empty()) return details + ", and no error output";
    details += ":";
    const std::size_t first = lines.size() > kMaxLines ? lines.size() - kMaxLines : 0;
    for (std::size_t i = first; i < lines.size(); ++i) details += "\n" + lines[i];
    return details;
}

}  // namespace

// Returns the code from the first output line. The exit status does not decide the result; it only
// appears in the message when no code could be read.
int Teaching_data::pre_processor(const std::string& name) {
    LOG_INFO("Teaching Data-{}", name);
    ExecResult result;
    try {
        // Quoting keeps the name a single argument, even with blanks or shell characters in it.
        result = run_in_shell("python /opt/k730/tools/preprocessor.py " + shell_quote(name));
    } catch (const std::exception& e) {
        LOG_INFO("{}", e.what());
        throw;
    }
    const auto lines = result.out_lines();
    const std::string first_line = lines.empty() ? std::string() : lines.front();
    // The pause comes before the output is judged, so it also happens when the code turns out to
    // be invalid.
    settle();
    try {
        return preprocessor_code(first_line);
    } catch (const TeachExchangeError& e) {
        const std::string message = e.what() + failure_details(result);
        LOG_WARNING("Teaching Data-{}: {}", name, message);
        throw TeachExchangeError(message);
    }
}

// The download goes to the local copy's path and is then read back from there. Failures of any
// step are logged and passed on to the caller.
rapidjson::Document Teaching_data::Json_Store(const std::string& name) {
    try {
        const QString path = local_path(name);
        open_ftp();
        ftp_.download(name, path);
        settle();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw teach::TeachFileError("Cannot read the downloaded teach file " + path.toStdString() + ": " +
                                        file.errorString().toStdString());
        }
        // Checked before readAll(), so an oversized file is not loaded into memory.
        if (file.size() > teach::MAX_TEACH_FILE_BYTES) {
            throw teach::TeachFileError("Teach file " + name + " is larger than " +
                                        std::to_string(teach::MAX_TEACH_FILE_BYTES) + " bytes");
        }
        const QByteArray text = file.readAll();
        return teach::parse_teach_json(std::string_view(text.constData(), std::size_t(text.size())),
                                       "teach file " + name);
    } catch (const std::exception& e) {
        LOG_WARNING("Json_Store {}: {}", name, e.what());
        throw;
    }
}

// Reports failure by returning false rather than throwing. `reason` may be null and is left
// untouched on success.
bool Teaching_data::Json_Update(const std::string& name, std::string* reason) {
    try {
        const QString path = local_path(name);
        open_ftp();
        // open_ftp() changes directory only the first time, so each upload sets it again.
        ftp_.change_directory(std::string(HOME) + "/");
        LOG_INFO("TeachingData {}", name);
        ftp_.upload(path, name);
        return true;
    } catch (const std::exception& e) {
        LOG_WARNING("Json_Update {}: {}", name, e.what());
        if (reason != nullptr) *reason = e.what();
        return false;
    }
}

// Sends content from memory and leaves the local copy of that name as it is.
bool Teaching_data::Json_Update(const std::string& name, const QByteArray& content, std::string* reason) {
    try {
        check_name(name);
        // Beside the local copies, under a name no teach file can have (a leading dot and a
        // random part), gone when the upload ends.
        QTemporaryFile sent(QDir(teach_folder_).filePath(QStringLiteral(".upload.XXXXXX")));
        // A short write counts as failure, and the flush brings out a full disk before anything is
        // sent.
        if (!sent.open() || sent.write(content) != content.size() || !sent.flush()) {
            throw TeachExchangeError("Cannot write the copy to send to " + sent.fileName().toStdString() + ": " +
                                     sent.errorString().toStdString());
        }
        // Closing a QTemporaryFile does not delete it; its destructor does, so `sent` must live
        // until the upload returns.
        sent.close();
        open_ftp();
        ftp_.change_directory(std::string(HOME) + "/");
        LOG_INFO("TeachingData {}", name);
        ftp_.upload(sent.fileName(), name);
        return true;
    } catch (const std::exception& e) {
        LOG_WARNING("Json_Update {}: {}", name, e.what());
        if (reason != nullptr) *reason = e.what();
        return false;
    }
}

// Failures are only logged, so callers cannot tell whether the marker changed. The pause follows
// in either case.
void Teaching_data::run_marker(const std::string& command) {
    try {
        const ExecResult result = run_in_shell(command);
        if (result.exit_status != 0) {
            LOG_WARNING("\"{}\" ended with status {}: {}", command, result.exit_status, result.err);
        }
    } catch (const std::exception& e) {
        LOG_WARNING("\"{}\": {}", command, e.what());
    }
    settle();
}

// Both marker commands can be repeated: touch accepts an existing file, and rm -f a missing one.
void Teaching_data::TeachMode_on() { run_marker("touch /tmp/kova_teach"); }

void Teaching_data::TeachMode_off() { run_marker("rm -f /tmp/kova_teach"); }

}  // namespace pendant
