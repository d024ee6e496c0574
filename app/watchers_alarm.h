// `Alarm_Checker`, the alarm watcher: every 0.1 s it turns the poller's alarm flags into the
// motion status flags the jog engine reads, alerts the operator while an alarm hits a running
// motion, and clears the moving flags once the controller's motion queue is empty.
// Thread rules: start() and stop() from one thread; the check functions are pure.
#pragma once

#include "app/periodic_worker.h"
#include "app/varo_pass.h"
#include "link/controller_link.h"
#include "motion/motion_status.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

namespace pendant {

struct SingularCheck {
    bool ret_singular = true;
    bool near_singular = true;
    bool alert = false;
    bool operator==(const SingularCheck&) const = default;
};
// The singularity alarm matters only for a Cartesian motion with the servo on.
[[nodiscard]] SingularCheck check_singular(bool flag, bool servo_on, bool moving, bool jnt_moving);
// ret_spdlimit / ret_anglimit: false (and an alert) when the flag is raised while the servo is
// on and a motion is under way.
[[nodiscard]] bool check_spdLimit(bool flag, bool servo_on, bool moving);
[[nodiscard]] bool check_JntAngleLimit(bool flag, bool servo_on, bool moving);

// The controller closed or reset the command channel: no command reaches it any more.
class CommandChannelClosed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kSingularText = "Singular Point";
inline constexpr const char* kSpeedLimitText = "Err:Speed Limit";
inline constexpr const char* kAngleLimitText = "Err:Angle Limit";

class Alarm_Checker {
public:
    static constexpr std::chrono::milliseconds kCycle{100};
    // The operator alert (buzzer and vibration); blocks while it plays.
    using Alert = std::function<void()>;
    // The controller's motion queue depth; throws when it cannot be read.
    using QueueDepth = std::function<std::int64_t()>;

    // Reads the poller's flags and writes the alarm and moving flags of `motion`; alerts through
    // the pendant devices and asks the link's command client for the queue depth unless other
    // functions are given (tests). `link` and `motion` must outlive the watcher.
    // `give_up_after`: the time without a good cycle that ends the watcher.
    Alarm_Checker(const VaroShared& poller, ControllerLink& link, MotionStatus& motion, Alert alert = {},
                  QueueDepth queue_depth = {}, std::chrono::milliseconds give_up_after = PeriodicWorker::kGiveUpAfter);
    ~Alarm_Checker();
    Alarm_Checker(const Alarm_Checker&) = delete;
    Alarm_Checker& operator=(const Alarm_Checker&) = delete;

    // Called once, in the watcher thread, when failed cycles end the watcher. Set before start().
    void on_ended(PeriodicWorker::Ended ended) { worker_.on_ended(std::move(ended)); }
    // Called once, in the watcher thread, when the controller has ended the command channel
    // (the queue depth query found it closed). Set before start().
    void on_channel_closed(std::function<void(const std::string& why)> closed) { channel_closed_ = std::move(closed); }

    void start() { worker_.start(); }
    void stop() { worker_.stop(); }
    [[nodiscard]] bool running() const { return worker_.running(); }

    // One cycle without its wait; throws what the queue depth query throws.
    void check_once();

    // syssts kind 5 over the link's `rb`: exactly the flag and the depth, or an error
    // (CommandChannelClosed when the controller has ended the channel).
    [[nodiscard]] static std::int64_t rb_queue_depth(ControllerLink& link);

private:
    void alarm(const char* text);
    [[nodiscard]] std::int64_t queue_depth();

    const VaroShared& poller_;
    MotionStatus& motion_;
    Alert alert_;
    QueueDepth queue_depth_;
    std::function<void(const std::string&)> channel_closed_;
    bool channel_closed_told_ = false;  // watcher thread
    PeriodicWorker worker_;             // last: stops first
};

}  // namespace pendant
