// The encoder reset steps behind the wizard: servo off and its check, encoder reset, the
// servo-on watcher, servo off again, and the pulse offsets computed and saved by the controller.
// Thread rules: GUI thread, except the servo-on watcher thread, which reads the servo and
// reaches the screen only through the view's any-thread calls.
#pragma once

#include "link/controller_link.h"
#include "maintenance/encoder_reset_view.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <thread>

namespace pendant {

class EncoderReset {
public:
    // Between servo reads.
    static constexpr std::chrono::milliseconds kReadPeriod{500};
    // Re-reads of a servo that still reads on before the servo-off check fails.
    static constexpr int kServoOffRereads = 10;

    enum class Servo { Off = 0, On = 1, Undetermined = 2 };

    // `link` and `view` must outlive the steps; the view is not called from here.
    EncoderReset(ControllerLink& link, EncoderResetView& view);
    // Stops the servo-on watcher and waits for it.
    ~EncoderReset();
    EncoderReset(const EncoderReset&) = delete;
    EncoderReset& operator=(const EncoderReset&) = delete;

    // Joints chosen: bit n-1 stands for joint n.
    std::int64_t target_bitmask = 0;

    // Flips joint `joint` (1..8) in the choice; true while any joint is chosen.
    bool toggle_joint(int joint);
    // Asks the operator, then servo off, its check, encoder reset and the servo-on watcher.
    void start_reset();
    // The servo-on step, once the watcher has seen the servo on: servo off again and its check.
    void check_svon_finished();
    // The servo-on step, once the watcher could not read the servo: the run ends in a failure.
    void check_svon_failed();
    // Asks the operator, then calcplsoffset and saveparams, and shows the outcome.
    void finish_adjust();

    [[nodiscard]] bool watcher_started() const { return watcher_.joinable(); }
    // Servo state from I/O word 128 through the shared command client.
    [[nodiscard]] Servo read_servo() const;

private:
    // acq_permission, svctrl(2), a pause; a refusal is told in a notice and returned as its
    // cause (empty on success).
    QString servo_off();
    // Reads until the servo reads off, at most 1 + kServoOffRereads reads, kReadPeriod apart;
    // the cause of a failure, or empty.
    QString servo_off_check();
    // Ends the run: the cause and the advice to reboot on the result lines, which the view then
    // reveals below the last step reached.
    void fail(const QString& cause);
    void start_servo_on_watcher();
    void servo_on_watcher(std::stop_token stop);

    ControllerLink& link_;
    EncoderResetView& view_;
    std::jthread watcher_;
};

}  // namespace pendant
