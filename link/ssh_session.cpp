#include "ssh_session.h"

#include "common/app_log.h"
#include "common/gui_thread_guard.h"
#include "common/quoted_bytes.h"

#include <libssh/libssh.h>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <thread>

namespace pendant {
namespace {

constexpr int kPollSliceMs = 100;           // how often a blocked wait looks at abort()
constexpr std::chrono::seconds kLinger{1};  // how long first_line lets its command end

struct ChannelCloser {
    // Runs on every way out of run() and first_line(), exceptions included, so no channel outlives
    // the call that opened it.
    void operator()(ssh_channel channel) const {
        if (ssh_channel_is_open(channel) != 0) ssh_channel_close(channel);
        ssh_channel_free(channel);
    }
};
using Channel = std::unique_ptr<ssh_channel_struct, ChannelCloser>;

std::string host_port(const RemoteLogin& login) { return login.host + ":" + std::to_string(login.ssh_port); }

// The name under which OpenSSH tools and libssh look the host up in a known-hosts file.
std::string known_hosts_name(const RemoteLogin& login) {
    // OpenSSH lists a host on port 22 under its bare name and on another port in brackets, so port
    // 2222 gives [host]:2222; ssh-keygen -R finds the old entry only under that form.
    if (login.ssh_port == 22) return login.host;
    return "[" + login.host + "]:" + std::to_string(login.ssh_port);
}

// A command as messages name it: escaped and cut, since it may carry outside values.
std::string command_text(const std::string& command) { return "\"" + quoted_bytes(command, 120) + "\""; }

// Only text for the operator to run; nothing here executes it.
std::string keyscan_command(const RemoteLogin& login) {
    return "ssh-keyscan -p " + std::to_string(login.ssh_port) + " " + login.host + " >> " + login.known_hosts_file;
}

// The first line of `text` without its line end; the whole text when it has none.
std::string first_line_of(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string offered_methods(int offered) {
    std::string names;
    for (const auto& [bit, name] :
         {std::pair{SSH_AUTH_METHOD_PUBLICKEY, "publickey"}, std::pair{SSH_AUTH_METHOD_HOSTBASED, "hostbased"},
          std::pair{SSH_AUTH_METHOD_PASSWORD, "password"},
          std::pair{SSH_AUTH_METHOD_INTERACTIVE, "keyboard-interactive"}}) {
        if ((offered & bit) != 0) names += (names.empty() ? "" : ", ") + std::string(name);
    }
    return names.empty() ? "none" : names;
}

// Hands out the complete lines and keeps the unfinished rest in pending for the next call. From
// "ab\ncd" the handler gets ab and cd stays; when "ef\n" follows, it gets cdef. The view given to
// the handler points into pending, so it is valid only during that call.
void split_lines(std::string& pending, std::string_view data, const SshSession::LineHandler& on_line) {
    pending.append(data);
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
        if (on_line) on_line(std::string_view(pending).substr(start, end - start));
    }
    pending.erase(0, start);
}

}  // namespace

std::vector<std::string> ExecResult::out_lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A line end at the very end adds no empty line, but an empty line before it counts: "a\n\n"
    // gives "a" and "", after which start is 3, the size, and the loop ends.
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        lines.emplace_back(out, start, end - start);
        start = end + 1;
    }
    return lines;
}

SshSession::SshSession(RemoteLogin login)
    : login_(std::move(login)),
      where_(login_.user + "@" + host_port(login_)),
      deadline_(std::make_unique<ExchangeDeadline>([this] { shut_socket_down(); })) {}

ExchangeDeadline::Watch SshSession::watch(std::string what, std::chrono::milliseconds limit) {
    return deadline_->watch(std::move(what), limit);
}

void SshSession::shut_socket_down() {
    std::lock_guard lock(fd_mutex_);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void SshSession::connect() {
    check_not_gui_thread("remote shell connect");
    close();
    if (aborted_) throw SshError("SSH connection to " + where_ + " interrupted");
    // A deadline that passed closed the last connection; a new one starts with a clean record.
    deadline_ = std::make_unique<ExchangeDeadline>([this] { shut_socket_down(); });
    session_ = ssh_new();
    if (session_ == nullptr) throw SshError("Cannot start an SSH session to " + where_ + ": out of memory");
    try {
        const int fd = connect_socket();
        const int no = 0;
        const int yes = 1;
        const unsigned port = unsigned(login_.ssh_port);
        const int verbosity = SSH_LOG_NOLOG;
        ssh_options_set(session_, SSH_OPTIONS_LOG_VERBOSITY, &verbosity);
        // The user's and the system's OpenSSH configuration must not change where we connect
        // or which keys we trust: only the configured known-hosts file counts.
        ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &no);
        ssh_options_set(session_, SSH_OPTIONS_HOST, login_.host.c_str());
        ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
        ssh_options_set(session_, SSH_OPTIONS_USER, login_.user.c_str());
        ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, login_.known_hosts_file.c_str());
        ssh_options_set(session_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
        set_libssh_timeout(libssh_timeout_s(), 0);
        ssh_options_set(session_, SSH_OPTIONS_NODELAY, &yes);
        // From here libssh owns the socket and closes it with the session.
        ssh_options_set(session_, SSH_OPTIONS_FD, &fd);
        {
            const std::string step = "Opening an SSH connection to " + host_port(login_);
            const auto watch = deadline_->watch(step, login_.ssh_step_timeout);
            if (ssh_connect(session_) != SSH_OK) fail(step);
        }
        check_host_key();
        authenticate();
    } catch (...) {
        close();
        throw;
    }
}

SshSession::~SshSession() { close(); }

int SshSession::connect_socket() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(login_.ssh_port);
    const int rc = ::getaddrinfo(login_.host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        throw SshError("Cannot resolve the controller address \"" + login_.host + "\": " + ::gai_strerror(rc) +
                       ": check controller/host in the settings");
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    std::string reason = "no address";
    for (const addrinfo* a = addresses.get(); a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            reason = std::strerror(errno);
            continue;
        }
        {
            std::lock_guard lock(fd_mutex_);
            fd_ = fd;
        }
        int error = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                // Wait in slices so that abort() (which shuts the socket down) ends the wait.
                const auto deadline = std::chrono::steady_clock::now() + login_.ssh_step_timeout;
                error = ETIMEDOUT;
                while (!aborted_ && std::chrono::steady_clock::now() < deadline) {
                    pollfd p{fd, POLLOUT, 0};
                    if (::poll(&p, 1, kPollSliceMs) > 0) {
                        socklen_t len = sizeof error;
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
                        break;
                    }
                }
            }
        }
        if (error == 0 && !aborted_) {
            const int flags = ::fcntl(fd, F_GETFL);
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            const int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            return fd;
        }
        {
            std::lock_guard lock(fd_mutex_);
            fd_ = -1;
        }
        ::close(fd);
        if (aborted_) break;
        reason = error == ETIMEDOUT ? "it did not answer within " + duration_text(login_.ssh_step_timeout)
                                    : std::string(std::strerror(error));
    }
    if (aborted_) throw SshError("SSH connection to " + where_ + " interrupted");
    throw SshError("Cannot reach the controller's SSH server at " + host_port(login_) + ": " + reason +
                   ": check that the controller is on and that controller/host and controller/ssh_port are right");
}

void SshSession::check_host_key() {
    const std::string& file = login_.known_hosts_file;
    const std::string at = host_port(login_);
    switch (ssh_session_is_known_server(session_)) {
    case SSH_KNOWN_HOSTS_OK: return;
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        throw SshError("Host key of " + at + " is not in " + file + ": add it with " + keyscan_command(login_) +
                       " once its fingerprint matches the controller's own (controllerctl known-host add shows both)");
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        throw SshError("Host key of " + at + " does not match the key recorded for it in " + file +
                       ": another machine may be answering at this address. If the controller's key was really "
                       "changed, remove the old entry with ssh-keygen -R '" +
                       known_hosts_name(login_) + "' -f " + file + " and add the new one with " +
                       keyscan_command(login_));
    case SSH_KNOWN_HOSTS_ERROR: break;
    }
    fail("Cannot check the host key of " + at + " against " + file);
}

void SshSession::authenticate() {
    const std::string step = "SSH login as " + where_;
    const auto watch = deadline_->watch(step, login_.ssh_step_timeout);
    // "none" asks the server which logins it takes for this account.
    int rc = ssh_userauth_none(session_, nullptr);
    if (rc == SSH_AUTH_SUCCESS) return;
    if (rc == SSH_AUTH_ERROR) fail(step);
    int offered = ssh_userauth_list(session_, nullptr);
    if ((offered & SSH_AUTH_METHOD_PASSWORD) != 0) {
        rc = ssh_userauth_password(session_, nullptr, login_.password.c_str());
        if (rc == SSH_AUTH_SUCCESS) return;
        if (rc == SSH_AUTH_ERROR) fail(step);
        offered = ssh_userauth_list(session_, nullptr);
    }
    // Some servers offer passwords only through keyboard-interactive prompts.
    if ((offered & SSH_AUTH_METHOD_INTERACTIVE) != 0) {
        rc = ssh_userauth_kbdint(session_, nullptr, nullptr);
        while (rc == SSH_AUTH_INFO) {
            const int prompts = ssh_userauth_kbdint_getnprompts(session_);
            for (int i = 0; i < prompts; ++i) {
                char echo = 0;
                ssh_userauth_kbdint_getprompt(session_, unsigned(i), &echo);
                ssh_userauth_kbdint_setanswer(session_, unsigned(i), echo != 0 ? "" : login_.password.c_str());
            }
            rc = ssh_userauth_kbdint(session_, nullptr, nullptr);
        }
        if (rc == SSH_AUTH_SUCCESS) return;
        if (rc == SSH_AUTH_ERROR) fail(step);
        offered = ssh_userauth_list(session_, nullptr);
    }
    refuse_login(offered);
}

void SshSession::refuse_login(int offered) const {
    const std::string at = host_port(login_);
    const bool root = login_.user == "root";
    std::string words;
    if (char* banner = ssh_get_issue_banner(session_); banner != nullptr) {
        words = " (the server says \"" + quoted_bytes(banner, 200) + "\")";
        ssh_string_free_char(banner);
    }
    // A server set to take no password (for this account) is a setting on the controller,
    // not a wrong password: name the setting.
    if ((offered & (SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE)) == 0) {
        throw SshError("Login as " + login_.user + " on " + at +
                       " was refused: the SSH server takes no password login" + (root ? " for root" : "") +
                       " (it offers " + offered_methods(offered) + ")" + words +
                       ": allow it on the controller (OpenSSH: PasswordAuthentication yes or "
                       "KbdInteractiveAuthentication yes" +
                       (root ? ", PermitRootLogin yes" : "") + "; Dropbear: start it without -s" +
                       (root ? ", -g and -w" : "") + ")");
    }
    std::string text =
        "Login as " + login_.user + " on " + at + " was refused" + words + ": check " + login_.password_source;
    // A server that refuses root whatever the password answers just like a wrong password.
    if (root) {
        text +=
            "; if the password is right, the server refuses logins as root: allow them on the controller "
            "(OpenSSH: PermitRootLogin yes; Dropbear: start it without -w and -g)";
    }
    throw SshError(text);
}

void SshSession::fail(const std::string& step) const {
    if (aborted_) throw SshError(step + ": interrupted (the SSH connection to " + where_ + " was shut down)");
    if (const auto expiry = deadline_->expiry()) {
        const std::string within = "the controller did not answer within " + duration_text(expiry->limit);
        if (expiry->what == step) {
            throw SshError(step + " failed: " + within + " (the SSH connection to " + where_ + " was closed)");
        }
        throw SshError(step + " failed: the SSH connection to " + where_ + " was closed when " + within + " (" +
                       expiry->what + ")");
    }
    // libssh's text carries the server's own words when it sent any (a disconnect reason). It
    // has none for a channel the server closed as soon as it confirmed it.
    if (session_ == nullptr) throw SshError(step + " failed: the connection is closed");
    const std::string text = ssh_get_error(session_);
    throw SshError(step + " failed: " +
                   (text.empty() ? "the SSH server ended it without giving a reason" : quoted_bytes(text, 300)));
}

void SshSession::check_alive(const std::string& step) const {
    if (aborted_ || deadline_->expiry()) fail(step);
}

void SshSession::check_open() const {
    if (session_ == nullptr) throw SshError("The SSH connection to " + where_ + " is closed");
    if (aborted_ || deadline_->expiry()) fail("Using the SSH connection to " + where_);
}

ssh_channel SshSession::open_exec(const std::string& command) {
    check_open();
    const std::string step = "Starting " + command_text(command) + " on " + where_;
    const auto watch = deadline_->watch(step, login_.ssh_step_timeout);
    ssh_channel channel =
        open_channel(step, [&command](ssh_channel c) { return ssh_channel_request_exec(c, command.c_str()); });
    if (channel == nullptr) fail(step);
    return channel;
}

ssh_channel SshSession::open_channel(const std::string& step, const std::function<int(ssh_channel)>& request) {
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        ssh_channel channel = ssh_channel_new(session_);
        if (channel == nullptr) fail(step);
        const bool opened = ssh_channel_open_session(channel) == SSH_OK;
        if (opened && (!request || request(channel) == SSH_OK)) return channel;
        // A refusal on a channel that stays open is the server's answer to the request; a
        // channel closed under it is the race above.
        const bool refused = opened && ssh_channel_is_closed(channel) == 0;
        if (opened) {
            ChannelCloser{}(channel);
        } else {
            ssh_channel_free(channel);
        }
        const bool connected = !aborted_ && !deadline_->expiry() && ssh_is_connected(session_) != 0;
        if (!connected) fail(step);
        if (refused) return nullptr;
        if (attempt == kAttempts) fail(step);
        LOG_WARNING("{} failed ({}); trying again on a new channel", step, quoted_bytes(ssh_get_error(session_), 200));
        std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
    }
}

ExecResult SshSession::run(const std::string& command, const LineHandler& on_out_line) {
    check_not_gui_thread("remote shell command");
    Channel channel(open_exec(command));
    const std::string step = "Running " + command_text(command) + " on " + where_;
    const auto watch = deadline_->watch(step, login_.ssh_command_timeout);
    ExecResult result;
    std::string pending;
    char buffer[16384];
    for (;;) {
        const int n = ssh_channel_read_timeout(channel.get(), buffer, sizeof buffer, 0, kPollSliceMs);
        if (n == SSH_ERROR) fail(step);
        check_alive(step);
        if (n > 0) {
            result.out.append(buffer, std::size_t(n));
            split_lines(pending, std::string_view(buffer, std::size_t(n)), on_out_line);
        }
        drain_error_output(channel.get(), result.err, step);
        if (n == 0 && (ssh_channel_is_eof(channel.get()) != 0 || ssh_channel_is_closed(channel.get()) != 0)) break;
    }
    if (!pending.empty() && on_out_line) on_out_line(pending);
    result.exit_status = ssh_channel_get_exit_status(channel.get());
    if (aborted_ || deadline_->expiry()) fail(step);
    return result;
}

std::string SshSession::first_line(const std::string& command) {
    Channel channel(open_exec(command));
    const std::string step = "Running " + command_text(command) + " on " + where_;
    const auto watch = deadline_->watch(step, login_.ssh_command_timeout);
    std::string out;
    std::string err;
    char buffer[4096];
    for (;;) {
        const int n = ssh_channel_read_timeout(channel.get(), buffer, sizeof buffer, 0, kPollSliceMs);
        if (n == SSH_ERROR) fail(step);
        check_alive(step);
        out.append(buffer, std::size_t(std::max(n, 0)));
        if (out.find('\n') != std::string::npos) {
            let_finish(channel.get(), err, step);
            return first_line_of(out);
        }
        // Unread error output keeps libssh from reporting the end of the output: read it too.
        drain_error_output(channel.get(), err, step);
        if (n == 0 && (ssh_channel_is_eof(channel.get()) != 0 || ssh_channel_is_closed(channel.get()) != 0)) {
            return out.empty() ? first_line_of(err) : out;
        }
    }
}

// A command that is about to end is let end before its channel is closed: Dropbear closes the
// next channel, or the whole connection, when our close crosses its own at the command's end.
// A command still running after a moment (a watchdog that goes on) is closed under it.
void SshSession::let_finish(ssh_channel channel, std::string& err, const std::string& step) const {
    const auto until = std::chrono::steady_clock::now() + kLinger;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
        const int n = ssh_channel_read_timeout(channel, buffer, sizeof buffer, 0, kPollSliceMs);
        if (n == SSH_ERROR) fail(step);
        check_alive(step);
        drain_error_output(channel, err, step);
        if (n == 0 && (ssh_channel_is_eof(channel) != 0 || ssh_channel_is_closed(channel) != 0)) {
            (void)ssh_channel_get_exit_status(channel);
            return;
        }
    }
}

void SshSession::let_channel_end(ssh_channel channel, bool eof_sent) noexcept {
    if (session_ == nullptr || channel == nullptr || aborted_ || deadline_->expiry() ||
        ssh_is_connected(session_) == 0 || ssh_channel_is_closed(channel) != 0) {
        return;
    }
    if (!eof_sent && ssh_channel_send_eof(channel) != SSH_OK) return;
    // libssh waits for the exit status up to the session's time-out: a linger's worth here. The
    // wait blocks in poll, and abort() (which shuts the socket down) ends it.
    set_libssh_timeout(0, long(std::chrono::duration_cast<std::chrono::microseconds>(kLinger).count()));
    (void)ssh_channel_get_exit_status(channel);
    set_libssh_timeout(libssh_timeout_s(), 0);
}

// libssh's own limit stays behind ours, so that an expiry is always reported as ours.
long SshSession::libssh_timeout_s() const {
    return long(std::chrono::ceil<std::chrono::seconds>(login_.ssh_step_timeout).count()) * 2 + 1;
}

void SshSession::set_libssh_timeout(long seconds, long microseconds) const {
    ssh_options_set(session_, SSH_OPTIONS_TIMEOUT, &seconds);
    ssh_options_set(session_, SSH_OPTIONS_TIMEOUT_USEC, &microseconds);
}

void SshSession::drain_error_output(ssh_channel channel, std::string& err, const std::string& step) const {
    char buffer[4096];
    int n = 0;
    while ((n = ssh_channel_read_nonblocking(channel, buffer, sizeof buffer, 1)) > 0)
        err.append(buffer, std::size_t(n));
    if (n == SSH_ERROR) fail(step);
}

void SshSession::abort() {
    aborted_ = true;
    shut_socket_down();
}

// fd_ is cleared before libssh closes the socket, so that a simultaneous abort() cannot hit a
// reused descriptor number. A second call finds no session and returns early.
void SshSession::close() {
    {
        std::lock_guard lock(fd_mutex_);
        fd_ = -1;
    }
    if (session_ == nullptr) return;
    if (ssh_is_connected(session_) != 0) ssh_disconnect(session_);
    ssh_free(session_);
    session_ = nullptr;
}

}  // namespace pendant
