#include "ssh_file_copy.h"

#include "common/app_log.h"
#include "common/gui_thread_guard.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <memory>

namespace pendant {
namespace {

constexpr std::size_t kChunk = 32768;

struct FileCloser {
    void operator()(sftp_file file) const { sftp_close(file); }
};
using RemoteFile = std::unique_ptr<sftp_file_struct, FileCloser>;

struct AttributesFreer {
    void operator()(sftp_attributes attributes) const { sftp_attributes_free(attributes); }
};
using Attributes = std::unique_ptr<sftp_attributes_struct, AttributesFreer>;

std::string sftp_reason(int code) {
    switch (code) {
    case SSH_FX_NO_SUCH_FILE: return "no such file";
    case SSH_FX_PERMISSION_DENIED: return "permission denied";
    case SSH_FX_NO_SUCH_PATH: return "no such folder";
    case SSH_FX_FILE_ALREADY_EXISTS: return "file already exists";
    case SSH_FX_WRITE_PROTECT: return "write protected";
    case SSH_FX_NO_MEDIA: return "no media";
    case SSH_FX_CONNECTION_LOST: return "connection lost";
    default: return "";
    }
}

}  // namespace

SshFileCopy::SshFileCopy(SshSession& session) : session_(session) {
    if (!session_.is_open()) throw SshError("The SSH connection to " + session_.where() + " is closed");
    sftp_ = sftp_new(session_.handle());
    if (sftp_ != nullptr && sftp_init(sftp_) == SSH_OK) return;
    // A stock OpenSSH server without a "Subsystem sftp" line refuses the subsystem but still
    // runs scp: copy with SCP's own protocol, which keeps times and modes too.
    LOG_INFO("No SFTP on {} ({}): copying files with SCP", session_.where(), ssh_get_error(session_.handle()));
    if (sftp_ != nullptr) sftp_free(sftp_);
    sftp_ = nullptr;
    scp_ = std::make_unique<ScpCopy>(session_);
}

SshFileCopy::~SshFileCopy() {
    if (sftp_ != nullptr) sftp_free(sftp_);
}

void SshFileCopy::fail(const std::string& step) const {
    const std::string reason = sftp_reason(sftp_get_error(sftp_));
    if (reason.empty()) session_.fail(step);
    throw SshError(step + " failed: " + reason);
}

void SshFileCopy::get(const std::string& remote_path, const QString& local_path) {
    check_not_gui_thread("remote file copy");
    if (scp_) return scp_->get(remote_path, local_path);
    const std::string step = "Copying " + remote_path + " from " + session_.where() + " to " + local_path.toStdString();
    const Attributes attributes(sftp_stat(sftp_, remote_path.c_str()));
    if (!attributes) fail(step);
    const RemoteFile remote(sftp_open(sftp_, remote_path.c_str(), O_RDONLY, 0));
    if (!remote) fail(step);

    QSaveFile local(local_path);
    if (!local.open(QIODevice::WriteOnly)) {
        throw SshError(step + " failed: cannot write " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
    char buffer[kChunk];
    for (;;) {
        const ssize_t n = sftp_read(remote.get(), buffer, sizeof buffer);
        if (n < 0) fail(step);
        if (n == 0) break;
        if (local.write(buffer, qint64(n)) != qint64(n)) {
            throw SshError(step + " failed: " + local.errorString().toStdString());
        }
    }
    if (!local.commit()) throw SshError(step + " failed: " + local.errorString().toStdString());

    const std::string path = QFile::encodeName(local_path).toStdString();
    if ((attributes->flags & SSH_FILEXFER_ATTR_PERMISSIONS) != 0)
        ::chmod(path.c_str(), attributes->permissions & 07777);
    if ((attributes->flags & SSH_FILEXFER_ATTR_ACMODTIME) != 0) {
        const timeval times[2] = {{time_t(attributes->atime), 0}, {time_t(attributes->mtime), 0}};
        if (::utimes(path.c_str(), times) != 0) {
            throw SshError(step + ": the file arrived but its times could not be set");
        }
    }
}

void SshFileCopy::put(const QString& local_path, const std::string& remote_path) {
    check_not_gui_thread("remote file copy");
    if (scp_) return scp_->put(local_path, remote_path);
    const std::string step = "Copying " + local_path.toStdString() + " to " + remote_path + " on " + session_.where();
    const std::string path = QFile::encodeName(local_path).toStdString();
    struct stat st {};
    QFile local(local_path);
    if (::stat(path.c_str(), &st) != 0 || !local.open(QIODevice::ReadOnly)) {
        throw SshError(step + " failed: cannot read " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
    const mode_t mode = st.st_mode & 0777;
    RemoteFile remote(sftp_open(sftp_, remote_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode));
    if (!remote) fail(step);
    char buffer[kChunk];
    for (;;) {
        const qint64 n = local.read(buffer, sizeof buffer);
        if (n < 0) throw SshError(step + " failed: " + local.errorString().toStdString());
        if (n == 0) break;
        if (sftp_write(remote.get(), buffer, std::size_t(n)) != ssize_t(n)) fail(step);
    }
    // Closed before the times are set, so that nothing written later changes them.
    if (sftp_close(remote.release()) != SSH_OK) fail(step);
    if (sftp_chmod(sftp_, remote_path.c_str(), mode) != SSH_OK) fail(step);
    const timeval times[2] = {{st.st_atim.tv_sec, 0}, {st.st_mtim.tv_sec, 0}};
    if (sftp_utimes(sftp_, remote_path.c_str(), times) != SSH_OK) fail(step);
}

}  // namespace pendant
