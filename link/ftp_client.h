// FTP connection to the controller over libcurl: login, a working folder, and binary
// (image mode) download and upload of single files by name, in passive mode. Every operation
// ends within its deadline and can be cut short from another thread.
// Thread rules: one thread uses a client at a time; abort() may be called from any thread.
#pragma once

#include "link/ssh_login.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace pendant {

// Every failure of the FTP client; the text names the operation, the server, the file, the
// server's own words where it gave any, and what to do.
class FtpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FtpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultDeadline{30000};

    // Keeps the login for the controller's FTP server at login.host:login.ftp_port; nothing
    // is sent until change_directory(). `deadline` bounds each operation whole: connection,
    // login, transfer, rename and check.
    explicit FtpClient(const RemoteLogin& login, std::chrono::milliseconds deadline = kDefaultDeadline);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Logs in if not logged in yet, and makes the absolute `folder` the working folder,
    // checking that the server lets us in; FtpError says which step failed.
    void change_directory(const std::string& folder);

    // Downloads `name` from the working folder into `local_path`. The data goes to a
    // temporary file that replaces `local_path` only when the download succeeded, so a
    // failed download leaves an earlier local copy as it was.
    void download(const std::string& name, const QString& local_path);

    // Uploads `local_path` under `name` into the working folder. The data goes to a hidden
    // temporary name of this upload alone and is renamed when complete; the upload counts as
    // done only once the server reports `name` with the size sent. A failed upload removes its
    // temporary file where the server still answers, else the next upload does; it never
    // leaves a truncated `name`.
    void upload(const QString& local_path, const std::string& name);

    // Ends an operation in progress from another thread at once (it fails with FtpError);
    // the client cannot be used any more.
    void abort();

    [[nodiscard]] const std::string& directory() const { return folder_; }
    [[nodiscard]] std::chrono::milliseconds deadline() const { return deadline_; }

    // A name the client will transfer: not empty, not "." or "..", no "/" or "\", no
    // control characters (which could end an FTP command early).
    [[nodiscard]] static bool is_plain_file_name(const std::string& name);

    // The hidden temporary name an upload of `name` uses: unique to that upload.
    [[nodiscard]] static std::string temporary_name_for(const std::string& name);
    // True when `file` is a temporary name temporary_name_for(`name`) can give.
    [[nodiscard]] static bool is_temporary_name_of(const std::string& file, const std::string& name);

    // What the server answered and was asked during the last operation, for the error texts.
    // Public so the libcurl callback can reach it.
    struct Exchange {
        std::vector<std::string> replies;  // the server's reply lines, oldest first
        std::string last_command;          // the last command sent (never a password)
        bool answered = false;             // the server sent at least one reply
    };

private:
    using Clock = std::chrono::steady_clock;
    enum class Direction { None, Upload, Download };

    [[nodiscard]] std::string url_for(const std::string& folder, const std::string& name) const;
    // Runs the transfer set up on the handle, bounded by `until`; FtpError when it fails.
    void run(const std::string& step, const std::string& subject, Clock::time_point until, Direction direction,
             long long total_bytes);
    [[nodiscard]] int run_until_done(Clock::time_point until);
    [[nodiscard]] std::string failure_text(int code, const std::string& step, const std::string& subject,
                                           Direction direction, long long total_bytes) const;
    [[nodiscard]] std::string server_words() const;
    void remove_leftover(const std::string& temporary, Clock::time_point until);
    void reset_transfer_options();
    void check_name(const std::string& name) const;

    void* curl_ = nullptr;
    void* multi_ = nullptr;
    std::chrono::milliseconds deadline_;
    std::string server_;  // "ftp://host:port"
    std::string where_;   // "k730usr@host:port", for messages
    std::string password_source_;
    std::string folder_;
    Exchange exchange_;
    std::vector<std::string> leftovers_;  // full paths of temporary files of broken uploads
    std::atomic<bool> aborted_{false};
    char error_buffer_[256] = {};
};

}  // namespace pendant
