#include "maintenance/encoder_reset.h"

#include "common/app_log.h"
#include "link/rblib3.h"

#include <condition_variable>
#include <mutex>

namespace pendant {
namespace {

constexpr int kServoWord = 128;
constexpr std::int64_t kAllBits = 4294967295;  // every mask bit set: ioctrl only reads

// The adjust step's outcomes.
enum class AdjustOutcome { Finished, NoCalcplsoffset, NoSaveparams, InvalidHwdef };

QString failure_text(AdjustOutcome outcome) {
    switch (outcome) {
        case AdjustOutcome::Finished: break;
        case AdjustOutcome::NoCalcplsoffset: return QStringLiteral("Encoder Reset Failed (Unable to call calcplsoffset)");
        case AdjustOutcome::NoSaveparams: return QStringLiteral("Encoder Reset Failed (Unable to call saveparams)");
        case AdjustOutcome::InvalidHwdef: return QStringLiteral("Encoder Reset Failed (Invalid HWDEF parameter)");
    }
    return {};
}

}  // namespace

EncoderReset::EncoderReset(ControllerLink& link, EncoderResetView& view) : link_(link), view_(view) {}

EncoderReset::~EncoderReset() {
    if (watcher_.joinable()) {
        watcher_.request_stop();
        watcher_.join();
    }
}

EncoderReset::Servo EncoderReset::read_servo() const {
    const std::shared_ptr<Robot> robot = link_.rb.load();
    if (!robot) return Servo::Undetermined;
    const CommandResult reply = robot->ioctrl(kServoWord, 0, kAllBits, 0, kAllBits);
    if (!reply.ok() || reply.size() < 2 || !reply.at(1).is_integer()) return Servo::Undetermined;
    return (reply.integer(1) & 1) != 0 ? Servo::On : Servo::Off;
}

bool EncoderReset::toggle_joint(int joint) {
    target_bitmask ^= std::int64_t{1} << (joint - 1);
    return target_bitmask != 0;
}

void EncoderReset::start_reset() {
    if (!view_.ask(QStringLiteral("Do you want to reset encoder?"))) return;
    // The start is made once per run; locking first also keeps a press during the checks below
    // (the screen keeps handling events) from starting a second one.
    view_.lock_choice();

    if (!servo_off()) {
        view_.show_result(EncoderResetLine::ServoOff, QStringLiteral("Servo Off : Failed"), false);
        return;
    }
    view_.show_stage(EncoderResetStage::ServoOff);
    if (!servo_off_check()) {
        view_.show_result(EncoderResetLine::ServoOff, QStringLiteral("Servo Off : Failed"), false);
        return;
    }
    view_.show_result(EncoderResetLine::ServoOff, QStringLiteral("Servo Off : OK!"), true);
    const std::shared_ptr<Robot> robot = link_.rb.load();
    if (robot && robot->encrst(target_bitmask).ok()) {
        LOG_INFO("EncoderResetter: encoders reset for joint mask {}", target_bitmask);
        view_.show_stage(EncoderResetStage::WaitServoOn);
        start_servo_on_watcher();
    } else {
        view_.notice(QStringLiteral("Unable to reset encoder."));
    }
}

void EncoderReset::check_svon_finished() {
    view_.show_result(EncoderResetLine::ServoOn, QStringLiteral("Servo On : OK!"), true);
    view_.show_stage(EncoderResetStage::ServoOnSeen);
    view_.draw_now();
    view_.pause(std::chrono::seconds(1));
    if (servo_off() && servo_off_check()) {
        view_.show_result(EncoderResetLine::ServoOffAgain, QStringLiteral("Servo Off : OK!"), true);
        view_.show_stage(EncoderResetStage::Adjust);
    } else {
        view_.show_result(EncoderResetLine::ServoOffAgain, QStringLiteral("Servo Off : Failed"), false);
    }
}

void EncoderReset::finish_adjust() {
    if (!view_.ask(QStringLiteral("Did you finished adjusting each labels?"))) return;
    view_.lock_adjust();
    AdjustOutcome outcome = AdjustOutcome::NoCalcplsoffset;
    if (const std::shared_ptr<Robot> robot = link_.rb.load()) {
        const CommandResult offsets = robot->calcplsoffset(3, target_bitmask);
        if (!offsets.ok()) {
            if (offsets.error_key() == std::pair{3, 22}) outcome = AdjustOutcome::InvalidHwdef;
        } else {
            outcome = robot->saveparams().ok() ? AdjustOutcome::Finished : AdjustOutcome::NoSaveparams;
        }
    }
    if (outcome == AdjustOutcome::Finished) {
        view_.show_result(EncoderResetLine::Result, QStringLiteral("Encoder Reset Finished!"), true);
    } else {
        view_.show_result(EncoderResetLine::Result, failure_text(outcome), false);
        view_.show_result(EncoderResetLine::ResultHint,
                          QStringLiteral("Please reboot and retry after checking Controller HW setting"), false);
    }
    LOG_INFO("EncoderResetter: adjust step ended with outcome {}", static_cast<int>(outcome));
    view_.show_stage(EncoderResetStage::Result);
}

bool EncoderReset::servo_off() {
    const std::shared_ptr<Robot> robot = link_.rb.load();
    if (!robot || !robot->acq_permission().ok()) {
        view_.notice(QStringLiteral("Unable to get permission."));
        return false;
    }
    if (!robot->svctrl(2).ok()) {
        view_.notice(QStringLiteral("Unable to turn servo off."));
        return false;
    }
    view_.pause(kReadPeriod);
    return true;
}

bool EncoderReset::servo_off_check() {
    Servo servo = read_servo();
    for (int reread = 0; servo == Servo::On && reread < kServoOffRereads; ++reread) {
        view_.pause(kReadPeriod);
        servo = read_servo();
    }
    return servo == Servo::Off;
}

void EncoderReset::start_servo_on_watcher() {
    if (watcher_.joinable()) return;  // at most once per run
    watcher_ = std::jthread([this](std::stop_token stop) { servo_on_watcher(std::move(stop)); });
}

void EncoderReset::servo_on_watcher(std::stop_token stop) {
    try {
        std::mutex mutex;
        std::condition_variable_any wake;
        while (!stop.stop_requested()) {
            const Servo servo = read_servo();
            if (servo == Servo::On) {
                view_.servo_on_seen();
                return;
            }
            if (servo == Servo::Undetermined) {
                if (!stop.stop_requested()) view_.worker_notice(QStringLiteral("Unable to check svon."));
                return;
            }
            std::unique_lock lock(mutex);
            wake.wait_for(lock, stop, kReadPeriod, [] { return false; });
        }
    } catch (const std::exception& e) {
        LOG_WARNING("EncoderResetter servo-on watcher: {}", e.what());
    }
}

}  // namespace pendant
