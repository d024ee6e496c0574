// The encoder reset wizard (encoder_resetter.ui): a full-screen dialog that leads the operator
// through choosing joints, servo off, encoder reset, servo on, servo off again, adjusting each
// joint to its mark and having the controller compute and save the pulse offsets.
// Thread rules: GUI thread, except show_encoder_resetter.run() and finish_check_svon.run(),
// which any thread may call; the servo-on watcher thread reaches the screen only through them.
#pragma once

#include "link/controller_link.h"
#include "ui/form_loader.h"
#include "ui/style.h"

#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <thread>

class QDialog;
class QFrame;
class QLabel;
class QPushButton;

namespace pendant {

class EncoderResetter : public QObject {
    Q_OBJECT

public:
    // Frame heights that reveal the steps reached.
    static constexpr int kHeightChoose = 181;
    static constexpr int kHeightServoOff = 221;
    static constexpr int kHeightWaitServoOn = 371;
    static constexpr int kHeightServoOnSeen = 411;
    static constexpr int kHeightAdjust = 571;
    static constexpr int kHeightResult = 681;
    // Between servo reads.
    static constexpr std::chrono::milliseconds kReadPeriod{500};
    // Re-reads of a servo that still reads on before the servo-off check fails.
    static constexpr int kServoOffRereads = 10;

    enum class Servo { Off = 0, On = 1, Undetermined = 2 };

    // Loads the form (a top-level dialog owned by the wizard) and wires its buttons and the two
    // carriers; messages go through `msg_box`, which must outlive the wizard. FormError when the
    // form is unusable.
    // `link` must outlive the wizard.
    EncoderResetter(ControllerLink& link, ui::MsgBox* msg_box);
    // Stops the servo-on watcher and waits for it.
    ~EncoderResetter() override;
    EncoderResetter(const EncoderResetter&) = delete;
    EncoderResetter& operator=(const EncoderResetter&) = delete;

    // Any thread: plain trigger shows the wizard (the status poller, system status 3). Showing
    // never resets the steps reached.
    ui::TriggerSignal show_encoder_resetter;
    // Any thread: plain trigger runs the servo-on step (the servo-on watcher).
    ui::TriggerSignal finish_check_svon;

    // Joints chosen: bit n-1 stands for joint n.
    std::int64_t target_bitmask = 0;

    [[nodiscard]] QDialog* dialog() const { return dialog_; }
    [[nodiscard]] bool watcher_started() const { return watcher_.joinable(); }

    // Servo state from I/O word 128 through the shared command client.
    [[nodiscard]] Servo read_servo() const;

public slots:
    void targetJ1Btn_clicked() { target_clicked(1); }
    void targetJ2Btn_clicked() { target_clicked(2); }
    void targetJ3Btn_clicked() { target_clicked(3); }
    void targetJ4Btn_clicked() { target_clicked(4); }
    void targetJ5Btn_clicked() { target_clicked(5); }
    void targetJ6Btn_clicked() { target_clicked(6); }
    void targetJ7Btn_clicked() { target_clicked(7); }
    void targetJ8Btn_clicked() { target_clicked(8); }
    void targetOKBtn_clicked();
    void adjustOKBtn_clicked();
    // The servo-on step: runs in the GUI thread on finish_check_svon.
    void check_svon_finished();
    void show_wizard();

private:
    void target_clicked(int joint);
    // acq_permission, svctrl(2), 0.5 s; a refusal is told in a message box.
    bool servo_off();
    // Reads until the servo reads off, at most 1 + kServoOffRereads reads, 0.5 s apart.
    bool servo_off_check();
    void start_servo_on_watcher();
    void servo_on_watcher(std::stop_token stop);
    void set_frame_height(int height);
    void show_result(QLabel* label, const QString& text, bool ok);
    void message(const QString& text);
    // Waits while the screen keeps handling events.
    static void wait_with_events(std::chrono::milliseconds duration);

    ControllerLink& link_;
    ui::MsgBox* MsgBox;
    ui::Form form_;
    QDialog* dialog_ = nullptr;  // owned by form_
    QFrame* frame_ = nullptr;
    std::array<QPushButton*, 8> target_buttons_{};
    QPushButton* targetOKBtn_ = nullptr;
    QPushButton* adjustOKBtn_ = nullptr;
    QLabel* svoffLbl_ = nullptr;
    QLabel* svonLbl_ = nullptr;
    QLabel* svoffLbl2_ = nullptr;
    QLabel* resultLbl_ = nullptr;
    QLabel* resultLbl2_ = nullptr;
    std::jthread watcher_;
};

}  // namespace pendant
