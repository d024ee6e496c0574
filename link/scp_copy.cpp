#include "link/scp_copy.h"

#include "common/quoted_bytes.h"
#include "common/shell_quote.h"
#include "link/remote_replace.h"

#include <libssh/libssh.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace pendant {
namespace {

// Runs on every way out, exceptions included, so a copy given up halfway also ends its channel.
struct ChannelCloser {
    void operator()(ssh_channel channel) const {
        ssh_channel_send_eof(channel);
        ssh_channel_close(channel);
        ssh_channel_free(channel);
    }
};

// One SCP conversation: acknowledgements, records and data over one exec channel.
class ScpChannel {
public:
    ScpChannel(SshSession& session, const std::string& command, std::string step)
        : session_(session), step_(std::move(step)), limit_(session.login().ssh_step_timeout) {
        const auto watch = session_.watch(step_, limit_);
        // Asked again on a fresh channel where Dropbear dropped one that came while it closed the last.
        channel_.reset(session.open_channel(
            step_, [&command](ssh_channel c) { return ssh_channel_request_exec(c, command.c_str()); }));
        if (!channel_) session.fail(step_);
    }
    // A copy cut short closes its channel while the remote scp may still run: it is let end first.
    ~ScpChannel() {
        if (channel_) session_.let_channel_end(channel_.get());
    }
    ScpChannel(const ScpChannel&) = delete;
    ScpChannel& operator=(const ScpChannel&) = delete;

    // Writes no more than the server lets in at a time: libssh's own wait for room goes on when
    // the server ends the channel, until the deadline, and never reads what the server said.
    void write(std::string_view bytes) {
        const auto watch = session_.watch(step_, limit_);
        while (!bytes.empty()) {
            const auto room = std::min<std::size_t>(wait_for_room(), bytes.size());
            const int n = ssh_channel_write(channel_.get(), bytes.data(), uint32_t(room));
            if (n <= 0) fail_in_conversation();
            bytes.remove_prefix(std::size_t(n));
        }
    }

    char read_byte() {
        char c = 0;
        read_exactly(&c, 1);
        return c;
    }

    void read_exactly(char* buffer, std::size_t size) {
        const auto watch = session_.watch(step_, limit_);
        for (std::size_t got = 0; got < size;) {
            const std::size_t n = read_some(buffer + got, size - got);
            if (n == 0) refuse(ended_text());
            got += n;
        }
    }

    // A line without its end; what came of it when the server ended its output before the end.
    std::string read_line() {
        const auto watch = session_.watch(step_, limit_);
        std::string line;
        for (char c = 0; read_some(&c, 1) == 1 && c != '\n';) line += c;
        return line;
    }

    // Reads the peer's answer to a record: 0 is fine, 1 and 2 carry the reason.
    void expect_ok() {
        const char status = read_byte();
        if (status == 0) return;
        refuse(reason_after_status());
    }

    [[noreturn]] void refuse(const std::string& reason) const { throw SshError(step_ + " failed: " + reason); }

    // Ends the conversation and waits for the remote scp to exit, so that everything it does
    // after the last acknowledgement (closing the file, setting its times) is done.
    void finish() {
        const auto watch = session_.watch(step_, limit_);
        if (ssh_channel_send_eof(channel_.get()) != SSH_OK) session_.fail(step_);
        // What the remote scp still writes is a refusal (a status byte, then its reason): kept
        // for the message of a failed end.
        std::string said;
        char buffer[256];
        for (std::size_t n; (n = read_some(buffer, sizeof buffer)) > 0;)
            said.append(buffer, std::min(n, kMaxSaid - said.size()));
        const int status = ssh_channel_get_exit_status(channel_.get());
        if (status <= 0) return;
        const std::size_t line_end = said.find('\n');
        const std::string words =
            said.empty() || (said[0] != 1 && said[0] != 2) ? "" : trimmed(said.substr(1, line_end - 1));
        refuse("the remote scp ended with status " + std::to_string(status) + ": " +
               (words.empty() ? ended_text() : quoted_bytes(words, 300)));
    }

private:
    // Up to `size` bytes of the server's output as they come; 0 once it has ended its output (a
    // channel closed under the read has ended too).
    std::size_t read_some(char* buffer, std::size_t size) {
        for (;;) {
            const int n = ssh_channel_read_timeout(channel_.get(), buffer, uint32_t(size), 0, kSliceMs);
            session_.check_alive(step_);
            if (n > 0) return std::size_t(n);
            if (n == SSH_ERROR && ssh_is_connected(session_.handle()) == 0) session_.fail(step_);
            if (n == SSH_ERROR || has_ended()) return 0;
        }
    }

    // The room the server gives for our next bytes, waited for on the connection's socket. The
    // server says nothing on its output while it takes a file: output or an end here is its
    // refusal of the copy.
    std::size_t wait_for_room() {
        for (;;) {
            const int waiting = ssh_channel_poll(channel_.get(), 0);
            if (waiting == SSH_ERROR) fail_in_conversation();
            if (waiting > 0 || waiting == SSH_EOF || ssh_channel_is_closed(channel_.get()) != 0) {
                refuse(server_words());
            }
            if (const uint32_t room = ssh_channel_window_size(channel_.get()); room > 0) return room;
            session_.check_alive(step_);
            pollfd socket{ssh_get_fd(session_.handle()), POLLIN, 0};
            (void)::poll(&socket, 1, kSliceMs);
        }
    }

    // A call on the channel failed: an expiry, an abort or a lost connection says so; on a
    // connection that lives, the server ended the conversation and its words are the reason.
    [[noreturn]] void fail_in_conversation() {
        session_.check_alive(step_);
        if (ssh_is_connected(session_.handle()) == 0) session_.fail(step_);
        refuse(server_words());
    }

    // What the server said on ending the conversation: an SCP refusal on its output (a status
    // byte, then the reason) before its error output.
    std::string server_words() {
        char status = 0;
        if (ssh_channel_poll(channel_.get(), 0) > 0 && read_some(&status, 1) == 1 && (status == 1 || status == 2)) {
            return reason_after_status();
        }
        return ended_text();
    }

    // The reason that follows a refusal's status byte; the error output when the line is empty.
    std::string reason_after_status() {
        const std::string line = trimmed(read_line());
        return line.empty() ? ended_text() : quoted_bytes(line, 300);
    }

    // Reads the error output so far; true when the remote scp has ended its output (libssh
    // reports the end only once the error output is read).
    bool has_ended() {
        char buffer[1024];
        int n = 0;
        while ((n = ssh_channel_read_nonblocking(channel_.get(), buffer, sizeof buffer, 1)) > 0)
            err_.append(buffer, std::size_t(n));
        if (n == SSH_ERROR) session_.fail(step_);
        return ssh_channel_is_eof(channel_.get()) != 0 || ssh_channel_is_closed(channel_.get()) != 0;
    }
    std::string ended_text() {
        // The server ended the conversation: its error output says why.
        (void)has_ended();
        const std::string err = trimmed(err_);
        return err.empty() ? "the server ended the copy" : quoted_bytes(err, 300);
    }
    static std::string trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        return text;
    }

    static constexpr int kSliceMs = 100;           // a wait's slice; the session's deadline bounds the whole
    static constexpr std::size_t kMaxSaid = 1024;  // of a remote scp's last words

    SshSession& session_;
    std::string step_;
    std::chrono::milliseconds limit_;
    std::string err_;
    std::unique_ptr<ssh_channel_struct, ChannelCloser> channel_;
};

// The numbers of a "T<mtime> 0 <atime> 0" or "C<mode> <size> <name>" record.
std::vector<std::string> words_of(std::string_view record) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < record.size()) {
        std::size_t end = record.find(' ', start);
        if (end == std::string_view::npos) end = record.size();
        words.emplace_back(record.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The whole word must be a number that is not negative and fits: "12x", an empty word and an
// overflow are all refused. Modes are read in base 8, so "0644" gives 420.
long long number(const std::string& text, int base, ScpChannel& channel) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) channel.refuse("unreadable SCP record");
    return value;
}

}  // namespace

void ScpCopy::get(const std::string& remote_path, const QString& local_path) {
    const std::string step = "Copying " + quoted_bytes(remote_path, 300) + " from " + session_.where() + " to " +
                             local_path.toStdString() + " (SCP)";
    ScpChannel channel(session_, "scp -p -f " + shell_quote(remote_path), step);
    channel.write(std::string(1, '\0'));
    long long mtime = -1;
    long long atime = -1;
    std::string record;
    for (;;) {
        const char kind = channel.read_byte();
        if (kind == 1 || kind == 2) channel.refuse(quoted_bytes(channel.read_line(), 300));
        record = channel.read_line();
        if (kind == 'T') {
            const auto words = words_of(record);
            if (words.size() != 4) channel.refuse("unreadable SCP time record");
            mtime = number(words[0], 10, channel);
            atime = number(words[2], 10, channel);
            channel.write(std::string(1, '\0'));
            continue;
        }
        if (kind != 'C') channel.refuse(remote_path + " is not a plain file");
        break;
    }
    const auto words = words_of(record);
    if (words.size() < 3) channel.refuse("unreadable SCP file record");
    const auto mode = static_cast<mode_t>(number(words[0], 8, channel) & 07777);
    const long long size = number(words[1], 10, channel);
    channel.write(std::string(1, '\0'));

    QSaveFile local(local_path);
    if (!local.open(QIODevice::WriteOnly)) {
        channel.refuse("cannot write " + local_path.toStdString() + ": " + local.errorString().toStdString());
    }
    char buffer[32768];
    for (long long left = size; left > 0;) {
        const auto n = std::size_t(std::min<long long>(left, sizeof buffer));
        channel.read_exactly(buffer, n);
        if (local.write(buffer, qint64(n)) != qint64(n)) channel.refuse(local.errorString().toStdString());
        left -= static_cast<long long>(n);
    }
    channel.expect_ok();
    channel.write(std::string(1, '\0'));
    channel.finish();
    if (!local.commit()) channel.refuse(local.errorString().toStdString());

    const std::string path = QFile::encodeName(local_path).toStdString();
    ::chmod(path.c_str(), mode);
    if (mtime >= 0) {
        const timeval times[2] = {{time_t(atime), 0}, {time_t(mtime), 0}};
        if (::utimes(path.c_str(), times) != 0)
            throw SshError(step + ": the file arrived but its times could not be set");
    }
}

void ScpCopy::put(const QString& local_path, const std::string& remote_path) {
    const std::string step = "Copying " + local_path.toStdString() + " to " + quoted_bytes(remote_path, 300) + " on " +
                             session_.where() + " (SCP)";
    const std::string path = QFile::encodeName(local_path).toStdString();
    struct stat st {};
    QFile local(local_path);
    if (::stat(path.c_str(), &st) != 0 || !local.open(QIODevice::ReadOnly)) {
        throw SshError(step + " failed: cannot read " + local_path.toStdString() + ": " +
                       local.errorString().toStdString());
    }
    const std::string temporary = temporary_name_beside(remote_path);
    try {
        // scp -t writes to the named path itself when it is no folder: the temporary name.
        ScpChannel channel(session_, "scp -p -t " + shell_quote(temporary), step);
        channel.expect_ok();
        channel.write("T" + std::to_string(st.st_mtim.tv_sec) + " 0 " + std::to_string(st.st_atim.tv_sec) + " 0\n");
        channel.expect_ok();
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        const std::string name = QFileInfo(local_path).fileName().toStdString();
        channel.write("C" + std::string(mode) + " " + std::to_string(st.st_size) + " " + name + "\n");
        channel.expect_ok();
        char buffer[32768];
        for (;;) {
            const qint64 n = local.read(buffer, sizeof buffer);
            if (n < 0) channel.refuse(local.errorString().toStdString());
            if (n == 0) break;
            channel.write(std::string_view(buffer, std::size_t(n)));
        }
        channel.write(std::string(1, '\0'));
        channel.expect_ok();
        channel.finish();
        replace_remote_file(session_, temporary, remote_path, step);
    } catch (...) {
        remove_remote_leftover(session_, temporary);
        throw;
    }
}

}  // namespace pendant
