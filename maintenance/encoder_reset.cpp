/*
 * Leads an operator's encoder reset through a chain of steps, from servo off to the pulse offsets,
 * without holding up the GUI thread. Each step of a run goes through run_step, which sends the
 * controller work to the service's command lane and hands the result to a continuation that starts
 * the next step, moves the stage or calls fail(). stage_, busy_ and closing_ decide which calls
 * are accepted, while run_ and run_stop_ tie pending work to one run. The chain pauses twice: for
 * the watcher thread, whose finding returns through the view, and for the operator's adjusting.
 * close() ends a run from any stage and sends its own request.
 */
#include "maintenance/encoder_reset.h"

#include "common/app_log.h"
#include "common/stoppable_sleep.h"
#include "link/controller_service.h"
#include "link/rblib3.h"
#include "link/rblib3_result.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace pendant {
namespace {

constexpr int kServoWord = 128;
constexpr std::int64_t kAllBits = 4294967295;  // every mask bit set: ioctrl only reads
// The error key that makes leave_safe() take the motion permission and try abortm a second time.
constexpr std::pair<int, int> kNoPermission{3, 18};

// The adjust step's outcomes.
enum class AdjustOutcome { Finished, NoCalcplsoffset, NoSaveparams, InvalidHwdef };

// Finished has no failure text and gives an empty string.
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
// Marks work cut short by a stop as not ok, so it cannot pass for a success. After close() the
// answer carrying it is dropped by the run number.
const QString kClosedBeforeTheEnd = QStringLiteral("The wizard was closed before the step ended.");

// True when the controller answered: accepted or refused, not the channel's own failure.
bool answered(const CommandResult& result) {
    if (result.ok()) return true;
    const auto key = result.error_key();
    // A failure without an error key counts as no answer.
    return key && *key != std::pair{kChannelFailureCategory, kChannelFailureCode};
}

}  // namespace

EncoderReset::EncoderReset(ControllerLink& link, EncoderResetView& view) : link_(link), view_(view) {}

EncoderReset::~EncoderReset() {
    // The stops come before forget(), so a step sleeping in a pause returns early instead of
    // holding it up. The watchers are joined by their own destructors; declared last, they go
    // first, while the other members still exist.
    run_stop_.request_stop();
    watcher_.request_stop();
    for (std::jthread& retired : retired_) retired.request_stop();
    // No step of these may run once they have gone.
    link_.service().forget(this);
}

// A count of 0 becomes 1 and 12 becomes 8. With 6 joints the mask is 63, so a choice of J1, J3 and
// J8 (133) becomes 5, which is J1 and J3.
void EncoderReset::set_joint_count(int count) {
    joint_count_ = std::clamp(count, 1, kMostJoints);
    // A run keeps the joints it started with; the next choice has only the robot's joints.
    if (stage_ == EncoderResetStage::Choose && !busy_ && !closing_)
        target_bitmask &= (std::int64_t{1} << joint_count_) - 1;
}

// With J1 chosen (1), joint 3 flips bit 2 and gives 5; a second press gives 1 again. A joint out
// of range changes nothing, but the result still tells whether a joint is chosen.
bool EncoderReset::toggle_joint(int joint) {
    if (joint >= 1 && joint <= joint_count_) target_bitmask ^= std::int64_t{1} << (joint - 1);
    return target_bitmask != 0;
}

// Goes through all kMostJoints bits, not joint_count_, so a count lowered during a run does not
// hide a joint that is still in the mask.
QString EncoderReset::joint_list() const {
    QStringList joints;
    for (int joint = 1; joint <= kMostJoints; ++joint) {
        if ((target_bitmask & (std::int64_t{1} << (joint - 1))) != 0) joints << QStringLiteral("J%1").arg(joint);
    }
    return joints.join(QStringLiteral(", "));
}

EncoderReset::Servo EncoderReset::read_servo() const {
    // The local shared_ptr keeps this client alive for the whole exchange, even if the link
    // replaces it meanwhile.
    const std::shared_ptr<Robot> robot = link_.rb.load();
    if (!robot) return Servo::Undetermined;
    const CommandResult reply = robot->ioctrl(kServoWord, 0, kAllBits, 0, kAllBits);
    // A refused, short or non-integer reply is Undetermined, so it is never mistaken for a servo
    // that is off.
    if (!reply.ok() || reply.size() < 2 || !reply.at(1).is_integer()) return Servo::Undetermined;
    // Bit 0 alone decides: a word of 5 reads as on, 4 as off.
    return (reply.integer(1) & 1) != 0 ? Servo::On : Servo::Off;
}

template <class R>
void EncoderReset::run_step(const char* name, std::function<R(std::stop_token)> work, std::function<void(R)> then) {
    busy_ = true;
    ControllerService::Ticket ticket;
    ticket.name = name;
    ticket.owner = this;
    // The token is taken at submission, so the work stays bound to this run's stop source even
    // after close() has put a new one in place.
    link_.service().submit<R>(
        &context_, std::move(ticket), [work = std::move(work), stop = run_stop_.get_token()] { return work(stop); },
        [this, run = run_, name, then = std::move(then)](RequestReply<R> reply) {
            // A step sent in run 0 and answered after close() finds run_ at 1 and is dropped.
            // busy_ is left alone, because by then it may belong to a step of the next run.
            if (run != run_) return;  // the run was closed meanwhile
            // Cleared before then(), which may start the next step and set it again; clearing it
            // afterwards would wipe out that step's mark.
            busy_ = false;
            try {
                if (reply.done()) {
                    then(std::move(*reply.value));
                } else if (reply.outcome != RequestOutcome::Cancelled) {
                    LOG_WARNING("EncoderResetter: {}: {}", name, reply.error);
                    fail(QString::fromStdString(reply.error));
                }
            } catch (const std::exception& e) {
                // An exception from a continuation or the view is logged here and does not travel
                // on into the code that delivers replies.
                LOG_WARNING("EncoderResetter: {}: {}", name, e.what());
            }
        });
}

void EncoderReset::show_stage(EncoderResetStage stage) {
    // Set before the view is told, so a view that asks stage() during the call gets the new one.
    stage_ = stage;
    view_.show_stage(stage);
}

void EncoderReset::start_reset() {
    if (busy_ || closing_ || stage_ != EncoderResetStage::Choose || target_bitmask == 0) return;
    if (!view_.ask(QStringLiteral("Do you want to reset encoder?\n") + joint_list())) return;
    // The start is made once per run; locking first also keeps a press while the steps below
    // are out from starting a second one.
    view_.lock_choice();
    // The steps nest: each continuation submits the next step only after its own result was good,
    // so encrst is not sent before the servo has read off.
    run_step<Outcome>(
        "Encoder reset: servo off", [this](std::stop_token stop) { return servo_off(stop); },
        [this](const Outcome& off) {
            if (!off.ok()) {
                if (off.notify) view_.notice(off.cause);
                view_.show_result(EncoderResetLine::ServoOff, QStringLiteral("Servo Off : Failed"), false);
                fail(off.cause);
                return;
            }
            // Shown once the command is accepted; the result line waits for the check to read the
            // servo off.
            show_stage(EncoderResetStage::ServoOff);
            run_step<Outcome>(
                "Encoder reset: servo off check", [this](std::stop_token stop) { return servo_off_check(stop); },
                [this](const Outcome& check) {
                    if (!check.ok()) {
                        view_.show_result(EncoderResetLine::ServoOff, QStringLiteral("Servo Off : Failed"), false);
                        // No notice here, since servo_off_check never sets notify.
                        fail(check.cause);
                        return;
                    }
                    view_.show_result(EncoderResetLine::ServoOff, QStringLiteral("Servo Off : OK!"), true);
                    // Copied in the GUI thread, because the work runs on another thread and
                    // target_bitmask is a plain integer.
                    const std::int64_t mask = target_bitmask;
                    run_step<bool>(
                        "Encoder reset: encoder reset",
                        [this, mask](std::stop_token) {
                            const std::shared_ptr<Robot> robot = link_.rb.load();
                            // A missing client and a refused encrst both come back as false and
                            // get the same text.
                            return robot && robot->encrst(mask).ok();
                        },
                        [this, mask](bool reset) {
                            if (reset) {
                                LOG_INFO("EncoderResetter: encoders reset for joint mask {}", mask);
                                // The stage comes before the watcher, because
                                // check_svon_finished() and check_svon_failed() ignore a trigger
                                // that finds any other stage. The first half of the chain ends
                                // here with no step out.
                                show_stage(EncoderResetStage::WaitServoOn);
                                start_servo_on_watcher();
                            } else {
                                const QString refused = QStringLiteral("Unable to reset encoder.");
                                view_.notice(refused);
                                fail(refused);
                            }
                        });
                });
        });
}

void EncoderReset::check_svon_finished() {
    // A late trigger of a run already closed or ended finds another step.
    if (closing_ || stage_ != EncoderResetStage::WaitServoOn) return;
    view_.show_result(EncoderResetLine::ServoOn, QStringLiteral("Servo On : OK!"), true);
    // Leaving WaitServoOn also makes a repeated trigger return at the test above.
    show_stage(EncoderResetStage::ServoOnSeen);
    run_step<Outcome>(
        "Encoder reset: servo off again",
        [this](std::stop_token stop) {
            // The operator sees the servo on before it goes off again.
            if (!sleep_for(stop, std::chrono::seconds(1))) return Outcome{kClosedBeforeTheEnd};
            // Both parts share one piece of work, so a single Outcome covers the command, its
            // pause and the check. The check is skipped when servo_off fails.
            Outcome off = servo_off(stop);
            return off.ok() ? servo_off_check(stop) : off;
        },
        [this](const Outcome& off) {
            if (off.ok()) {
                view_.show_result(EncoderResetLine::ServoOffAgain, QStringLiteral("Servo Off : OK!"), true);
                // Nothing is submitted here: the run waits for the operator, and finish_adjust()
                // takes it up.
                show_stage(EncoderResetStage::Adjust);
            } else {
                if (off.notify) view_.notice(off.cause);
                view_.show_result(EncoderResetLine::ServoOffAgain, QStringLiteral("Servo Off : Failed"), false);
                fail(off.cause);
            }
        });
}

void EncoderReset::check_svon_failed() {
    if (closing_ || stage_ != EncoderResetStage::WaitServoOn) return;
    const QString cause = QStringLiteral("Unable to check svon.");
    view_.notice(cause);
    fail(cause);
}

void EncoderReset::finish_adjust() {
    if (busy_ || closing_ || stage_ != EncoderResetStage::Adjust) return;
    if (!view_.ask(QStringLiteral("Did you finished adjusting each labels?\n") + joint_list())) return;
    view_.lock_adjust();
    const std::int64_t mask = target_bitmask;
    run_step<int>(
        "Encoder reset: pulse offsets",
        [this, mask](std::stop_token) {
            // This starting value stands when there is no client, and when calcplsoffset is
            // refused with a key other than the one tested below.
            AdjustOutcome outcome = AdjustOutcome::NoCalcplsoffset;
            if (const std::shared_ptr<Robot> robot = link_.rb.load()) {
                const CommandResult offsets = robot->calcplsoffset(3, mask);
                if (!offsets.ok()) {
                    if (offsets.error_key() == std::pair{3, 22}) outcome = AdjustOutcome::InvalidHwdef;
                } else {
                    // Parameters are saved only after the offsets were computed.
                    outcome = robot->saveparams().ok() ? AdjustOutcome::Finished : AdjustOutcome::NoSaveparams;
                }
            }
            // Travels as a plain int and is cast back in the continuation, which also logs it: a
            // refusal with key {3, 22} arrives as 3, a finished step as 0.
            return static_cast<int>(outcome);
        },
        [this](int value) {
            const auto outcome = static_cast<AdjustOutcome>(value);
            LOG_INFO("EncoderResetter: adjust step ended with outcome {}", value);
            if (outcome == AdjustOutcome::Finished) {
                view_.show_result(EncoderResetLine::Result, QStringLiteral("Encoder Reset Finished!"), true);
                show_stage(EncoderResetStage::Result);
            } else {
                fail(failure_text(outcome));
            }
        });
}

void EncoderReset::close() {
    // A second close while the way out is under way does nothing.
    if (closing_) return;
    closing_ = true;
    view_.closing();
    // The run ends here: its answers are dropped, its pauses cut short, its watcher stopped.
    ++run_;
    // Cleared here because the dropped answer of a step still out will not do it.
    busy_ = false;
    run_stop_.request_stop();
    if (watcher_.joinable()) {
        watcher_.request_stop();
        // Moved rather than joined: a join would make the GUI thread wait for a servo read in
        // progress. The move leaves watcher_ empty, so the next run can start its own.
        retired_.push_back(std::move(watcher_));
    }
    LOG_INFO("EncoderResetter: closed by the operator at stage {}", static_cast<int>(stage_));
    // Submitted directly, not through run_step, because a failure here must be told as the final
    // state and not end the run through fail(). closing_ keeps new steps out until the answer
    // comes.
    ControllerService::Ticket ticket;
    ticket.name = "Encoder reset: close";
    ticket.owner = this;
    // On the command lane: after the exchange of a step still on its way, so nothing of the run
    // follows the permission's release.
    link_.service().submit<QString>(
        &context_, std::move(ticket), [this] { return leave_safe(); },
        [this](const RequestReply<QString>& reply) {
            if (reply.outcome == RequestOutcome::Cancelled) return;
            const QString state = reply.done()
                                      ? *reply.value
                                      : QStringLiteral("The controller did not answer: the stop is not confirmed (") +
                                            QString::fromStdString(reply.error) + QStringLiteral(").");
            LOG_INFO("EncoderResetter: {}", state.toStdString());
            target_bitmask = 0;
            stage_ = EncoderResetStage::Choose;
            // A stop source cannot be taken back once stopped, so the next run needs a fresh one;
            // tokens of the old run still read as stopped.
            run_stop_ = std::stop_source();
            // Cleared before the view is told, so a new run may begin from within closed().
            closing_ = false;
            view_.closed(state);
        });
}

// Every part is tried and told on its own line, even when an earlier one failed.
QString EncoderReset::leave_safe() const {
    const std::shared_ptr<Robot> robot = link_.rb.load();
    if (!robot) return QStringLiteral("The controller is not connected: the stop is not confirmed.");
    QStringList state;
    const CommandResult stop = robot->abortm();
    bool stopped = answered(stop);
    if (stop.error_key() == kNoPermission) {
        // Refused for want of the permission: taken for the stop and given back below.
        robot->acq_permission();
        // The second abortm alone decides, so the result of acq_permission is not looked at.
        stopped = answered(robot->abortm());
    }
    state << (stopped ? QStringLiteral("The robot is stopped.")
                      : QStringLiteral("The stop is not confirmed: the controller does not answer."));
    // Released after the stop, since abortm may need the permission.
    state << (robot->rel_permission().ok() ? QStringLiteral("The motion permission is released.")
                                           : QStringLiteral("The motion permission could not be released."));
    // The servo is only read, not switched, so a run closed after the operator turned it on
    // reports it as on.
    switch (read_servo()) {
    case Servo::Off: state << QStringLiteral("The servo is OFF."); break;
    case Servo::On: state << QStringLiteral("The servo is ON."); break;
    case Servo::Undetermined: state << QStringLiteral("The servo state could not be read."); break;
    }
    return state.join(QLatin1Char('\n'));
}

// The texts are filled in before the stage reveals them. At Result the step calls and watcher
// triggers are refused, which leaves close() as the way on.
void EncoderReset::fail(const QString& cause) {
    LOG_WARNING("EncoderResetter: run ended: {}", cause.toStdString());
    view_.show_result(EncoderResetLine::Result, cause, false);
    view_.show_result(EncoderResetLine::ResultHint, kRebootAdvice, false);
    show_stage(EncoderResetStage::Result);
}

EncoderReset::Outcome EncoderReset::servo_off(std::stop_token stop) const {
    const std::shared_ptr<Robot> robot = link_.rb.load();
    // The stop is tested before each command, so a run closed during one exchange does not send
    // the next. The permission must be held before svctrl; it is not given back here, even on
    // failure, but by leave_safe().
    if (stop.stop_requested()) return {kClosedBeforeTheEnd};
    if (!robot || !robot->acq_permission().ok()) return {QStringLiteral("Unable to get permission."), true};
    if (stop.stop_requested()) return {kClosedBeforeTheEnd};
    if (!robot->svctrl(2).ok()) return {QStringLiteral("Unable to turn servo off."), true};
    // Gives the servo time to go off before the first check reads it.
    if (!sleep_for(stop, kReadPeriod)) return {kClosedBeforeTheEnd};
    return {};
}

EncoderReset::Outcome EncoderReset::servo_off_check(std::stop_token stop) const {
    Servo servo = read_servo();
    // A servo that stays on is read 11 times with ten pauses of 500 ms, so the failure comes after
    // about 5 s plus the reads. An undetermined read ends the loop at once.
    for (int reread = 0; servo == Servo::On && reread < kServoOffRereads; ++reread) {
        if (!sleep_for(stop, kReadPeriod)) return {kClosedBeforeTheEnd};
        servo = read_servo();
    }
    switch (servo) {
    case Servo::Off: return {};
    case Servo::On: return {QStringLiteral("The servo stays on.")};
    case Servo::Undetermined: break;
    }
    return {QStringLiteral("Unable to check svoff.")};
}

void EncoderReset::start_servo_on_watcher() {
    // A thread that has returned is still joinable, so this holds after the watcher has reported,
    // until close() moves it away.
    if (watcher_.joinable()) return;  // at most once per run
    watcher_ = std::jthread([this](std::stop_token stop) { servo_on_watcher(std::move(stop)); });
}

void EncoderReset::servo_on_watcher(std::stop_token stop) {
    try {
        while (!stop.stop_requested()) {
            const Servo servo = read_servo();
            // Tested again because the stop may have come during the read, and a closed run must
            // not trigger the view.
            if (stop.stop_requested()) return;
            if (servo == Servo::On) {
                view_.servo_on_seen();
                return;
            }
            // One unreadable answer ends the watch without a retry. Either finding is reported
            // once, and the thread then ends.
            if (servo == Servo::Undetermined) {
                view_.servo_on_unreadable();
                return;
            }
            if (!sleep_for(stop, kReadPeriod)) return;
        }
    } catch (const std::exception& e) {
        // An exception leaving a thread's function would terminate the whole program.
        LOG_WARNING("EncoderResetter servo-on watcher: {}", e.what());
    }
}

}  // namespace pendant
