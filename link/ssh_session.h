// One SSH connection to the controller: host key checked against the configured known-hosts
// file, password login, and remote commands run one per exec channel with their standard
// output (line by line), standard error and exit status.
// Thread rules: one thread uses a session at a time; abort() may be called from any thread.
#pragma once

#include "link/ssh_login.h"

#include <atomic>
#include <functional>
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

    // Runs `command` in the controller's shell and waits for it to end. Each complete line of
    // standard output is handed to `on_out_line` as it arrives. A value from outside must
    // reach `command` only through shell_quote.
    ExecResult run(const std::string& command, const LineHandler& on_out_line = {});

    // Runs `command`, returns the first line of its standard output ("" when it printed
    // nothing) and closes the channel without waiting for the command to end.
    std::string first_line(const std::string& command);

    // Wakes any call blocked in this session (connect included) from another thread; it then
    // fails with an SshError and the session cannot be used any more.
    void abort();

    // Disconnects; later calls fail until connect() is called again. Called by the destructor.
    void close();

    [[nodiscard]] bool is_open() const { return session_ != nullptr; }
    // "k730usr@192.168.0.23:22", for messages.
    [[nodiscard]] const std::string& where() const { return where_; }
    [[nodiscard]] ssh_session_struct* handle() const { return session_; }

    // Throws the SshError for a failed step: "interrupted" when abort() was called, else the
    // step and libssh's reason.
    [[noreturn]] void fail(const std::string& step) const;

private:
    int connect_socket();
    void check_host_key();
    void authenticate();
    ssh_channel_struct* open_exec(const std::string& command);
    void check_open() const;

    RemoteLogin login_;
    std::string where_;
    ssh_session_struct* session_ = nullptr;
    std::atomic<bool> aborted_{false};
    std::mutex fd_mutex_;  // guards fd_ against a shutdown racing with the close
    int fd_ = -1;
};

}  // namespace pendant
