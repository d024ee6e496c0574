// The encoder reset steps behind the wizard: servo off and its check, encoder reset, the
// servo-on watcher, servo off again, the pulse offsets computed and saved by the controller, and
// the way out at any step (stop, motion permission released, the servo state told).
// Thread rules: the step calls in the GUI thread, which never waits for the controller: each
// step's exchanges (and its pauses) run on the controller service's command lane and its outcome
// comes back to the GUI thread; the servo-on watcher thread reads the servo and reaches the
// screen only through the view's any-thread calls.
#pragma once

#include "link/controller_link.h"
#include "maintenance/encoder_reset_view.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

namespace pendant {

class EncoderReset {
public:
    // Between servo reads.
    static constexpr std::chrono::milliseconds kReadPeriod{500};
    // Re-reads of a servo that still reads on before the servo-off check fails.
    static constexpr int kServoOffRereads = 10;
    // The joint buttons of the wizard.
    static constexpr int kMostJoints = 8;

    enum class Servo { Off = 0, On = 1, Undetermined = 2 };

    // `link` and `view` must outlive the steps; the view is not called from here.
    EncoderReset(ControllerLink& link, EncoderResetView& view);
    // Ends the run's pauses, drops its queued steps, waits for a running one and stops the
    // servo-on watcher.
    ~EncoderReset();
    EncoderReset(const EncoderReset&) = delete;
    EncoderReset& operator=(const EncoderReset&) = delete;

    // Joints chosen: bit n-1 stands for joint n.
    std::int64_t target_bitmask = 0;

    // The joints the robot has (1 to kMostJoints); a choice of a joint beyond them is dropped.
    void set_joint_count(int count);
    [[nodiscard]] int joint_count() const { return joint_count_; }
    // Flips joint `joint` (1..joint_count()) in the choice; true while any joint is chosen.
    bool toggle_joint(int joint);
    // The chosen joints as the questions name them: "J1, J3".
    [[nodiscard]] QString joint_list() const;

    // Asks the operator, then servo off, its check, encoder reset and the servo-on watcher.
    void start_reset();
    // The servo-on step, once the watcher has seen the servo on: servo off again and its check.
    void check_svon_finished();
    // The servo-on step, once the watcher could not read the servo: the run ends in a failure.
    void check_svon_failed();
    // Asks the operator, then calcplsoffset and saveparams, and shows the outcome.
    void finish_adjust();
    // The way out, at any step: the run ends (its pauses cut short, its later steps dropped, the
    // watcher stopped), then abortm, rel_permission and a servo read; the view is told the state.
    void close();

    [[nodiscard]] EncoderResetStage stage() const { return stage_; }
    // True while a step's exchanges are out.
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] bool watcher_started() const { return watcher_.joinable(); }
    // Servo state from I/O word 128 through the shared command client. Worker threads only.
    [[nodiscard]] Servo read_servo() const;

private:
    // What a step's exchanges came to: empty when they succeeded, else the cause, and whether
    // the operator is told it in a notice as well as on the result lines.
    struct Outcome {
        QString cause;
        bool notify = false;
        [[nodiscard]] bool ok() const { return cause.isEmpty(); }
    };
    // Runs `work` on the command lane, then `then` with its result on the GUI thread, unless the
    // run has ended meanwhile; a step that failed on the way ends the run with its error.
    template <class R>
    void run_step(const char* name, std::function<R(std::stop_token)> work, std::function<void(R)> then);
    // acq_permission, svctrl(2), a pause.
    [[nodiscard]] Outcome servo_off(std::stop_token stop) const;
    // Reads until the servo reads off, at most 1 + kServoOffRereads reads, kReadPeriod apart.
    [[nodiscard]] Outcome servo_off_check(std::stop_token stop) const;
    void show_stage(EncoderResetStage stage);
    // Ends the run: the cause and the advice to reboot on the result lines, which the view then
    // reveals below the last step reached.
    void fail(const QString& cause);
    void start_servo_on_watcher();
    void servo_on_watcher(std::stop_token stop);
    // What the way out left: the stop, the permission and the servo, in the operator's words.
    [[nodiscard]] QString leave_safe() const;

    ControllerLink& link_;
    EncoderResetView& view_;
    int joint_count_ = kMostJoints;
    EncoderResetStage stage_ = EncoderResetStage::Choose;  // GUI thread
    bool busy_ = false;                                    // GUI thread
    bool closing_ = false;                                 // GUI thread
    // The run's number: the answers of an earlier run are dropped (GUI thread).
    std::uint64_t run_ = 0;
    // Cuts the pauses of the run's steps short when the run ends.
    std::stop_source run_stop_;
    // Guards the steps' answers: none arrives once the steps have gone.
    QObject context_;
    std::jthread watcher_;
    // Watchers of closed runs, stopped and joined at the end.
    std::vector<std::jthread> retired_;
};

}  // namespace pendant
