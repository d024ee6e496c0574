// The command-channel client `Robot`: one TCP connection to the controller's command server,
// one JSON request and one JSON reply per command, 61 commands in the pendant's units.
// Thread rules: any thread may call any method; one mutex serialises each request/reply
// exchange, and close() from any thread wakes an exchange that waits for a reply.
#pragma once

#include "link/channel_turn.h"
#include "link/rblib3_commands.h"
#include "link/rblib3_ids.h"
#include "link/rblib3_result.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pendant {

// A Cartesian pose in the pendant's units: mm and degrees.
struct Pose {
    double x = 0, y = 0, z = 0;     // mm
    double rz = 0, ry = 0, rx = 0;  // degrees
    int posture = 0;                // 0 to 7
    int rbcoord = 0;
};

// A pose with its multi-turn value and the IK solver option of the _mt commands.
struct PoseMt {
    Pose pose;
    std::int64_t multiturn = 0;
    int ik_solver_option = 0;
};

// J1 to J6 in degrees (or in the robot's own joint units where the controller takes those).
using Joints = std::array<double, 6>;
// Six motor positions in encoder pulses.
using Pulses = std::array<std::int64_t, 6>;
// Six stroke values of getmt, sent as given.
using Strokes = std::array<double, 6>;

// A relative move or a tool offset: dx, dy, dz in mm, drz, dry, drx in degrees.
struct Delta {
    double dx = 0, dy = 0, dz = 0;
    double drz = 0, dry = 0, drx = 0;
};

// Raised by open() when the controller refuses the version query.
class RobotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reply that is not a JSON object with an integer "cmd" and a "results" array.
class RobotProtocolError : public RobotError {
public:
    using RobotError::RobotError;
};

class Robot {
public:
    // How many times jntrmove sends its request again while the controller answers it with an
    // empty result list (the command was not taken); after that the call gives the channel
    // failure result. A reply time-out or a closed connection is never followed by a resend.
    static constexpr int kJntrmoveMaxResends = 3;
    // close() waits this long for a running exchange to finish before it shuts the socket down.
    static constexpr std::chrono::milliseconds kCloseGrace{200};
    // How long close() waits for the controller to answer the permission release.
    static constexpr std::chrono::milliseconds kReleaseReplyTimeout{2000};
    // How long open() waits for the TCP connection to be accepted.
    static constexpr std::chrono::milliseconds kConnectTimeout{3000};
    // A reply that grows past this size without its object closing is taken as garbage.
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;

    explicit Robot(std::string host = "192.168.0.23", int port = 12345);
    ~Robot();
    Robot(const Robot&) = delete;
    Robot& operator=(const Robot&) = delete;

    // Connects when not connected, then asks the controller's library version and decides
    // linear joint support. False when the TCP connection cannot be made (see
    // last_connect_error()); raises RobotError("Error! Unable to open rblib.") when the
    // controller refuses the version query (the connection then stays open).
    bool open();
    // Releases the robot permission and disconnects. Safe from any thread, also while another
    // thread waits for a reply: that call then returns the channel failure result.
    void close();
    // The link is given up as lost: the connection is shut down at once, without a permission
    // release; a call waiting for a reply and every later call give the channel failure
    // result without reaching the controller, open() refuses, and close() and the destructor
    // send nothing. Safe from any thread.
    void abandon();
    [[nodiscard]] bool abandoned() const { return abandoned_.load(); }
    [[nodiscard]] bool is_open() const { return fd_.load() >= 0; }
    [[nodiscard]] bool linear_joint_support() const { return linear_joints_.load(); }
    [[nodiscard]] std::string last_connect_error() const;
    // Why the last exchange got no reply ("the controller closed the connection", "no reply
    // within 10 s", ...); empty before the first such failure.
    [[nodiscard]] std::string last_channel_error() const;
    // True once the controller ended the connection (closed or reset it) under an exchange;
    // a reply time-out, close() and abandon() do not count.
    [[nodiscard]] bool ended_by_controller() const { return ended_by_controller_.load(); }

    // How long an exchange waits for its whole reply before it gives the channel failure
    // result; zero (the default) waits as long as the connection lasts. Takes effect on the
    // open connection and on every later one. After a time-out the next exchange first brings
    // the channel back in step (a nop barrier; every late reply before its answer is
    // discarded), and gives the channel failure result without sending when it cannot.
    void set_reply_timeout(std::chrono::milliseconds timeout);
    // For a one-shot client that never abandons a request: a reply to another command, or
    // bytes beyond the reply, raise RobotProtocolError instead of being skipped or kept.
    void set_strict_replies(bool strict) { strict_replies_.store(strict); }
    // The turn every exchange of this client takes: the controller service puts its stops first.
    [[nodiscard]] ChannelTurn& turn() { return turn_; }
    [[nodiscard]] const std::string& host() const { return host_; }
    [[nodiscard]] int port() const { return port_; }

    // The version of this client library.
    [[nodiscard]] static std::array<int, 4> version_rblib() { return {0, 3, 1, 0}; }

    // Told of every motion command (a method with "move" in its name) that the controller
    // refused or did not answer: the method, the request as sent, and the result. Called in the
    // calling thread after the exchange, outside the channel lock; what it throws is logged.
    using MotionRefused =
        std::function<void(std::string_view method, const std::string& request, const CommandResult& result)>;
    void on_motion_refused(MotionRefused observer);

    // One command by id with its arguments in the pendant's units, in the order of its method
    // (every pose written out as x y z rz ry rx posture rbcoord [multiturn ik_solver_option]).
    // Raises CommandArgumentError when the arguments do not fit the command.
    CommandResult call(int cmd_id, std::initializer_list<CommandArg> args);
    CommandResult call(int cmd_id, std::span<const CommandArg> args);

    // The command set. Lengths in mm, angles in degrees, Cartesian speeds in mm/s.
    CommandResult nop();
    CommandResult svctrl(int sw);
    CommandResult plsmove(const Pulses& axes, double speed, double acct, double dacct);
    CommandResult mtrmove(const Joints& axes, double speed, double acct, double dacct);
    CommandResult jntmove(const Joints& axes, double speed, double acct, double dacct);
    CommandResult ptpmove(const Pose& pose, double speed, double acct, double dacct);
    CommandResult cpmove(const Pose& pose, double speed, double acct, double dacct);
    CommandResult settool(int tid, const Delta& offset);
    CommandResult changetool(int tid);
    CommandResult asyncm(int sw);
    CommandResult passm(int sw);
    CommandResult overlap(double distance);
    CommandResult mark();
    CommandResult jmark();
    CommandResult ioctrl(int wordno, std::int64_t dataL, std::int64_t maskL, std::int64_t dataH, std::int64_t maskH);
    CommandResult zone(std::int64_t pulse);
    CommandResult j2r(const Joints& axes, int rbcoord);
    CommandResult r2j(const Pose& pose);
    CommandResult syssts(int typ);
    CommandResult trmove(const Delta& delta, double speed, double acct, double dacct);
    CommandResult abortm();
    CommandResult joinm();
    CommandResult slspeed(double spd);
    CommandResult acq_permission();
    CommandResult rel_permission();
    CommandResult set_mdo(int mdoid, int portno, int value, int kind, double distance);
    CommandResult enable_mdo(std::int64_t bitfield);
    CommandResult disable_mdo(std::int64_t bitfield);
    CommandResult pmark(int sw);
    CommandResult version();
    CommandResult encrst(std::int64_t bitfield);
    CommandResult saveparams();
    CommandResult calcplsoffset(int typ, std::int64_t bitfield);
    CommandResult set_log_level(int level);
    CommandResult fsctrl(int cmd);
    CommandResult ptpplan(const Pose& pose, double speed, double acct, double dacct);
    CommandResult cpplan(const Pose& pose, double speed, double acct, double dacct);
    CommandResult ptpplan_w_sp(const Pose& start, const Pose& end, double speed, double acct, double dacct);
    CommandResult cpplan_w_sp(const Pose& start, const Pose& end, double speed, double acct, double dacct);
    CommandResult sysctrl(int ctrlid, std::int64_t arg);
    CommandResult optcpmove(const Pose& pose, double speed, double acct, double dacct);
    CommandResult optcpplan(const Pose& pose, double speed, double acct, double dacct);
    CommandResult ptpmove_mt(const PoseMt& pose, double speed, double acct, double dacct);
    CommandResult mark_mt();
    CommandResult j2r_mt(const Joints& axes, int rbcoord);
    CommandResult r2j_mt(const PoseMt& pose);
    CommandResult ptpplan_mt(const PoseMt& pose, double speed, double acct, double dacct);
    CommandResult ptpplan_w_sp_mt(const PoseMt& start, const PoseMt& end, double speed, double acct, double dacct);
    CommandResult jntrmove(const Joints& axes, double speed, double acct, double dacct);
    CommandResult jntrmove_wo_chk(const Joints& axes, double speed, double acct, double dacct);
    CommandResult cprmove(const Delta& delta, double speed, double acct, double dacct);
    CommandResult cprplan(const Delta& delta, double speed, double acct, double dacct);
    CommandResult cprplan_w_sp(const Pose& start, const Delta& delta, double speed, double acct, double dacct);
    CommandResult suspendm(double tmout);
    CommandResult resumem();
    CommandResult getmt(const Pose& base, std::int64_t multiturn, const Strokes& strokes);
    CommandResult relbrk(std::int64_t bitfield);
    CommandResult clpbrk(std::int64_t bitfield);
    CommandResult arcmove(const Pose& pass, const Pose& end, double speed, double acct, double dacct, int orientation);
    CommandResult cirmove(const Pose& first, const Pose& second, double speed, double acct, double dacct,
                          int orientation);
    CommandResult mmark();

private:
    // When the reply to an exchange must have come; no deadline while the time-out is zero.
    struct Deadline {
        std::optional<std::chrono::steady_clock::time_point> at;
        std::chrono::milliseconds timeout;
    };
    // A request sent whose reply has not been read yet, oldest first.
    struct Owed {
        int cmd;
        bool barrier;       // the nop sent to bring the channel back in step
        std::uint64_t seq;  // tells this request from another of the same command
    };
    static Deadline deadline_after(std::chrono::milliseconds timeout);
    [[nodiscard]] std::chrono::milliseconds reply_timeout() const;

    // Send, receive and check one request; the caller holds lock_.
    CommandResult exchange_locked(const CommandSpec& spec, const std::string& request, int fd,
                                  std::chrono::milliseconds timeout);
    // After a reply time-out: sends a nop barrier and reads every owed reply, in order, up to
    // the barrier's. False (and the channel stays out of step) when the deadline passes first.
    bool resynchronise(int fd, std::chrono::milliseconds timeout);
    // Reads replies in order up to the one owed to request `seq`, discarding every earlier
    // owed reply and every reply nobody asked for; "" when the deadline passes first.
    std::string read_reply_to(std::uint64_t seq, int fd, const Deadline& deadline);
    // Stops go out at once, also while the channel is out of step: their reply is found among
    // the late ones by its place in the order.
    static bool is_stop(int cmd_id);
    // The reply check: skips one reply nobody asked for, gives the channel failure result for
    // no reply or a second such reply, and returns the "results" list. The caller holds lock_.
    CommandResult chkRes(int cmdid, const std::string& buffer, int fd, const Deadline& deadline);
    // The next complete JSON object from the connection, or "" when the connection ended or the
    // deadline passed.
    std::string receive_reply(int fd, const Deadline& deadline);
    // receive_reply for the oldest owed request: a reply, or bytes that are none, take its place.
    std::string receive_owed_reply(int fd, const Deadline& deadline);
    static bool send_all(int fd, const std::string& bytes);
    // send_all, telling why when it fails: a connection the controller ended is told apart.
    bool send_request(int fd, const std::string& bytes);
    void tell_motion_refused(const CommandSpec& spec, const std::string& request, const CommandResult& result);

    const std::string host_;
    const int port_;
    std::timed_mutex lock_;
    std::atomic<int> fd_{-1};  // written under lock_, read anywhere
    std::atomic<bool> linear_joints_{false};
    std::atomic<bool> closing_{false};  // one close() at a time
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> ended_by_controller_{false};
    std::mutex fd_close_;         // held while the descriptor is shut down or closed
    std::string pending_;         // bytes received after the last reply; under lock_
    std::deque<Owed> owed_;       // requests whose replies are still to come; under lock_
    std::uint64_t next_seq_ = 0;  // under lock_
    std::atomic<std::shared_ptr<const std::string>> last_connect_error_;
    std::atomic<std::shared_ptr<const std::string>> last_channel_error_;
    std::atomic<std::int64_t> reply_timeout_ms_{0};
    std::atomic<bool> strict_replies_{false};
    std::atomic<std::shared_ptr<const MotionRefused>> motion_refused_;
    ChannelTurn turn_;
};

}  // namespace pendant
