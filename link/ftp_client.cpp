#include "ftp_client.h"

#include "common/gui_thread_guard.h"

#include <curl/curl.h>

#include <QFile>
#include <QSaveFile>

#include <memory>
#include <mutex>

namespace pendant {
namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kReplyTimeoutSeconds = 30;
constexpr long kStallSeconds = 30;  // a transfer that moves no byte for this long fails

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* handle(void* curl) { return static_cast<CURL*>(curl); }

int stop_if_aborted(void* aborted, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(aborted)->load() ? 1 : 0;
}

size_t write_to_file(char* data, size_t size, size_t count, void* file) {
    return size_t(static_cast<QSaveFile*>(file)->write(data, qint64(size * count)));
}

size_t read_from_file(char* data, size_t size, size_t count, void* file) {
    const qint64 n = static_cast<QFile*>(file)->read(data, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

std::string escaped(CURL* curl, const std::string& text) {
    std::unique_ptr<char, decltype(&curl_free)> e(curl_easy_escape(curl, text.c_str(), int(text.size())), &curl_free);
    return e ? std::string(e.get()) : std::string();
}

std::string with_slash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

}  // namespace

bool FtpClient::is_plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

FtpClient::FtpClient(const RemoteLogin& login) {
    global_init();
    curl_ = curl_easy_init();
    if (curl_ == nullptr) throw FtpError("Cannot start an FTP client: out of memory");
    const std::string host = login.host.find(':') != std::string::npos ? "[" + login.host + "]" : login.host;
    server_ = "ftp://" + host + ":" + std::to_string(login.ftp_port);
    where_ = login.user + "@" + login.host + ":" + std::to_string(login.ftp_port);
    password_source_ = login.password_source;

    CURL* c = handle(curl_);
    curl_easy_setopt(c, CURLOPT_USERNAME, login.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, login.password.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &stop_if_aborted);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &aborted_);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);  // image mode: bytes arrive unchanged
    // Each transfer ends its connection while the controller is answering: a connection kept
    // idle would be said goodbye to at the program's end, and a silent controller would hold
    // that goodbye for the whole reply time-out.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
}

FtpClient::~FtpClient() {
    if (curl_ != nullptr) curl_easy_cleanup(handle(curl_));
}

std::string FtpClient::url_for(const std::string& folder, const std::string& name) const {
    // "%2F" makes the path absolute; without it the server takes it from the login folder.
    std::string url = server_ + "/%2F";
    std::size_t start = 0;
    while (start < folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        if (end > start) url += escaped(handle(curl_), folder.substr(start, end - start)) + "/";
        start = end + 1;
    }
    return url + escaped(handle(curl_), name);
}

void FtpClient::check_name(const std::string& name) const {
    if (folder_.empty())
        throw FtpError("FTP client for " + where_ + " has no working folder: call change_directory first");
    if (!is_plain_file_name(name)) {
        throw FtpError("Refused to transfer \"" + name +
                       "\": a file name for the controller must be a plain name without folders or control characters");
    }
}

void FtpClient::perform(const std::string& step, const std::string& subject) {
    check_not_gui_thread("FTP transfer");
    error_buffer_[0] = '\0';
    const CURLcode rc = aborted_ ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(handle(curl_));
    if (rc == CURLE_OK) return;
    const std::string detail = error_buffer_[0] != '\0' ? std::string(error_buffer_) : curl_easy_strerror(rc);
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        throw FtpError(step + " failed: cannot reach the controller's FTP server at " + server_ + " (" + detail +
                       "): check that the controller is on and that controller/host and controller/ftp_port are right");
    case CURLE_LOGIN_DENIED:
        throw FtpError(step + " failed: the FTP server refused the login as " + where_ + ": check " + password_source_);
    case CURLE_REMOTE_ACCESS_DENIED:
        throw FtpError(step + " failed: the FTP server does not let " + where_ + " into " + subject +
                       " (missing or no permission)");
    case CURLE_REMOTE_FILE_NOT_FOUND:
        throw FtpError(step + " failed: " + subject + " does not exist on the controller");
    case CURLE_ABORTED_BY_CALLBACK: throw FtpError(step + " interrupted: the FTP client was shut down");
    default: throw FtpError(step + " failed: " + detail);
    }
}

void FtpClient::change_directory(const std::string& folder) {
    const std::string target = with_slash(folder);
    CURL* c = handle(curl_);
    // A URL ending in "/" with no body: log in if needed and change to the folder, nothing more.
    const std::string url = url_for(target, "");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    perform("FTP change to " + target + " on " + where_, "folder " + target);
    folder_ = target;
}

void FtpClient::download(const std::string& name, const QString& local_path) {
    check_name(name);
    const std::string step = "FTP download of " + folder_ + name + " from " + where_;
    QSaveFile local(local_path);
    if (!local.open(QIODevice::WriteOnly)) {
        throw FtpError(step + " failed: cannot write " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
    CURL* c = handle(curl_);
    const std::string url = url_for(folder_, name);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &write_to_file);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &local);
    perform(step, "file " + folder_ + name);  // on failure `local` discards its temporary file
    if (!local.commit()) {
        throw FtpError(step + " failed: cannot replace " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
}

void FtpClient::upload(const QString& local_path, const std::string& name) {
    check_name(name);
    const std::string step = "FTP upload of " + local_path.toStdString() + " to " + folder_ + name + " on " + where_;
    QFile local(local_path);
    if (!local.open(QIODevice::ReadOnly)) {
        throw FtpError(step + " failed: cannot read " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
    const std::string partial = "." + name + ".upload";
    CURL* c = handle(curl_);
    const std::string url = url_for(folder_, partial);
    const std::string rename_from = "RNFR " + partial;
    const std::string rename_to = "RNTO " + name;
    curl_slist* rename = curl_slist_append(nullptr, rename_from.c_str());
    rename = curl_slist_append(rename, rename_to.c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rename_owner(rename, &curl_slist_free_all);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &read_from_file);
    curl_easy_setopt(c, CURLOPT_READDATA, &local);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(local.size()));
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, rename);
    try {
        perform(step, "folder " + folder_);
    } catch (...) {
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
        curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
        throw;
    }
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
}

}  // namespace pendant
