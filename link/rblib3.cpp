#include "link/rblib3.h"

#include "common/app_log.h"
#include "common/quoted_bytes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pendant {
namespace {

std::string errno_text(int error) { return std::strerror(error); }

// A blocking TCP connection with TCP_NODELAY (each request is one small write that must
// leave at once), or -1 with `error` telling why. The connect itself is bounded so that a
// controller that is switched off cannot hold up the start-up retry loop.
int connect_to(const std::string& host, int port, std::chrono::milliseconds timeout, std::string& error) {
    addrinfo hints{};
    // Either IPv4 or IPv6 will do; the addresses found are tried in the resolver's order until one
    // connects.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string where = host + ":" + std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0) {
        error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
        return -1;
    }
    // Frees the address list on each return path below, including the early return with a
    // connected socket.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, &::freeaddrinfo);
    // Stands as the reason if the loop has no address to try; each failed attempt overwrites it,
    // so the caller sees the last failure.
    error = "cannot connect to " + where;
    for (const addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        // Non-blocking at first, because a blocking connect would wait as long as the system
        // likes; close-on-exec keeps the descriptor out of started child processes.
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            error = "cannot create a socket for " + where + ": " + errno_text(errno);
            continue;
        }
        int result = ::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0 ? 0 : errno;
        if (result == EINPROGRESS) {
            // A connect in progress reports its end, good or bad, by making the socket writable.
            // The timeout applies to each address, so a host with two silent addresses takes about
            // twice as long.
            pollfd waiter{fd, POLLOUT, 0};
            int ready = 0;
            do {
                ready = ::poll(&waiter, 1, static_cast<int>(timeout.count()));
            } while (ready < 0 && errno == EINTR);
            if (ready == 0) {
                result = ETIMEDOUT;
            } else {
                socklen_t len = sizeof result;
                // Writable does not mean connected: SO_ERROR holds the outcome, 0 for success or
                // the errno of the failed connect, such as ECONNREFUSED.
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &len) != 0) result = errno;
            }
        }
        if (result == 0) {
            const int flags = ::fcntl(fd, F_GETFL);
            const int one = 1;
            // Back to blocking mode, since send_all() and receive_reply() rely on calls that wait,
            // bounded by the socket timeouts. In non-blocking mode each receive would fail at once
            // with EAGAIN and look like a reply time-out.
            if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0) {
                return fd;
            }
            result = errno;
        }
        error = "cannot connect to " + where + ": " + errno_text(result);
        ::close(fd);
    }
    return -1;
}

// Bounds each send: a request is a few hundred bytes, so a send that blocks this long means
// the controller has stopped reading. Replies are bounded by the deadline of each exchange.
void set_send_timeout(int fd, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

std::string seconds_text(std::chrono::milliseconds timeout) {
    return fmt::format("{} s", double(timeout.count()) / 1000.0);
}

bool only_white_space(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string excerpt(std::string_view text) { return quoted_bytes(text, 80); }

// The reply object: its "cmd" id and its "results" list.
struct Reply {
    std::int64_t cmd;
    JsonArray results;
};

Reply parse_reply(const std::string& text) {
    try {
        JsonValue value = parse_json(text);
        const JsonValue* cmd = value.member("cmd");
        const JsonValue* results = value.member("results");
        if (cmd == nullptr || !cmd->is_integer()) throw JsonError("no integer \"cmd\" member");
        if (results == nullptr || !results->is_array()) throw JsonError("no \"results\" array");
        return Reply{cmd->as_integer(), results->as_array()};
    } catch (const JsonError& e) {
        throw RobotProtocolError(std::string("malformed reply from the controller (") + e.what() +
                                 "): " + excerpt(text));
    }
}

void append(std::vector<CommandArg>& out, double v) { out.emplace_back(v); }
// Widened to 64 bits so that the argument list holds a single integer type, whatever the width in
// the method's signature.
void append(std::vector<CommandArg>& out, int v) { out.emplace_back(std::int64_t{v}); }
void append(std::vector<CommandArg>& out, std::int64_t v) { out.emplace_back(v); }
// The rotations go out as rz, ry, rx, the reverse of the usual x, y, z order, followed by posture
// and rbcoord. Changing the order would still compile but would send another pose.
void append(std::vector<CommandArg>& out, const Pose& p) {
    for (double v : {p.x, p.y, p.z, p.rz, p.ry, p.rx}) out.emplace_back(v);
    append(out, p.posture);
    append(out, p.rbcoord);
}
// Extends the flat Pose layout at its end, so the leading entries are the same as for a plain
// Pose.
void append(std::vector<CommandArg>& out, const PoseMt& p) {
    append(out, p.pose);
    append(out, p.multiturn);
    append(out, p.ik_solver_option);
}
// Same axis order as a Pose, but six values and no posture or rbcoord, because a Delta carries
// none.
void append(std::vector<CommandArg>& out, const Delta& d) {
    for (double v : {d.dx, d.dy, d.dz, d.drz, d.dry, d.drx}) out.emplace_back(v);
}
template <typename T, std::size_t N>
void append(std::vector<CommandArg>& out, const std::array<T, N>& values) {
    // Each element goes through the overload for its own type, so integer arrays stay integers and
    // floating-point arrays stay doubles.
    for (const T& v : values) append(out, v);
}

// The flat argument list of one method call, in the order its command's layout expects.
template <typename... T>
std::vector<CommandArg> args_of(const T&... values) {
    // The fold below appends from left to right, so the order of the parameters is the order of
    // the list. settool(tid, offset) gives seven entries: tid, then the six values of the Delta.
    // With no values the list is empty.
    std::vector<CommandArg> out;
    (append(out, values), ...);
    return out;
}

}  // namespace

// Stores the address and nothing more; the connection is made by open().
Robot::Robot(std::string host, int port) : host_(std::move(host)), port_(port) {}

Robot::~Robot() {
    // An exception leaving a destructor would end the program, so a failed close is logged
    // instead.
    try {
        close();
    } catch (const std::exception& e) {
        LOG_WARNING("Robot destructor: close failed: {}", e.what());
    }
}

// Empty until an open() has failed to connect. A later successful open() does not clear the text,
// so it tells of the last failure, not of the present state.
std::string Robot::last_connect_error() const {
    const auto text = last_connect_error_.load();
    return text ? *text : std::string();
}

// Why the last exchange lost its channel. The shared pointer is loaded once, so the text stays
// valid while another thread stores a newer one.
std::string Robot::last_channel_error() const {
    const auto text = last_channel_error_.load();
    return text ? *text : std::string();
}

void Robot::set_reply_timeout(std::chrono::milliseconds timeout) {
    reply_timeout_ms_.store(timeout.count());
    std::lock_guard lock(lock_);
    if (const int fd = fd_.load(); fd >= 0) set_send_timeout(fd, timeout);
}

std::chrono::milliseconds Robot::reply_timeout() const { return std::chrono::milliseconds(reply_timeout_ms_.load()); }

bool Robot::open() {
    if (abandoned_.load()) {
        last_connect_error_.store(
            std::make_shared<const std::string>("the link to the controller was given up as lost"));
        return false;
    }
    {
        std::lock_guard lock(lock_);
        if (fd_.load() < 0) {
            std::string error;
            const int fd = connect_to(host_, port_, kConnectTimeout, error);
            if (fd < 0) {
                last_connect_error_.store(std::make_shared<const std::string>(std::move(error)));
                return false;
            }
            pending_.clear();
            owed_.clear();
            set_send_timeout(fd, reply_timeout());
            fd_.store(fd);
        }
    }
    const CommandResult reply = version();
    if (!reply.ok()) throw RobotError("Error! Unable to open rblib.");
    double major = 0;
    double minor = 0;
    try {
        major = reply.real(1);
        minor = reply.real(2);
    } catch (const JsonError&) {
        throw RobotProtocolError("the controller's version reply has no major and minor number: " + reply.to_json());
    }
    // Libraries from 0.8 on take joint values in the robot's own joint units.
    linear_joints_.store(major >= 1 || minor >= 8);
    return true;
}

void Robot::close() {
    bool idle = false;
    if (!closing_.compare_exchange_strong(idle, true)) return;
    struct ClosingFlag {
        std::atomic<bool>& flag;
        ~ClosingFlag() { flag.store(false); }
    } closing{closing_};

    const int fd = fd_.load();
    if (fd < 0) return;
    std::unique_lock lock(lock_, std::defer_lock);
    bool woken = false;
    if (!lock.try_lock_for(kCloseGrace)) {
        // An exchange is waiting for a reply that may never come. Ending the connection under
        // it makes its receive return at once; that call gives the channel failure result.
        const std::lock_guard fd_lock(fd_close_);
        ::shutdown(fd, SHUT_RDWR);
        woken = true;
        lock.lock();
    }
    if (fd_.load() != fd) return;
    // A link given up as lost gets no release: whoever lets go of the client last.
    if (!woken && !abandoned_.load()) {
        // A silent controller must not hold up shutdown: give the release a bounded time.
        const std::chrono::milliseconds configured = reply_timeout();
        const std::chrono::milliseconds bound =
            configured.count() > 0 ? std::min(configured, kReleaseReplyTimeout) : kReleaseReplyTimeout;
        set_send_timeout(fd, bound);
        try {
            const CommandSpec& release = command_spec(_REL_PERMISSION);
            const CommandResult result = exchange_locked(release, encode_request(release.id, {}), fd, bound);
            if (!result.ok()) LOG_WARNING("close: permission release answered {}", result.to_json());
        } catch (const std::exception& e) {
            LOG_WARNING("close: permission release failed: {}", e.what());
        }
    }
    const std::lock_guard fd_lock(fd_close_);
    ::close(fd);
    fd_.store(-1);
    pending_.clear();
    owed_.clear();
}

// Final for this object: open() refuses afterwards and exchange_locked() sends nothing more. It
// does not take lock_, so it can end an exchange that is stuck waiting for a reply.
void Robot::abandon() {
    // Set before the shutdown, so that a receive woken by it sees the flag and does not record the
    // end as the controller's doing.
    abandoned_.store(true);
    const std::lock_guard fd_lock(fd_close_);
    const int fd = fd_.load();
    // Shut down, not closed: a caller still inside receive on this descriptor wakes with the
    // end of the connection, and the number cannot be reused under it. close() closes it later.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void Robot::on_motion_refused(MotionRefused observer) {
    // An empty observer is stored as null, which turns the reports off.
    motion_refused_.store(observer ? std::make_shared<const MotionRefused>(std::move(observer)) : nullptr);
}

void Robot::tell_motion_refused(const CommandSpec& spec, const std::string& request, const CommandResult& result) {
    // The local copy keeps the observer alive during the call, even if on_motion_refused()
    // replaces it meanwhile.
    const std::shared_ptr<const MotionRefused> observer = motion_refused_.load();
    if (!observer) return;
    // The motion command's caller still has to get its result, so a failing observer is logged and
    // goes no further.
    try {
        (*observer)(spec.method, request, result);
    } catch (const std::exception& e) {
        LOG_WARNING("Robot: reporting the refused {} failed: {}", spec.method, e.what());
    }
}

CommandResult Robot::call(int cmd_id, std::initializer_list<CommandArg> args) {
    return call(cmd_id, std::span<const CommandArg>(args.begin(), args.size()));
}

CommandResult Robot::call(int cmd_id, std::span<const CommandArg> args) {
    const CommandSpec& spec = command_spec(cmd_id);
    // Conversion and encoding happen before the lock, result conversion after it.
    const std::string request = encode_request(spec.id, build_params(spec, args, linear_joints_.load()));
    CommandResult result = [&] {
        const ChannelTurn::Exchange turn(turn_, spec.method);
        if (!turn.allowed()) return CommandResult::not_sent();
        std::lock_guard lock(lock_);
        return exchange_locked(spec, request, fd_.load(), reply_timeout());
    }();
    if (!result.ok() && spec.method.find("move") != std::string_view::npos) tell_motion_refused(spec, request, result);
    if (spec.result == ResultConversion::None || !result.ok()) return result;
    JsonArray list = result.list();
    try {
        convert_result(spec, list, linear_joints_.load());
    } catch (const JsonError& e) {
        throw RobotProtocolError("malformed reply from the controller (" + std::string(e.what()) +
                                 "): " + result.to_json());
    }
    return CommandResult(std::move(list));
}

CommandResult Robot::exchange_locked(const CommandSpec& spec, const std::string& request, int fd,
                                     std::chrono::milliseconds timeout) {
    const auto send_failed = [&spec] {
        if (!spec.silent_send_failure) LOG_WARNING("tx error");
        return CommandResult::not_sent();
    };
    // Nothing more reaches a controller whose link was given up.
    if (abandoned_.load()) return CommandResult::not_sent();
    if (fd < 0) return send_failed();
    // Replies carry no request number: while an earlier one is still owed, the next reply
    // read could be it. A request waits until the channel is back in step, so a motion is never
    // sent into a controller that has not answered yet; a stop goes out at once.
    if (!owed_.empty()) {
        if (is_stop(spec.id)) {
            if (!send_request(fd, request)) return send_failed();
            const std::uint64_t seq = next_seq_++;
            owed_.push_back({spec.id, false, seq});
            const Deadline deadline = deadline_after(timeout);
            return chkRes(spec.id, read_reply_to(seq, fd, deadline), fd, deadline);
        }
        if (!resynchronise(fd, timeout)) return channel_failure_result();
    }
    // One send and receive. The command that resends does so only when the controller
    // answered with an empty result list, its word for "not taken"; after a time-out it may
    // well have taken it, and a relative motion sent twice moves twice as far.
    const int attempts = spec.resend_while_empty ? 1 + kJntrmoveMaxResends : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) LOG_WARNING("buffer is empty!!!!!");
        if (!send_request(fd, request)) return send_failed();
        owed_.push_back({spec.id, false, next_seq_++});
        const Deadline deadline = deadline_after(timeout);
        const CommandResult result = chkRes(spec.id, receive_owed_reply(fd, deadline), fd, deadline);
        if (!(spec.resend_while_empty && result.sent() && result.list().empty())) return result;
    }
    LOG_WARNING("chkRes: {} was answered with an empty result {} times", spec.method, attempts);
    return channel_failure_result();
}

Robot::Deadline Robot::deadline_after(std::chrono::milliseconds timeout) {
    Deadline deadline{std::nullopt, timeout};
    if (timeout.count() > 0) deadline.at = std::chrono::steady_clock::now() + timeout;
    return deadline;
}

std::string Robot::receive_owed_reply(int fd, const Deadline& deadline) {
    try {
        std::string reply = receive_reply(fd, deadline);
        // Bytes that are no reply at all still took the place of the owed one.
        if (!reply.empty() && !owed_.empty()) owed_.pop_front();
        return reply;
    } catch (const RobotProtocolError&) {
        if (!owed_.empty()) owed_.pop_front();
        throw;
    }
}

bool Robot::is_stop(int cmd_id) { return cmd_id == _ABORTM || cmd_id == _SUSPENDM; }

bool Robot::resynchronise(int fd, std::chrono::milliseconds timeout) {
    // One barrier at a time: a controller that stays silent does not pile them up.
    const bool barrier_owed = std::any_of(owed_.begin(), owed_.end(), [](const Owed& o) { return o.barrier; });
    if (!barrier_owed) {
        LOG_WARNING("resynchronising the command channel: {} late repl{} owed", owed_.size(),
                    owed_.size() == 1 ? "y" : "ies");
        if (!send_request(fd, encode_request(_NOP, {}))) return false;
        owed_.push_back({_NOP, true, next_seq_++});
    }
    // In step once every owed reply is read: the barrier's, and a stop's sent after it.
    bool answered = false;
    try {
        answered = !read_reply_to(owed_.back().seq, fd, deadline_after(timeout)).empty();
    } catch (const RobotProtocolError& e) {
        // Bytes that are no reply took the barrier's place: every reply before it is read.
        LOG_WARNING("resynchronising: the barrier was answered with bytes that are no reply: {}", e.what());
        answered = true;
    }
    if (!answered) {
        last_channel_error_.store(std::make_shared<const std::string>(
            fmt::format("the channel is out of step ({} repl{} owed): {}", owed_.size(),
                        owed_.size() == 1 ? "y" : "ies", last_channel_error())));
        return false;
    }
    LOG_WARNING("the command channel is back in step");
    return true;
}

std::string Robot::read_reply_to(std::uint64_t seq, int fd, const Deadline& deadline) {
    // The controller answers in order. A reply counts only against the oldest owed request
    // with its id; one that matches none is a reply nobody asked for and is dropped, so
    // neither a late answer to an earlier nop nor a stray reply can pass for the one awaited.
    while (!owed_.empty()) {
        std::string reply;
        std::int64_t cmd = -1;
        try {
            reply = receive_reply(fd, deadline);
            if (reply.empty()) return {};
            cmd = parse_reply(reply).cmd;
        } catch (const RobotProtocolError& e) {
            // Bytes that are no reply took the place of the oldest owed one.
            const Owed taken = owed_.front();
            owed_.pop_front();
            if (taken.seq == seq) throw;
            LOG_WARNING("command channel: discarded bytes in place of a late reply: {}", e.what());
            continue;
        }
        if (cmd != owed_.front().cmd) {
            LOG_WARNING("command channel: discarded a reply to command {} that nobody asked for", cmd);
            continue;
        }
        const Owed taken = owed_.front();
        owed_.pop_front();
        if (taken.seq == seq) return reply;
        LOG_WARNING("command channel: discarded the late reply to command {}", cmd);
    }
    return {};
}

CommandResult Robot::chkRes(int cmdid, const std::string& buffer, int fd, const Deadline& deadline) {
    if (buffer.empty()) {
        LOG_WARNING("chkRes buff is empty");
        return channel_failure_result();
    }
    Reply reply = parse_reply(buffer);
    if (strict_replies_.load()) {
        if (reply.cmd != cmdid) {
            throw RobotProtocolError("the controller sent a reply to command " + std::to_string(reply.cmd) +
                                     " when command " + std::to_string(cmdid) + " was asked");
        }
        if (!only_white_space(pending_)) {
            const std::string extra = excerpt(pending_);
            pending_.clear();
            throw RobotProtocolError("the controller sent more than the reply to command " + std::to_string(cmdid) +
                                     ": bytes beyond the reply: " + extra);
        }
    }
    if (reply.cmd != cmdid) {
        // A reply nobody asked for (the channel is in step, so it answers no request of ours):
        // the answer to this request is the next one, which is still owed.
        LOG_WARNING("chkRes skipped a reply to command {} while waiting for command {}", reply.cmd, cmdid);
        owed_.push_front({cmdid, false, next_seq_++});
        const std::string next = receive_owed_reply(fd, deadline);
        if (next.empty()) {
            LOG_WARNING("chkRes buff is empty");
            return channel_failure_result();
        }
        reply = parse_reply(next);
        if (reply.cmd != cmdid) {
            LOG_WARNING("chkRes cmd ID error");
            // Two replies nobody asked for: the one to this request may still come.
            owed_.push_front({cmdid, false, next_seq_++});
            return channel_failure_result();
        }
    }
    return CommandResult(std::move(reply.results));
}

std::string Robot::receive_reply(int fd, const Deadline& deadline) {
    for (;;) {
        std::optional<std::size_t> length;
        try {
            length = complete_json_object_length(pending_);
        } catch (const JsonError& e) {
            const std::string garbage = excerpt(pending_);
            pending_.clear();  // nothing in these bytes can be resynchronised on
            throw RobotProtocolError(std::string("malformed reply from the controller (") + e.what() + "): " + garbage);
        }
        if (length) {
            std::string reply = pending_.substr(0, *length);
            pending_.erase(0, *length);
            return reply;
        }
        if (pending_.size() > kMaxReplyBytes) {
            const std::string garbage = excerpt(pending_);
            pending_.clear();
            throw RobotProtocolError("malformed reply from the controller (more than " +
                                     std::to_string(kMaxReplyBytes) + " bytes without its end): " + garbage);
        }
        // The deadline holds for the whole reply, however it is cut into segments: a
        // controller that drips its bytes is as late as one that sends nothing.
        int wait_ms = -1;
        if (deadline.at) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline.at - std::chrono::steady_clock::now());
            wait_ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        pollfd waiter{fd, POLLIN, 0};
        const int ready = ::poll(&waiter, 1, wait_ms);
        if (ready < 0 && errno == EINTR) continue;
        ssize_t n = -1;
        int error = 0;
        if (ready == 0) {
            error = ETIMEDOUT;
        } else if (ready < 0) {
            error = errno;
        } else {
            char buffer[1024];
            n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                pending_.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            error = n < 0 ? errno : 0;
        }
        // The connection ended (closed by the controller, reset, shut down by close()) or the
        // deadline passed: no reply will come in time.
        std::string why = n == 0               ? std::string("the controller closed the connection")
                          : error == ETIMEDOUT ? "no reply within " + seconds_text(deadline.timeout)
                                               : "the connection failed: " + errno_text(error);
        last_channel_error_.store(std::make_shared<const std::string>(std::move(why)));
        const bool ours = closing_.load() || abandoned_.load();
        if (!ours && (n == 0 || error == ECONNRESET || error == EPIPE)) ended_by_controller_.store(true);
        // On a connection that has ended no owed reply will ever come.
        if (n == 0 || (error != ETIMEDOUT && error != 0)) owed_.clear();
        if (!only_white_space(pending_)) {
            LOG_WARNING("reply cut off: no more of it came after {} bytes", pending_.size());
        }
        // A part of a reply cannot be completed by the bytes that follow it in step: the
        // rest of it comes first. Dropping the part keeps the next replies readable only
        // when nothing more of it comes, so a time-out leaves the part to be completed.
        if (error != ETIMEDOUT) pending_.clear();
        return {};
    }
}

bool Robot::send_request(int fd, const std::string& bytes) {
    if (send_all(fd, bytes)) return true;
    const int error = errno;
    if ((error == EPIPE || error == ECONNRESET) && !closing_.load() && !abandoned_.load()) {
        ended_by_controller_.store(true);
        last_channel_error_.store(std::make_shared<const std::string>("the controller closed the connection"));
    } else {
        last_channel_error_.store(
            std::make_shared<const std::string>("the request could not be sent: " + errno_text(error)));
    }
    owed_.clear();
    return false;
}

// send() may accept just part of the data, so the loop continues from the first unsent byte. On
// false, errno still holds the reason for the caller, and part of the request may already be on
// its way.
bool Robot::send_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send on a broken connection fail with EPIPE; without it the SIGPIPE
        // signal would by default end the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// The command set: each method lays its arguments out flat for the command table.
CommandResult Robot::nop() { return call(_NOP, args_of()); }
CommandResult Robot::svctrl(int sw) { return call(_SVSW, args_of(sw)); }
CommandResult Robot::plsmove(const Pulses& axes, double speed, double acct, double dacct) {
    return call(_PLSMOVE, args_of(axes, speed, acct, dacct));
}
CommandResult Robot::mtrmove(const Joints& axes, double speed, double acct, double dacct) {
    return call(_MTRMOVE, args_of(axes, speed, acct, dacct));
}
CommandResult Robot::jntmove(const Joints& axes, double speed, double acct, double dacct) {
    return call(_JNTMOVE, args_of(axes, speed, acct, dacct));
}
CommandResult Robot::ptpmove(const Pose& pose, double speed, double acct, double dacct) {
    return call(_PTPMOVE, args_of(pose, speed, acct, dacct));
}
CommandResult Robot::cpmove(const Pose& pose, double speed, double acct, double dacct) {
    return call(_CPMOVE, args_of(pose, speed, acct, dacct));
}
CommandResult Robot::settool(int tid, const Delta& offset) { return call(_SET_TOOL, args_of(tid, offset)); }
CommandResult Robot::changetool(int tid) { return call(_CHANGE_TOOL, args_of(tid)); }
CommandResult Robot::asyncm(int sw) { return call(_ASYNCM, args_of(sw)); }
CommandResult Robot::passm(int sw) { return call(_PASSM, args_of(sw)); }
CommandResult Robot::overlap(double distance) { return call(_OVERLAP, args_of(distance)); }
CommandResult Robot::mark() { return call(_MARK, args_of()); }
CommandResult Robot::jmark() { return call(_JMARK, args_of()); }
CommandResult Robot::ioctrl(int wordno, std::int64_t dataL, std::int64_t maskL, std::int64_t dataH,
                            std::int64_t maskH) {
    return call(_IOCTRL, args_of(wordno, dataL, maskL, dataH, maskH));
}
CommandResult Robot::zone(std::int64_t pulse) { return call(_ZONE, args_of(pulse)); }
CommandResult Robot::j2r(const Joints& axes, int rbcoord) { return call(_J2R, args_of(axes, rbcoord)); }
CommandResult Robot::r2j(const Pose& pose) { return call(_R2J, args_of(pose)); }
CommandResult Robot::syssts(int typ) { return call(_SYSSTS, args_of(typ)); }
CommandResult Robot::trmove(const Delta& delta, double speed, double acct, double dacct) {
    return call(_TRMOVE, args_of(delta, speed, acct, dacct));
}
CommandResult Robot::abortm() { return call(_ABORTM, args_of()); }
CommandResult Robot::joinm() { return call(_JOINM, args_of()); }
CommandResult Robot::slspeed(double spd) { return call(_SLSPEED, args_of(spd)); }
CommandResult Robot::acq_permission() { return call(_ACQ_PERMISSION, args_of()); }
CommandResult Robot::rel_permission() { return call(_REL_PERMISSION, args_of()); }
CommandResult Robot::set_mdo(int mdoid, int portno, int value, int kind, double distance) {
    return call(_SET_MDO, args_of(mdoid, portno, value, kind, distance));
}
CommandResult Robot::enable_mdo(std::int64_t bitfield) { return call(_ENABLE_MDO, args_of(bitfield)); }
CommandResult Robot::disable_mdo(std::int64_t bitfield) { return call(_DISABLE_MDO, args_of(bitfield)); }
CommandResult Robot::pmark(int sw) { return call(_PMARK, args_of(sw)); }
CommandResult Robot::version() { return call(_VERSION, args_of()); }
CommandResult Robot::encrst(std::int64_t bitfield) { return call(_ENCRST, args_of(bitfield)); }
CommandResult Robot::saveparams() { return call(_SAVEPARAMS, args_of()); }
CommandResult Robot::calcplsoffset(int typ, std::int64_t bitfield) {
    return call(_CALCPLSOFFSET, args_of(typ, bitfield));
}
CommandResult Robot::set_log_level(int level) { return call(_SET_LOG_LEVEL, args_of(level)); }
CommandResult Robot::fsctrl(int cmd) { return call(_FSCTRL, args_of(cmd)); }
CommandResult Robot::ptpplan(const Pose& pose, double speed, double acct, double dacct) {
    return call(_PTPPLAN, args_of(pose, speed, acct, dacct));
}
CommandResult Robot::cpplan(const Pose& pose, double speed, double acct, double dacct) {
    return call(_CPPLAN, args_of(pose, speed, acct, dacct));
}
CommandResult Robot::ptpplan_w_sp(const Pose& start, const Pose& end, double speed, double acct, double dacct) {
    return call(_PTPPLAN_W_SP, args_of(start, end, speed, acct, dacct));
}
CommandResult Robot::cpplan_w_sp(const Pose& start, const Pose& end, double speed, double acct, double dacct) {
    return call(_CPPLAN_W_SP, args_of(start, end, speed, acct, dacct));
}
CommandResult Robot::sysctrl(int ctrlid, std::int64_t arg) { return call(_SYSCTRL, args_of(ctrlid, arg)); }
CommandResult Robot::optcpmove(const Pose& pose, double speed, double acct, double dacct) {
    return call(_OPTCPMOVE, args_of(pose, speed, acct, dacct));
}
CommandResult Robot::optcpplan(const Pose& pose, double speed, double acct, double dacct) {
    return call(_OPTCPPLAN, args_of(pose, speed, acct, dacct));
}
CommandResult Robot::ptpmove_mt(const PoseMt& pose, double speed, double acct, double dacct) {
    return call(_PTPMOVE_MT, args_of(pose, speed, acct, dacct));
}
CommandResult Robot::mark_mt() { return call(_MARK_MT, args_of()); }
CommandResult Robot::j2r_mt(const Joints& axes, int rbcoord) { return call(_J2R_MT, args_of(axes, rbcoord)); }
CommandResult Robot::r2j_mt(const PoseMt& pose) { return call(_R2J_MT, args_of(pose)); }
CommandResult Robot::ptpplan_mt(const PoseMt& pose, double speed, double acct, double dacct) {
    return call(_PTPPLAN_MT, args_of(pose, speed, acct, dacct));
}
CommandResult Robot::ptpplan_w_sp_mt(const PoseMt& start, const PoseMt& end, double speed, double acct, double dacct) {
    return call(_PTPPLAN_W_SP_MT, args_of(start, end, speed, acct, dacct));
}
CommandResult Robot::jntrmove(const Joints& axes, double speed, double acct, double dacct) {
    return call(_JNTRMOVE, args_of(axes, speed, acct, dacct));
}
CommandResult Robot::jntrmove_wo_chk(const Joints& axes, double speed, double acct, double dacct) {
    return call(_JNTRMOVE_WO_CHK, args_of(axes, speed, acct, dacct));
}
CommandResult Robot::cprmove(const Delta& delta, double speed, double acct, double dacct) {
    return call(_CPRMOVE, args_of(delta, speed, acct, dacct));
}
CommandResult Robot::cprplan(const Delta& delta, double speed, double acct, double dacct) {
    return call(_CPRPLAN, args_of(delta, speed, acct, dacct));
}
CommandResult Robot::cprplan_w_sp(const Pose& start, const Delta& delta, double speed, double acct, double dacct) {
    return call(_CPRPLAN_W_SP, args_of(start, delta, speed, acct, dacct));
}
CommandResult Robot::suspendm(double tmout) { return call(_SUSPENDM, args_of(tmout)); }
CommandResult Robot::resumem() { return call(_RESUMEM, args_of()); }
CommandResult Robot::getmt(const Pose& base, std::int64_t multiturn, const Strokes& strokes) {
    return call(_GETMT, args_of(base, multiturn, strokes));
}
CommandResult Robot::relbrk(std::int64_t bitfield) { return call(_RELBRK, args_of(bitfield)); }
CommandResult Robot::clpbrk(std::int64_t bitfield) { return call(_CLPBRK, args_of(bitfield)); }
CommandResult Robot::arcmove(const Pose& pass, const Pose& end, double speed, double acct, double dacct,
                             int orientation) {
    return call(_ARCMOVE, args_of(pass, end, speed, acct, dacct, orientation));
}
CommandResult Robot::cirmove(const Pose& first, const Pose& second, double speed, double acct, double dacct,
                             int orientation) {
    return call(_CIRMOVE, args_of(first, second, speed, acct, dacct, orientation));
}
CommandResult Robot::mmark() { return call(_MMARK, args_of()); }

}  // namespace pendant
