// FTP connection to the controller over libcurl: login, a working folder, and binary
// (image mode) download and upload of single files by name, in passive mode.
// Thread rules: one thread uses a client at a time; abort() may be called from any thread.
#pragma once

#include "link/ssh_login.h"

#include <QString>

#include <atomic>
#include <stdexcept>
#include <string>

namespace pendant {

// Every failure of the FTP client; the text names the server, the file and what to do.
class FtpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FtpClient {
public:
    // Keeps the login for the controller's FTP server at login.host:login.ftp_port; nothing
    // is sent until change_directory().
    explicit FtpClient(const RemoteLogin& login);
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
    // temporary name first and is renamed when complete, so a broken upload never leaves a
    // truncated file under `name`.
    void upload(const QString& local_path, const std::string& name);

    // Ends a transfer or login in progress from another thread (it fails with FtpError);
    // the client cannot be used any more.
    void abort() { aborted_ = true; }

    [[nodiscard]] const std::string& directory() const { return folder_; }

    // A name the client will transfer: not empty, not "." or "..", no "/" or "\", no
    // control characters (which could end an FTP command early).
    [[nodiscard]] static bool is_plain_file_name(const std::string& name);

private:
    [[nodiscard]] std::string url_for(const std::string& folder, const std::string& name) const;
    void perform(const std::string& step, const std::string& subject);
    void check_name(const std::string& name) const;

    void* curl_ = nullptr;
    std::string server_;  // "ftp://host:port"
    std::string where_;   // "k730usr@host:port", for messages
    std::string password_source_;
    std::string folder_;
    std::atomic<bool> aborted_{false};
    char error_buffer_[256] = {};
};

}  // namespace pendant
