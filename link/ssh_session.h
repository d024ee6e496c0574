// One SSH connection to the controller: host key checked against the configured known-hosts
// file, password login, and remote commands run one per exec channel with their standard
// output (line by line), standard error and exit status. Every exchange has a deadline from the
// login: a server that does not answer in time has the connection closed under it.
// Thread rules: one thread uses a session at a time; abort() may be called from any thread.
#pragma once

#include "link/ssh_deadline.h"
#include "link/ssh_login.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct ssh_session_struct;
struct ssh_channel_struct;

namespace pendant {

// Every failure of the remote shell and of the file copy over SSH; the text names the host,
// the account and what to do.
class SshError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ExecResult {
    std::string out;       // standard output as received
    std::string err;       // standard error as received
    int exit_status = -1;  // -1 when the command ended without one (for example killed by a signal)

    // Standard output split into lines, without their line ends; a last line without a line
    // end counts as a line.
    [[nodiscard]] std::vector<std::string> out_lines() const;
};

class SshSession {
public:
    using LineHandler = std::function<void(std::string_view line)>;

    // Keeps the login; nothing is sent until connect().
    explicit SshSession(RemoteLogin login);
    ~SshSession();
    SshSession(const SshSession&) = delete;
    SshSession& operator=(const SshSession&) = delete;

    // Connects, verifies the host key and logs in; SshError says which step failed and why.
    void connect();

    // Runs `command` in the controller's shell and waits for it to end, at most the command
    // deadline. Each complete line of standard output is handed to `on_out_line` as it
    // arrives. A value from outside must reach `command` only through shell_quote.
    ExecResult run(const std::string& command, const LineHandler& on_out_line = {});

    // Runs `command`, returns the first line of its standard output and closes the channel,
    // waiting at most a second for the command to end. When the command ends without a line there,
    // the first line of its error output is returned instead ("" when it printed nothing).
    std::string first_line(const std::string& command);

    // Watches one exchange of this session (a copy's block, a subsystem start) for `limit`:
    // when it has not ended by then, the connection is closed and the call blocked on it fails
    // through fail() with a time-out that names `what`.
    ExchangeDeadline::Watch watch(std::string what, std::chrono::milliseconds limit);
    [[nodiscard]] const RemoteLogin& login() const { return login_; }

    // Wakes any call blocked in this session (connect included) from another thread; it then
    // fails with an SshError and the session cannot be used any more.
    void abort();

    // Disconnects; later calls fail until connect() is called again. Called by the destructor.
    void close();

    [[nodiscard]] bool is_open() const { return session_ != nullptr; }
    // "k730usr@192.168.0.23:22", for messages.
    [[nodiscard]] const std::string& where() const { return where_; }
    [[nodiscard]] ssh_session_struct* handle() const { return session_; }

    // Throws the SshError of fail(step) once abort() was called or a deadline passed: for
    // loops whose libssh calls may keep returning at once on a connection closed under them.
    void check_alive(const std::string& step) const;

    // Throws the SshError for a failed step: "interrupted" when abort() was called, the
    // time-out when a deadline passed, else the step and libssh's reason.
    [[noreturn]] void fail(const std::string& step) const;

    // A new session channel, opened. The caller holds the step's deadline watch; `request`
    // (exec, subsystem), when given, is made on it too. A channel whose open or request failed
    // ran nothing, so on a connection still up both are tried again on a fresh channel, a few
    // times: Dropbear may refuse or close a channel that comes while it closes the last one.
    // Returns nullptr when the request itself was refused on a channel that opened (the caller
    // decides what that means); SshError when no channel could be opened.
    ssh_channel_struct* open_channel(const std::string& step,
                                     const std::function<int(ssh_channel_struct*)>& request = nullptr);

    // Sends the end of our input on `channel` (unless `eof_sent`) and waits, at most a second,
    // for its program to end, before the caller closes the channel: Dropbear fails an
    // assertion and drops the whole connection when our close reaches it while the program
    // still runs. Never throws; a dead connection or a program that goes on only cuts the wait.
    void let_channel_end(ssh_channel_struct* channel, bool eof_sent = false) noexcept;

private:
    int connect_socket();
    void check_host_key();
    void authenticate();
    [[noreturn]] void refuse_login(int offered) const;
    void shut_socket_down();
    ssh_channel_struct* open_exec(const std::string& command);
    void let_finish(ssh_channel_struct* channel, std::string& err, const std::string& step) const;
    void drain_error_output(ssh_channel_struct* channel, std::string& err, const std::string& step) const;
    void check_open() const;
    [[nodiscard]] long libssh_timeout_s() const;
    void set_libssh_timeout(long seconds, long microseconds) const;

    RemoteLogin login_;
    std::string where_;
    ssh_session_struct* session_ = nullptr;
    std::atomic<bool> aborted_{false};
    std::mutex fd_mutex_;  // guards fd_ against a shutdown racing with the close
    int fd_ = -1;
    std::unique_ptr<ExchangeDeadline> deadline_;  // shuts fd_ down when an exchange overruns
};

}  // namespace pendant
