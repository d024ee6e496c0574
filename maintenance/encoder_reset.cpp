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

const QString kRebootAdvice = QStringLiteral("Please reboot and retry after checking Controller HW setting");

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

    QString cause = servo_off();
    if (cause.isEmpty()) {
        view_.show_stage(EncoderResetStage::ServoOff);
        cause = servo_off_check();
    }
    if (!cause.isEmpty()) {
        view_.show_result(EncoderResetLine::ServoOff, QStringLiteral("Servo Off : Failed"), false);
        fail(cause);
        return;
    }
    view_.show_result(EncoderResetLine::ServoOff, QStringLiteral("Servo Off : OK!"), true);
    const std::shared_ptr<Robot> robot = link_.rb.load();
    if (robot && robot->encrst(target_bitmask).ok()) {
        LOG_INFO("EncoderResetter: encoders reset for joint mask {}", target_bitmask);
        view_.show_stage(EncoderResetStage::WaitServoOn);
        start_servo_on_watcher();
    } else {
        const QString refused = QStringLiteral("Unable to reset encoder.");
        view_.notice(refused);
        fail(refused);
    }
}

void EncoderReset::check_svon_finished() {
    view_.show_result(EncoderResetLine::ServoOn, QStringLiteral("Servo On : OK!"), true);
    view_.show_stage(EncoderResetStage::ServoOnSeen);
    view_.draw_now();
    view_.pause(std::chrono::seconds(1));
    QString cause = servo_off();
    if (cause.isEmpty()) cause = servo_off_check();
    if (cause.isEmpty()) {
        view_.show_result(EncoderResetLine::ServoOffAgain, QStringLiteral("Servo Off : OK!"), true);
        view_.show_stage(EncoderResetStage::Adjust);
    } else {
        view_.show_result(EncoderResetLine::ServoOffAgain, QStringLiteral("Servo Off : Failed"), false);
        fail(cause);
    }
}

void EncoderReset::check_svon_failed() {
    const QString cause = QStringLiteral("Unable to check svon.");
    view_.notice(cause);
    fail(cause);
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
    LOG_INFO("EncoderResetter: adjust step ended with outcome {}", static_cast<int>(outcome));
    if (outcome == AdjustOutcome::Finished) {
        view_.show_result(EncoderResetLine::Result, QStringLiteral("Encoder Reset Finished!"), true);
        view_.show_stage(EncoderResetStage::Result);
    } else {
        fail(failure_text(outcome));
    }
}

void EncoderReset::fail(const QString& cause) {
    LOG_WARNING("EncoderResetter: run ended: {}", cause.toStdString());
    view_.show_result(EncoderResetLine::Result, cause, false);
    view_.show_result(EncoderResetLine::ResultHint, kRebootAdvice, false);
    view_.show_stage(EncoderResetStage::Result);
}

QString EncoderReset::servo_off() {
    const std::shared_ptr<Robot> robot = link_.rb.load();
    QString refused;
    if (!robot || !robot->acq_permission().ok()) {
        refused = QStringLiteral("Unable to get permission.");
    } else if (!robot->svctrl(2).ok()) {
        refused = QStringLiteral("Unable to turn servo off.");
    }
    if (!refused.isEmpty()) {
        view_.notice(refused);
        return refused;
    }
    view_.pause(kReadPeriod);
    return {};
}

QString EncoderReset::servo_off_check() {
    Servo servo = read_servo();
    for (int reread = 0; servo == Servo::On && reread < kServoOffRereads; ++reread) {
        view_.pause(kReadPeriod);
        servo = read_servo();
    }
    switch (servo) {
    case Servo::Off: return {};
    case Servo::On: return QStringLiteral("The servo stays on.");
    case Servo::Undetermined: break;
    }
    return QStringLiteral("Unable to check svoff.");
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
                if (!stop.stop_requested()) view_.servo_on_unreadable();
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
