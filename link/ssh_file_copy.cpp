#include "ssh_file_copy.h"

#include "common/app_log.h"
#include "common/gui_thread_guard.h"
#include "common/quoted_bytes.h"
#include "link/remote_replace.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <memory>

namespace pendant {
namespace {

constexpr std::size_t kChunk = 32768;

// Drops the result of the close, which is enough after reading or on an error. put() releases its
// handle and closes it itself, because a failed close there can mean that data was not stored.
struct FileCloser {
    void operator()(sftp_file file) const { sftp_close(file); }
};
using RemoteFile = std::unique_ptr<sftp_file_struct, FileCloser>;

struct AttributesFreer {
    void operator()(sftp_attributes attributes) const { sftp_attributes_free(attributes); }
};
using Attributes = std::unique_ptr<sftp_attributes_struct, AttributesFreer>;

// The trial's channel is let end on the server's side before it is closed, like every other.
struct ChannelFreer {
    SshSession* session;
    void operator()(ssh_channel channel) const {
        session->let_channel_end(channel);
        if (ssh_channel_is_open(channel) != 0) ssh_channel_close(channel);
        ssh_channel_free(channel);
    }
};

// An empty text means that the code has no wording here; fail() then reports the session's own
// error instead.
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

// The text of a trial service that ended at once, with what it wrote on standard error.
std::string ended_at_once(ssh_channel_struct* channel, std::string err) {
    char buffer[1024];
    for (int e; (e = ssh_channel_read_nonblocking(channel, buffer, sizeof buffer, 1)) > 0;)
        err.append(buffer, std::size_t(e));
    while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
    return "its SFTP service ended at once" + (err.empty() ? std::string() : ": " + quoted_bytes(err, 200));
}

// A failed write or read on the trial channel while the connection lives: the server ended the
// service. A busy machine's Dropbear may have run the missing sftp-server and closed the channel
// before the start request was written or its answer read (libssh then holds the close back
// while error output is unread, so the channel does not look closed yet).
bool service_ended(SshSession& session, const std::string& step) {
    session.check_alive(step);
    return ssh_is_connected(session.handle()) != 0;
}

// Why the server's SFTP service cannot carry the copies ("" when it answers its start).
// libssh's sftp_init waits for the answer for ever, and spins when the service has ended:
// Dropbear accepts the subsystem request even without an SFTP server, its shell writes
// "sftp-server: No such file or directory" and closes the channel. So the start is tried
// first on a channel of our own, reading its answer with a deadline.
std::string sftp_unavailable_reason(SshSession& session) {
    const RemoteLogin& login = session.login();
    const std::string step = "Starting SFTP on " + session.where();
    std::unique_ptr<ssh_channel_struct, ChannelFreer> channel(nullptr, ChannelFreer{&session});
    {
        const auto watch = session.watch(step, login.ssh_step_timeout);
        channel.reset(
            session.open_channel(step, [](ssh_channel_struct* c) { return ssh_channel_request_subsystem(c, "sftp"); }));
        if (!channel) return "the server refused the sftp subsystem";
        // SSH_FXP_INIT, protocol version 3.
        static constexpr char kInit[] = {0, 0, 0, 5, 1, 0, 0, 0, 3};
        if (ssh_channel_write(channel.get(), kInit, sizeof kInit) != int(sizeof kInit)) {
            if (service_ended(session, step)) return ended_at_once(channel.get(), {});
            session.fail(step);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + login.sftp_start_timeout;
    unsigned char answer[5];
    std::size_t got = 0;
    std::string err;
    while (got < sizeof answer) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return "its SFTP service did not answer its start within " + duration_text(login.sftp_start_timeout);
        }
        const int n =
            ssh_channel_read_timeout(channel.get(), answer + got, uint32_t(sizeof answer - got), 0, int(left.count()));
        if (n == SSH_ERROR) {
            if (service_ended(session, step)) return ended_at_once(channel.get(), err);
            session.fail(step);
        }
        session.check_alive(step);
        got += std::size_t(n);
        char buffer[1024];
        for (int e; (e = ssh_channel_read_nonblocking(channel.get(), buffer, sizeof buffer, 1)) > 0;)
            err.append(buffer, std::size_t(e));
        if (n == 0 && (ssh_channel_is_eof(channel.get()) != 0 || ssh_channel_is_closed(channel.get()) != 0)) {
            return ended_at_once(channel.get(), err);
        }
    }
    constexpr unsigned char kVersion = 2;  // SSH_FXP_VERSION
    if (answer[4] != kVersion) return "its SFTP service answered its start with something else than SFTP";
    // The trial service ends on the end of its input; it is let end before its channel is
    // closed, since Dropbear drops the next channel when our close crosses its own.
    if (ssh_channel_send_eof(channel.get()) != SSH_OK) session.fail(step);
    const auto linger = std::chrono::steady_clock::now() + login.sftp_start_timeout;
    char rest[4096];
    while (std::chrono::steady_clock::now() < linger) {
        const int n = ssh_channel_read_timeout(channel.get(), rest, sizeof rest, 0, 100);
        if (n == SSH_ERROR) session.fail(step);
        session.check_alive(step);
        for (int e; (e = ssh_channel_read_nonblocking(channel.get(), rest, sizeof rest, 1)) > 0;) {
        }
        if (n == 0 && (ssh_channel_is_eof(channel.get()) != 0 || ssh_channel_is_closed(channel.get()) != 0)) {
            const auto watch = session.watch(step, login.ssh_step_timeout);
            (void)ssh_channel_get_exit_status(channel.get());
            break;
        }
    }
    return {};
}

}  // namespace

SshFileCopy::SshFileCopy(SshSession& session) : session_(session) {
    if (!session_.is_open()) throw SshError("The SSH connection to " + session_.where() + " is closed");
    std::string reason = sftp_unavailable_reason(session_);
    if (reason.empty()) {
        const std::string step = "Starting SFTP on " + session_.where();
        const auto watch = session_.watch(step, session_.login().ssh_step_timeout);
        sftp_ = sftp_new(session_.handle());
        if (sftp_ != nullptr && sftp_init(sftp_) == SSH_OK) return;
        if (ssh_is_connected(session_.handle()) == 0) session_.fail(step);
        reason = "its SFTP service failed to start: " + quoted_bytes(ssh_get_error(session_.handle()), 200);
        if (sftp_ != nullptr) sftp_free(sftp_);
        sftp_ = nullptr;
    }
    // SCP's own protocol keeps times and modes too, and needs only the server's scp program.
    LOG_INFO("No SFTP on {} ({}): copying files with SCP", session_.where(), reason);
    scp_ = std::make_unique<ScpCopy>(session_);
}

SshFileCopy::~SshFileCopy() {
    if (sftp_ == nullptr) return;
    // sftp_free closes the channel at once, while the server's SFTP program may still run.
    session_.let_channel_end(sftp_->channel);
    sftp_free(sftp_);
}

// Uses sftp_, so it belongs to the SFTP path only. Callers go on as if their handle were valid
// after it, so it has to leave by exception in both cases.
void SshFileCopy::fail(const std::string& step) const {
    const std::string reason = sftp_reason(sftp_get_error(sftp_));
    if (reason.empty()) session_.fail(step);
    throw SshError(step + " failed: " + reason);
}

void SshFileCopy::get(const std::string& remote_path, const QString& local_path) {
    check_not_gui_thread("remote file copy");
    if (scp_) return scp_->get(remote_path, local_path);
    const std::string step =
        "Copying " + quoted_bytes(remote_path, 300) + " from " + session_.where() + " to " + local_path.toStdString();
    const auto limit = session_.login().ssh_step_timeout;
    Attributes attributes;
    RemoteFile remote;
    {
        const auto watch = session_.watch(step, limit);
        attributes.reset(sftp_stat(sftp_, remote_path.c_str()));
        if (!attributes) fail(step);
        remote.reset(sftp_open(sftp_, remote_path.c_str(), O_RDONLY, 0));
        if (!remote) fail(step);
    }

    QSaveFile local(local_path);
    if (!local.open(QIODevice::WriteOnly)) {
        throw SshError(step + " failed: cannot write " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
    char buffer[kChunk];
    for (;;) {
        const auto watch = session_.watch(step, limit);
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
    const std::string step =
        "Copying " + local_path.toStdString() + " to " + quoted_bytes(remote_path, 300) + " on " + session_.where();
    const std::string path = QFile::encodeName(local_path).toStdString();
    struct stat st {};
    QFile local(local_path);
    if (::stat(path.c_str(), &st) != 0 || !local.open(QIODevice::ReadOnly)) {
        throw SshError(step + " failed: cannot read " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
    const mode_t mode = st.st_mode & 0777;
    const auto limit = session_.login().ssh_step_timeout;
    const std::string temporary = temporary_name_beside(remote_path);
    try {
        RemoteFile remote;
        {
            const auto watch = session_.watch(step, limit);
            remote.reset(sftp_open(sftp_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode));
            if (!remote) fail(step);
        }
        char buffer[kChunk];
        for (;;) {
            const qint64 n = local.read(buffer, sizeof buffer);
            if (n < 0) throw SshError(step + " failed: " + local.errorString().toStdString());
            if (n == 0) break;
            const auto watch = session_.watch(step, limit);
            if (sftp_write(remote.get(), buffer, std::size_t(n)) != ssize_t(n)) fail(step);
        }
        {
            const auto watch = session_.watch(step, limit);
            // Closed before the times are set, so that nothing written later changes them.
            if (sftp_close(remote.release()) != SSH_OK) fail(step);
            if (sftp_chmod(sftp_, temporary.c_str(), mode) != SSH_OK) fail(step);
            const timeval times[2] = {{st.st_atim.tv_sec, 0}, {st.st_mtim.tv_sec, 0}};
            if (sftp_utimes(sftp_, temporary.c_str(), times) != SSH_OK) fail(step);
        }
        // SFTP's own rename refuses an existing target on many servers: the shell's mv replaces it in one step.
        replace_remote_file(session_, temporary, remote_path, step);
        const auto watch = session_.watch(step, limit);
        const Attributes renamed(sftp_stat(sftp_, remote_path.c_str()));
        if (!renamed) fail(step);
        if (renamed->size != std::uint64_t(st.st_size)) {
            throw SshError(step + " failed: after the rename " + remote_path + " holds " +
                           std::to_string(renamed->size) + " bytes, not " + std::to_string(st.st_size));
        }
    } catch (...) {
        remove_remote_leftover(session_, temporary);
        throw;
    }
}

}  // namespace pendant
