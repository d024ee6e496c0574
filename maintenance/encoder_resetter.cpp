/*
 * Runs the encoder reset wizard in its own dialog, from choosing joints to saving the pulse
 * offsets. A confirmed choice turns the servo off, checks it, resets the encoders and starts a
 * watcher thread that polls until the servo reads on. The watcher raises finish_check_svon, whose
 * slot turns the servo off again and opens the adjust step, where the controller computes and
 * saves the offsets. The frame's fixed height is set anew as steps are reached, so it decides how
 * much of the wizard shows. target_bitmask is used by both the reset and the offsets, which is why
 * the joint buttons are disabled once a run starts.
 */
#include "maintenance/encoder_resetter.h"

#include "common/app_log.h"
#include "link/rblib3.h"

#include <QDialog>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace pendant {
namespace {

const QString kTitle = QStringLiteral("Encoder Resetter");
constexpr int kServoWord = 128;
// 2^32 - 1, held in 64 bits because it does not fit an int.
constexpr std::int64_t kAllBits = 4294967295;  // every mask bit set: ioctrl only reads

// Success is green and failure red; the rest of the look is the same for both.
QString result_style(bool ok) {
    return QStringLiteral("QLabel { background: transparent; font-family: \"esamanru\"; font-weight: bold;"
                          " font-size: 12pt; color: %1; }")
        .arg(ok ? QStringLiteral("#00A000") : QStringLiteral("#E00000"));
}

}  // namespace

EncoderResetter::EncoderResetter(ControllerLink& link, ui::MsgBox* msg_box)
    : link_(link),
      MsgBox(msg_box), form_(ui::Form::load(QStringLiteral("encoder_resetter.ui"))) {
    dialog_ = qobject_cast<QDialog*>(form_.root());
    dialog_->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setGeometry(0, 0, 1280, 800);
    frame_ = form_.get<QFrame>(QStringLiteral("frame"));
    // A click flips the button's checked state and, through target_clicked(), the joint's bit, so
    // the two stay in step if both start cleared. Buttons are named from 1 but stored from 0:
    // joint 8 sits at index 7.
    for (int joint = 1; joint <= 8; ++joint) {
        QPushButton* button = form_.get<QPushButton>(QStringLiteral("targetJ%1Btn").arg(joint));
        button->setCheckable(true);
        button->setChecked(false);
        // The joint is captured by value, since the loop variable is gone when the click comes.
        // clicked, unlike toggled, is not emitted by setChecked(), so setting a button from code
        // leaves the mask alone.
        connect(button, &QPushButton::clicked, this, [this, joint] { target_clicked(joint); });
        target_buttons_[std::size_t(joint - 1)] = button;
    }
    targetOKBtn_ = form_.get<QPushButton>(QStringLiteral("targetOKBtn"));
    adjustOKBtn_ = form_.get<QPushButton>(QStringLiteral("adjustOKBtn"));
    svoffLbl_ = form_.get<QLabel>(QStringLiteral("svoffLbl"));
    svonLbl_ = form_.get<QLabel>(QStringLiteral("svonLbl"));
    svoffLbl2_ = form_.get<QLabel>(QStringLiteral("svoffLbl2"));
    resultLbl_ = form_.get<QLabel>(QStringLiteral("resultLbl"));
    resultLbl2_ = form_.get<QLabel>(QStringLiteral("resultLbl2"));
    set_frame_height(kHeightChoose);

    connect(targetOKBtn_, &QPushButton::clicked, this, &EncoderResetter::targetOKBtn_clicked);
    connect(adjustOKBtn_, &QPushButton::clicked, this, &EncoderResetter::adjustOKBtn_clicked);
    connect(&show_encoder_resetter, &ui::TriggerSignal::triggered, this, &EncoderResetter::show_wizard);
    // With Qt's default connection type the slot runs in the thread this object lives in, so a
    // signal raised on the watcher thread is queued and the slot may touch widgets.
    connect(&finish_check_svon, &ui::TriggerSignal::triggered, this, &EncoderResetter::check_svon_finished);
}

// The watcher reads this object's members, so it must have ended before they are destroyed. The
// stop request wakes it from its wait, while a read in progress is waited for.
EncoderResetter::~EncoderResetter() {
    if (watcher_.joinable()) {
        watcher_.request_stop();
        watcher_.join();
    }
}

// Bit 0 of the value at index 1 of the reply is the servo: 3 reads as on, 2 as off. A missing
// robot, a refused call or a reply that is too short or not an integer gives Undetermined instead
// of a guess.
EncoderResetter::Servo EncoderResetter::read_servo() const {
    const std::shared_ptr<Robot> robot = link_.rb.load();
    if (!robot) return Servo::Undetermined;
    const CommandResult reply = robot->ioctrl(kServoWord, 0, kAllBits, 0, kAllBits);
    if (!reply.ok() || reply.size() < 2 || !reply.at(1).is_integer()) return Servo::Undetermined;
    return (reply.integer(1) & 1) != 0 ? Servo::On : Servo::Off;
}

void EncoderResetter::show_wizard() {
    if (!dialog_) return;
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

// Flips one bit, so joint 4 turns a mask of 1 into 9 and the next click turns it back. The start
// button is enabled only while the mask has a bit set, so a run cannot begin without a joint.
void EncoderResetter::target_clicked(int joint) {
    target_bitmask ^= std::int64_t{1} << (joint - 1);
    targetOKBtn_->setEnabled(target_bitmask != 0);
}

// Works through the first half of the run and returns at the first failure. The buttons stay
// disabled then, since nothing here enables them again; only answering the question with something
// other than Yes leaves them usable.
void EncoderResetter::targetOKBtn_clicked() {
    try {
        if (MsgBox->Popup_MsgBox_Choice(kTitle, QStringLiteral("Do you want to reset encoder?")) != QMessageBox::Yes) return;
        // The start is made once per run; disabling first also keeps a press during the checks
        // below (the screen keeps handling events) from starting a second one.
        for (QPushButton* button : target_buttons_) button->setEnabled(false);
        targetOKBtn_->setEnabled(false);

        if (!servo_off()) {
            show_result(svoffLbl_, QStringLiteral("Servo Off : Failed"), false);
            return;
        }
        set_frame_height(kHeightServoOff);
        if (!servo_off_check()) {
            show_result(svoffLbl_, QStringLiteral("Servo Off : Failed"), false);
            return;
        }
        show_result(svoffLbl_, QStringLiteral("Servo Off : OK!"), true);
        const std::shared_ptr<Robot> robot = link_.rb.load();
        // The reset is sent only after the servo was read as off, and the watcher starts only when
        // the controller accepted the reset.
        if (robot && robot->encrst(target_bitmask).ok()) {
            LOG_INFO("EncoderResetter: encoders reset for joint mask {}", target_bitmask);
            set_frame_height(kHeightWaitServoOn);
            start_servo_on_watcher();
        } else {
            message(QStringLiteral("Unable to reset encoder."));
        }
    } catch (const std::exception& e) {
        // Qt does not support exceptions passing out of a slot into its event loop, so the slots
        // that talk to the controller end them here.
        LOG_WARNING("EncoderResetter::targetOKBtn_clicked: {}", e.what());
    }
}

// Runs when the watcher has seen the servo on. The servo goes off again after one second, and the
// adjust step opens only if that is confirmed.
void EncoderResetter::check_svon_finished() {
    try {
        show_result(svonLbl_, QStringLiteral("Servo On : OK!"), true);
        set_frame_height(kHeightServoOnSeen);
        // Paints at once, so the result is visible before the wait begins.
        dialog_->repaint();
        wait_with_events(std::chrono::seconds(1));
        // The check is skipped when servo_off() failed, which has already told the operator why.
        if (servo_off() && servo_off_check()) {
            show_result(svoffLbl2_, QStringLiteral("Servo Off : OK!"), true);
            set_frame_height(kHeightAdjust);
        } else {
            show_result(svoffLbl2_, QStringLiteral("Servo Off : Failed"), false);
        }
    } catch (const std::exception& e) {
        LOG_WARNING("EncoderResetter::check_svon_finished: {}", e.what());
    }
}

void EncoderResetter::adjustOKBtn_clicked() {
    try {
        if (MsgBox->Popup_MsgBox_Choice(kTitle, QStringLiteral("Did you finished adjusting each labels?")) !=
            QMessageBox::Yes) {
            return;
        }
        adjustOKBtn_->setEnabled(false);
        // 0 is success and 1 to 3 pick the text in kFailures. Starting at 1 makes a missing robot
        // count as a failed calcplsoffset.
        int outcome = 1;
        if (const std::shared_ptr<Robot> robot = link_.rb.load()) {
            const CommandResult offsets = robot->calcplsoffset(3, target_bitmask);
            if (!offsets.ok()) {
                // The error pair {3, 22} gets its own text about the HWDEF parameter; other
                // refusals keep the general one.
                outcome = offsets.error_key() == std::pair{3, 22} ? 3 : 1;
            } else {
                // Parameters are saved only after the offsets were accepted.
                outcome = robot->saveparams().ok() ? 0 : 2;
            }
        }
        // The order must follow the outcome codes; the empty first entry fills the place of
        // success, so that code 3 finds the HWDEF text.
        static const QString kFailures[] = {
            QString(),
            QStringLiteral("Encoder Reset Failed (Unable to call calcplsoffset)"),
            QStringLiteral("Encoder Reset Failed (Unable to call saveparams)"),
            QStringLiteral("Encoder Reset Failed (Invalid HWDEF parameter)"),
        };
        if (outcome == 0) {
            show_result(resultLbl_, QStringLiteral("Encoder Reset Finished!"), true);
        } else {
            show_result(resultLbl_, kFailures[outcome], false);
            show_result(resultLbl2_, QStringLiteral("Please reboot and retry after checking Controller HW setting"), false);
        }
        LOG_INFO("EncoderResetter: adjust step ended with outcome {}", outcome);
        set_frame_height(kHeightResult);
    } catch (const std::exception& e) {
        LOG_WARNING("EncoderResetter::adjustOKBtn_clicked: {}", e.what());
    }
}

// Takes the permission before sending svctrl and stops at the first refusal, which it shows
// itself. The wait at the end lets the servo drop before the caller reads it.
bool EncoderResetter::servo_off() {
    const std::shared_ptr<Robot> robot = link_.rb.load();
    if (!robot || !robot->acq_permission().ok()) {
        message(QStringLiteral("Unable to get permission."));
        return false;
    }
    if (!robot->svctrl(2).ok()) {
        message(QStringLiteral("Unable to turn servo off."));
        return false;
    }
    wait_with_events(kReadPeriod);
    return true;
}

// Only a servo that still reads on is read again; an unreadable one fails at once. With
// kReadPeriod between reads, the total wait is at most kServoOffRereads periods.
bool EncoderResetter::servo_off_check() {
    Servo servo = read_servo();
    for (int reread = 0; servo == Servo::On && reread < kServoOffRereads; ++reread) {
        wait_with_events(kReadPeriod);
        servo = read_servo();
    }
    return servo == Servo::Off;
}

void EncoderResetter::start_servo_on_watcher() {
    // Still true after the watcher's function has returned, because a jthread stays joinable until
    // it is joined.
    if (watcher_.joinable()) return;  // at most once per run
    watcher_ = std::jthread([this](std::stop_token stop) { servo_on_watcher(std::move(stop)); });
}

// Runs on its own thread and polls with no time limit until the servo reads on, a read fails or a
// stop is requested. It reports through triggers and does not touch the widgets, which belong to
// the GUI thread.
void EncoderResetter::servo_on_watcher(std::stop_token stop) {
    try {
        std::mutex mutex;
        std::condition_variable_any wake;
        while (!stop.stop_requested()) {
            const Servo servo = read_servo();
            if (servo == Servo::On) {
                finish_check_svon.run();
                return;
            }
            if (servo == Servo::Undetermined) {
                // Asked again because a stop may have come during the read, and a closing wizard
                // should raise no message.
                if (!stop.stop_requested()) MsgBox->popup_msgbox_show.run(kTitle, QStringLiteral("Unable to check svon."));
                return;
            }
            std::unique_lock lock(mutex);
            // The predicate never holds, so the wait ends after the period or as soon as a stop is
            // requested; a plain sleep would delay the destructor.
            wake.wait_for(lock, stop, kReadPeriod, [] { return false; });
        }
    } catch (const std::exception& e) {
        // An exception that left the thread function would end the program.
        LOG_WARNING("EncoderResetter servo-on watcher: {}", e.what());
    }
}

void EncoderResetter::set_frame_height(int height) { frame_->setFixedHeight(height); }

void EncoderResetter::show_result(QLabel* label, const QString& text, bool ok) {
    label->setStyleSheet(result_style(ok));
    label->setText(text);
}

void EncoderResetter::message(const QString& text) { MsgBox->Popup_MsgBox(kTitle, text); }

// Runs a nested event loop, so the screen stays alive but other slots may run before this returns;
// callers must disable beforehand what must not be pressed meanwhile. It is for the GUI thread;
// the watcher waits on its condition variable instead.
void EncoderResetter::wait_with_events(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace pendant
