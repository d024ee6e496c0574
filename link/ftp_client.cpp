/*
 * Moves files between the local disk and the controller's FTP server through one libcurl easy
 * handle. An operation sets its options on that handle and calls run(), which clears the recorded
 * exchange, drives the transfer until it ends, overruns its deadline or is aborted, and turns a
 * failure into an FtpError worded from what the server said. change_directory() has to succeed
 * before a download or upload, because it sets the folder their URLs are built from. An upload
 * goes in under a temporary name, is renamed on the server and then checked by size. Temporary
 * files that could not be removed are remembered and deleted by the next upload.
 */
#include "ftp_client.h"

#include "common/app_log.h"

#include <curl/curl.h>

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <mutex>

namespace pendant {
namespace {

// Bounds the record of one operation. The readers search it from the newest reply backwards, so
// dropping the oldest costs them least.
constexpr std::size_t kRepliesKept = 16;
constexpr const char* kTemporarySuffix = ".upload";
// Has to agree with the "%016llx" in temporary_name_for: 64 random bits print as exactly 16
// digits.
constexpr std::size_t kTemporaryTagLength = 16;  // hexadecimal digits of the random tag

// libcurl's global set-up has to come before the first handle is made. The once flag also makes a
// second constructor on another thread wait until the set-up has finished.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* handle(void* curl) { return static_cast<CURL*>(curl); }
CURLM* multi(void* m) { return static_cast<CURLM*>(m); }

// libcurl compares the returned count with what it handed over. A short write or the -1 of a
// failed one differs from it, and the transfer ends with an error.
size_t write_to_file(char* data, size_t size, size_t count, void* file) {
    return size_t(static_cast<QSaveFile*>(file)->write(data, qint64(size * count)));
}

size_t read_from_file(char* data, size_t size, size_t count, void* file) {
    // A return of 0 tells libcurl that the data has ended, so a read error needs the abort code
    // instead: a plain cast of -1 would claim a huge byte count.
    const qint64 n = static_cast<QFile*>(file)->read(data, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// Bytes from the server, fit to be quoted in a message: no line ends, control bytes as \xNN.
std::string printable(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::string out;
    // The unsigned type matters: bytes from 0x80 up, such as those of UTF-8 text, pass unchanged,
    // whereas as negative chars they would count as below 0x20 and be escaped.
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

// Keeps what the server said and what we asked, never the password.
int record_exchange(CURL*, curl_infotype type, char* data, size_t size, void* exchange_ptr) {
    // libcurl calls this for its verbose output during a transfer, with the pointer set as
    // CURLOPT_DEBUGDATA. The data is not null-terminated, hence the view with an explicit size.
    auto* exchange = static_cast<FtpClient::Exchange*>(exchange_ptr);
    const std::string_view text(data, size);
    if (type == CURLINFO_HEADER_IN) {
        exchange->answered = true;
        exchange->replies.push_back(printable(text));
        if (exchange->replies.size() > kRepliesKept) exchange->replies.erase(exchange->replies.begin());
    } else if (type == CURLINFO_HEADER_OUT && !text.starts_with("QUIT")) {
        // The goodbye of a failed operation is not what failed.
        exchange->last_command = text.starts_with("PASS") ? std::string("PASS") : printable(text);
    }
    return 0;
}

std::string escaped(CURL* curl, const std::string& text) {
    std::unique_ptr<char, decltype(&curl_free)> e(curl_easy_escape(curl, text.c_str(), int(text.size())), &curl_free);
    return e ? std::string(e.get()) : std::string();
}

std::string with_slash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

// Writes a duration without trailing zeros: 30000 ms gives "30 s", 1500 ms gives ".500" cut to
// ".5" and so "1.5 s", 50 ms gives "0.05 s". The trimming loop ends because the fraction is
// entered only when one of its digits is not zero.
std::string seconds_text(std::chrono::milliseconds ms) {
    const long long n = ms.count();
    std::string text = std::to_string(n / 1000);
    if (n % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03lld", n % 1000);
        std::string f = fraction;
        while (f.back() == '0') f.pop_back();
        text += f;
    }
    return text + " s";
}

// Matches by class of reply: with '5' both "550 No such file" and a continuation line "550-..."
// count. The cast is needed because isdigit is undefined for negative values.
bool is_reply_with_code(const std::string& line, char first_digit) {
    return line.size() >= 3 && line[0] == first_digit && std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2]));
}

}  // namespace

// Names are pasted unescaped into RNFR, RNTO, SIZE and DELE lines. A line end would split such a
// line into two commands, and a separator or ".." would lead out of the working folder.
bool FtpClient::is_plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::string FtpClient::temporary_name_for(const std::string& name) {
    // A name of its own for every upload: a leftover of an earlier broken upload can then
    // neither be renamed onto the teach file nor make a server that keeps every name apart
    // (Pure-FTPd's AutoRename) store this upload elsewhere, nor block it where the server
    // refuses to overwrite.
    char tag[kTemporaryTagLength + 1];
    // The zero padding keeps the tag at its full length for small numbers too, which
    // is_temporary_name_of relies on. For "a.txt" the result looks like
    // ".a.txt.00c1d2e3f4a5b607.upload".
    std::snprintf(tag, sizeof tag, "%016llx",
                  static_cast<unsigned long long>(QRandomGenerator::system()->generate64()));
    return "." + name + "." + tag + kTemporarySuffix;
}

bool FtpClient::is_temporary_name_of(const std::string& file, const std::string& name) {
    const std::string prefix = "." + name + ".";
    const std::size_t suffix_length = std::string_view(kTemporarySuffix).size();
    // Checking the exact length first means prefix, tag and suffix cannot overlap and the substr
    // below stays in range. For "a.txt" that is 7 + 16 + 7 = 30 characters. A file of the longer
    // name "a.txt.b" therefore does not pass as one of "a.txt".
    if (file.size() != prefix.size() + kTemporaryTagLength + suffix_length) return false;
    if (!file.starts_with(prefix) || !file.ends_with(kTemporarySuffix)) return false;
    const std::string_view tag = std::string_view(file).substr(prefix.size(), kTemporaryTagLength);
    return std::all_of(tag.begin(), tag.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Only prepares the handles; nothing is sent until the first operation runs. The deadline applies
// to each operation anew, not to the life of the client.
FtpClient::FtpClient(const RemoteLogin& login, std::chrono::milliseconds deadline) : deadline_(deadline) {
    global_init();
    curl_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (curl_ == nullptr || multi_ == nullptr) {
        // The destructor does not run for an object whose constructor throws, so whichever handle
        // was made is released here.
        if (curl_ != nullptr) curl_easy_cleanup(handle(curl_));
        if (multi_ != nullptr) curl_multi_cleanup(multi(multi_));
        throw FtpError("Cannot start an FTP client: out of memory");
    }
    const std::string host = login.host.find(':') != std::string::npos ? "[" + login.host + "]" : login.host;
    server_ = "ftp://" + host + ":" + std::to_string(login.ftp_port);
    where_ = login.user + "@" + login.host + ":" + std::to_string(login.ftp_port);
    password_source_ = login.password_source;

    CURL* c = handle(curl_);
    // libcurl copies string options, so the login need not outlive the constructor. The error
    // buffer and the exchange below are different: libcurl keeps their addresses, so this object
    // must stay where it is while the handle lives.
    curl_easy_setopt(c, CURLOPT_USERNAME, login.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, login.password.c_str());
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);  // feeds record_exchange, prints nothing
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &record_exchange);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &exchange_);
    // Sends one CWD with the whole folder path instead of one for each folder level.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);  // image mode: bytes arrive unchanged
    // Each transfer ends its connection while the controller is answering: a connection kept
    // idle would be said goodbye to at the program's end, and a silent controller would hold
    // that goodbye for the whole deadline.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
}

FtpClient::~FtpClient() {
    // The easy handle goes first. run_until_done has already taken it out of the multi handle on
    // its way out.
    curl_easy_cleanup(handle(curl_));
    curl_multi_cleanup(multi(multi_));
}

void FtpClient::abort() {
    // Set before the wake-up, so that the loop in run_until_done finds it when its wait returns. A
    // wake-up that comes just before the wait is not lost: the next poll returns at once. Nothing
    // here clears the flag, so later operations of this client end as interrupted too.
    aborted_ = true;
    // Wakes the transfer's wait at once; safe from any thread.
    curl_multi_wakeup(multi(multi_));
}

std::string FtpClient::url_for(const std::string& folder, const std::string& name) const {
    // "%2F" makes the path absolute; without it the server takes it from the login folder.
    std::string url = server_ + "/%2F";
    std::size_t start = 0;
    // Escapes the folder piece by piece, so that the slashes between the pieces stay separators.
    // Empty pieces are skipped: "/prog/sub/" and "a b" give "/%2Fprog/sub/a%20b" after the server
    // part. An empty name leaves the URL ending in "/", which names the folder itself.
    while (start < folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        if (end > start) url += escaped(handle(curl_), folder.substr(start, end - start)) + "/";
        start = end + 1;
    }
    return url + escaped(handle(curl_), name);
}

void FtpClient::check_name(const std::string& name) const {
    // An empty folder_ reliably means that no change_directory has succeeded yet, since with_slash
    // turns even an empty folder into "/".
    if (folder_.empty())
        throw FtpError("FTP client for " + where_ + " has no working folder: call change_directory first");
    if (!is_plain_file_name(name)) {
        throw FtpError("Refused to transfer \"" + printable(name) +
                       "\": a file name for the controller must be a plain name without folders or control characters");
    }
}

// Drives the transfer that the caller has set up on the handle and returns its CURLcode as an int;
// it throws nothing of its own. The multi interface is used so that abort() can end the wait from
// another thread.
int FtpClient::run_until_done(Clock::time_point until) {
    CURL* c = handle(curl_);
    CURLM* m = multi(multi_);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    // A spent deadline has to stop here: libcurl reads a time-out of 0 as none at all for the
    // transfer, and as its own default for the connection.
    if (left <= 0) return CURLE_OPERATION_TIMEDOUT;
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(left));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(left));
    if (curl_multi_add_handle(m, c) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        if (aborted_) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(m, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int queued = 0;
        // Just one easy handle is ever added, so a finished message is about this transfer. The
        // queue is read to its end to leave nothing for the next run.
        while (const CURLMsg* message = curl_multi_info_read(m, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done) break;
        // Nothing is running and no result was reported, so waiting longer could not bring one.
        if (running == 0) {
            result = CURLE_GOT_NOTHING;
            break;
        }
        // libcurl keeps its own deadline; this one holds even if a step of it were to overrun.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        // The 200 ms of grace let libcurl's own time-out come first, with its more exact error
        // text.
        if (remaining < -200) {
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        // Waits for network activity, a wake-up or the limit. With 5000 ms left it waits at most
        // 1000 ms, and within the grace, say at -50, it waits 10 ms rather than passing a negative
        // value or spinning.
        curl_multi_poll(m, nullptr, 0, int(std::clamp<long long>(remaining, 10, 1000)), nullptr);
    }
    // The ways out of the loop all lead here. Removing the handle stops a transfer still under way
    // and lets the next run add it again.
    curl_multi_remove_handle(m, c);
    return result;
}

std::string FtpClient::server_words() const {
    // Newest first, because the last refusal is normally the one that ended the operation. The
    // result is empty when the server refused nothing, and failure_text then falls back on
    // libcurl's words.
    for (auto it = exchange_.replies.rbegin(); it != exchange_.replies.rend(); ++it) {
        if (is_reply_with_code(*it, '4') || is_reply_with_code(*it, '5')) return "\"" + *it + "\"";
    }
    return {};
}

// Turns a libcurl code into a sentence for the operator, using the error buffer, the recorded
// exchange and the handle's counters, so it has to be called before the next run clears or
// overwrites them. A negative total_bytes means that the size is not known.
std::string FtpClient::failure_text(int code, const std::string& step, const std::string& subject, Direction direction,
                                    long long total_bytes) const {
    CURL* c = handle(curl_);
    const auto rc = CURLcode(code);
    // libcurl does not fill the buffer for each failure, for instance not for the codes
    // run_until_done chooses itself; the general text of the code stands in then.
    const std::string detail = error_buffer_[0] != '\0' ? printable(error_buffer_) : curl_easy_strerror(rc);
    const std::string words = server_words();
    const std::string said = words.empty() ? "" : ": the server said " + words;
    curl_off_t moved = 0;
    if (direction == Direction::Upload) curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &moved);
    if (direction == Direction::Download) curl_easy_getinfo(c, CURLINFO_SIZE_DOWNLOAD_T, &moved);
    // Reads "512 of 2048 bytes" for an upload and "512 bytes" for a download, whose total is
    // passed as -1.
    const std::string progress =
        std::to_string(moved) + (total_bytes >= 0 ? " of " + std::to_string(total_bytes) : "") + " bytes";
    // A transfer that stalled before its first byte is still known by its last command, STOR or
    // RETR.
    const bool transferring =
        direction != Direction::None &&
        (moved > 0 || exchange_.last_command.starts_with("STOR") || exchange_.last_command.starts_with("RETR"));
    curl_off_t connect_us = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connect_us);
    const std::string server = "the controller's FTP server at " + server_;
    const std::string deadline = seconds_text(deadline_);

    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
        // A time-out is explained by how far the operation got, furthest first: data under way,
        // then a server that had answered, then a bare connection. The order matters, because a
        // later stage also meets the conditions of the earlier ones.
        if (transferring) {
            return step + " stalled: the transfer with " + server + " did not end within the " + deadline +
                   " deadline (controller/ftp_timeout_ms), after " + progress +
                   ": check the controller and its network";
        }
        if (exchange_.answered) {
            return step + " failed: " + server + " stopped answering (no reply to " + exchange_.last_command +
                   " within the " + deadline + " deadline, controller/ftp_timeout_ms): check the controller";
        }
        if (connect_us > 0) {
            return step + " failed: " + server + " took the connection but sent no greeting within the " + deadline +
                   " deadline (controller/ftp_timeout_ms): check that its FTP server runs";
        }
        // No connection was made before the deadline, which is the same case for the operator as a
        // refused or unresolved host.
        [[fallthrough]];
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return step + " failed: cannot reach " + server + " (" + detail +
               "): check that the controller is on and that controller/host and controller/ftp_port are right";
    case CURLE_LOGIN_DENIED:
        return step + " failed: the FTP server refused the login as " + where_ + said + ": check " + password_source_;
    case CURLE_REMOTE_ACCESS_DENIED:
        return step + " failed: the FTP server does not let " + where_ + " into " + subject + said;
    case CURLE_REMOTE_FILE_NOT_FOUND: return step + " failed: " + subject + " does not exist on the controller" + said;
    case CURLE_ABORTED_BY_CALLBACK: return step + " interrupted: the FTP client was shut down";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        // These codes usually mean a broken connection, but if the server gave a refusal first,
        // its words explain more than the byte count.
        if (words.empty()) {
            return step + " failed: the connection to " + server + " broke after " + progress + " (" + detail +
                   "): check the controller and its network";
        }
        return step + " failed" + said;
    default:
        if (words.empty()) return step + " failed: " + detail;
        // What a stock server refuses most, and the setting that allows it.
        if (exchange_.last_command.starts_with("RNFR") || exchange_.last_command.starts_with("RNTO")) {
            return step + " failed" + said +
                   ": the FTP server must let the account rename a file over an existing one (ProFTPD: "
                   "AllowOverwrite on)";
        }
        // Temporary names begin with a dot, so a refused STOR of one may come from a server's rule
        // on hidden files.
        if (exchange_.last_command.starts_with("STOR .")) {
            return step + " failed" + said +
                   ": the FTP server must let the account write hidden files (Pure-FTPd: without -x)";
        }
        return step + " failed" + said;
    }
}

// Puts the handle back to a plain download. The lists, files and callbacks set by an operation
// belong to its local variables, so the handle must not keep pointers to them once that operation
// returns.
void FtpClient::reset_transfer_options() {
    CURL* c = handle(curl_);
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
}

void FtpClient::run(const std::string& step, const std::string& subject, Clock::time_point until, Direction direction,
                    long long total_bytes) {
    // Cleared so that a failure is explained by this operation alone. The record is kept after the
    // run, since upload() still reads the SIZE reply from it.
    error_buffer_[0] = '\0';
    exchange_ = Exchange{};
    const int rc = run_until_done(until);
    if (rc != CURLE_OK) {
        // Built before anything else uses the handle: a clean-up run by the caller's catch block
        // overwrites the exchange but not the text already in the exception.
        const std::string text = failure_text(rc, step, subject, direction, total_bytes);
        reset_transfer_options();
        throw FtpError(text);
    }
    reset_transfer_options();
}

void FtpClient::change_directory(const std::string& folder) {
    const std::string target = with_slash(folder);
    CURL* c = handle(curl_);
    // A URL ending in "/" with no body: log in if needed and change to the folder, nothing more.
    const std::string url = url_for(target, "");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    run("FTP change to " + target + " on " + where_, "folder " + target, Clock::now() + deadline_, Direction::None, -1);
    // Reached only when the server accepted the folder; after a failed change the client keeps
    // working in the earlier one.
    folder_ = target;
}

void FtpClient::download(const std::string& name, const QString& local_path) {
    check_name(name);
    // The clock starts before the local file is opened, so opening it counts towards the deadline.
    const auto until = Clock::now() + deadline_;
    const std::string step = "FTP download of " + folder_ + name + " from " + where_;
    // QSaveFile writes to a temporary file beside the target and replaces the target only in
    // commit(). A broken download thus leaves an existing local file as it was.
    QSaveFile local(local_path);
    if (!local.open(QIODevice::WriteOnly)) {
        throw FtpError(step + " failed: cannot write " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
    CURL* c = handle(curl_);
    const std::string url = url_for(folder_, name);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &write_to_file);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &local);
    run(step, "file " + folder_ + name, until, Direction::Download, -1);  // on failure `local` drops its temporary
    if (!local.commit()) {
        throw FtpError(step + " failed: cannot replace " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
}

// Tries to delete one temporary file in what is left of the caller's deadline. An FtpError is
// logged and the path remembered instead of thrown, so that upload() can still report the failure
// that brought it here.
void FtpClient::remove_leftover(const std::string& temporary, Clock::time_point until) {
    CURL* c = handle(curl_);
    const std::string url = url_for(folder_, "");
    const std::string command = "DELE " + folder_ + temporary;  // sent before any CWD, so by its full path
    // libcurl does not copy these lists. The owner keeps the list alive until run() has returned
    // and detached it from the handle.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> quote(curl_slist_append(nullptr, command.c_str()),
                                                                      &curl_slist_free_all);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_QUOTE, quote.get());
    try {
        run("FTP removal of " + folder_ + temporary + " on " + where_, "file " + folder_ + temporary, until,
            Direction::None, -1);
    } catch (const FtpError& e) {
        // The leftover has a name no later upload uses; the next upload removes it.
        LOG_WARNING("{}", e.what());
        leftovers_.push_back(folder_ + temporary);
    }
}

// Replaces a file on the controller so that its real name never stands for half an upload: the
// data goes to a temporary name first, and the rename follows only when all of it has arrived. A
// failure before the rename leaves the earlier file in place.
void FtpClient::upload(const QString& local_path, const std::string& name) {
    check_name(name);
    const auto until = Clock::now() + deadline_;
    const std::string step = "FTP upload of " + local_path.toStdString() + " to " + folder_ + name + " on " + where_;
    QFile local(local_path);
    if (!local.open(QIODevice::ReadOnly)) {
        throw FtpError(step + " failed: cannot read " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
    // Taken once and used twice: libcurl is told to send this many bytes, and the server's count
    // is compared with it at the end.
    const long long size = local.size();
    const std::string temporary = temporary_name_for(name);
    CURL* c = handle(curl_);
    const std::string url = url_for(folder_, temporary);
    // After the data: the rename, then the size the server now keeps under the real name.
    const std::string rename_from = "RNFR " + temporary;
    // The order is fixed: RNTO has to follow its RNFR directly, and SIZE asks for the new name.
    // None has a leading "*", so a refused command fails the run and the ones after it are not
    // sent. Plain names are enough here, because the CWD has been done by then.
    const std::string rename_to = "RNTO " + name;
    const std::string size_of = "SIZE " + name;
    curl_slist* after = curl_slist_append(nullptr, rename_from.c_str());
    after = curl_slist_append(after, rename_to.c_str());
    after = curl_slist_append(after, size_of.c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> after_owner(after, &curl_slist_free_all);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &read_from_file);
    curl_easy_setopt(c, CURLOPT_READDATA, &local);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, after);
    // Before it: the leftovers of this client's earlier broken uploads go ("*": one that is
    // already gone does not stop the upload). Sent before any CWD, so by their full paths.
    std::vector<std::string> removals;
    // With a leftover in "/prog/" this gives "*DELE /prog/.a.txt.00c1d2e3f4a5b607.upload". The
    // paths were stored with the folder of their own upload, so they hold even after a later
    // change_directory.
    for (const std::string& leftover : leftovers_) removals.push_back("*DELE " + leftover);
    curl_slist* before = nullptr;
    for (const std::string& removal : removals) before = curl_slist_append(before, removal.c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> before_owner(before, &curl_slist_free_all);
    // Without leftovers the list is null, which means no commands before the transfer.
    curl_easy_setopt(c, CURLOPT_QUOTE, before);
    try {
        run(step, "folder " + folder_, until, Direction::Upload, size);
    } catch (const FtpError&) {
        // Where the data went in but the rename failed, the temporary file is whole and ours.
        // A server that used up the deadline gets no more of it: the next upload removes it.
        if (!aborted_ && Clock::now() < until) {
            remove_leftover(temporary, until);
        } else {
            leftovers_.push_back(folder_ + temporary);
        }
        // Passes on the first failure unchanged, whatever became of the clean-up.
        throw;
    }
    // Reached only after a successful run; a failed upload keeps the list and has another go at it
    // next time.
    leftovers_.clear();
    std::string reported;
    // Finds the newest reply with code 213, the answer to SIZE: "213 2048" leaves "2048". Line
    // ends were already removed when the reply was recorded.
    for (auto it = exchange_.replies.rbegin(); it != exchange_.replies.rend(); ++it) {
        if (it->starts_with("213 ")) {
            reported = it->substr(4);
            break;
        }
    }
    long long kept = -1;
    const auto [end, error] = std::from_chars(reported.data(), reported.data() + reported.size(), kept);
    // An empty or unreadable reply counts as a mismatch, while "213 0" is a valid answer for an
    // empty file. The rename has already happened at this point, so an exception from here means
    // that the real name holds the new copy, not the earlier file.
    if (reported.empty() || error != std::errc() || kept != size) {
        throw FtpError(step + " failed: after the rename the server reports " +
                       (reported.empty() ? std::string("no size") : "\"" + reported + "\" bytes") + " for " + folder_ +
                       name + ", not the " + std::to_string(size) +
                       " bytes sent: the controller's copy is not verified");
    }
}

}  // namespace pendant
