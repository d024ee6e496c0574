// The encoder reset wizard's page (encoder_resetter.ui): a full-screen dialog whose joint
// buttons (those of the robot's model), result lines and frame show the steps of maintenance's
// EncoderReset, with a Close that ends the run at any step in a stated safe state and a line
// that names the step the wizard waits for.
// Thread rules: GUI thread, except show_encoder_resetter.run() and finish_check_svon.run(),
// which any thread may call; the servo-on watcher reaches the screen only through them.
#pragma once

#include "link/controller_link.h"
#include "maintenance/encoder_reset.h"
#include "ui/widgets/form_loader.h"
#include "ui/shell/style.h"

#include <QObject>
#include <QString>

#include <QPoint>

#include <array>
#include <vector>

class QDialog;
class QFrame;
class QLabel;
class QPushButton;

namespace pendant {
namespace ui {
class PendingIndicator;
}

class EncoderResetter : public QObject, private EncoderResetView {
    Q_OBJECT

public:
    // Frame heights that reveal the steps reached.
    static constexpr int kHeightChoose = 181;
    static constexpr int kHeightServoOff = 221;
    static constexpr int kHeightWaitServoOn = 371;
    static constexpr int kHeightServoOnSeen = 411;
    static constexpr int kHeightAdjust = 571;
    static constexpr int kHeightResult = 681;

    // Loads the form (a top-level dialog owned by the wizard) and wires its buttons and the two
    // carriers; messages go through `msg_box`, which must outlive the wizard. FormError when the
    // form is unusable.
    // `link` must outlive the wizard.
    EncoderResetter(ControllerLink& link, ui::MsgBox* msg_box);
    ~EncoderResetter() override;
    EncoderResetter(const EncoderResetter&) = delete;
    EncoderResetter& operator=(const EncoderResetter&) = delete;

    // Any thread: plain trigger shows the wizard (the status poller, system status 3). Showing
    // never resets the steps reached.
    ui::TriggerSignal show_encoder_resetter;
    // Any thread: plain trigger runs the servo-on step (the servo-on watcher).
    ui::TriggerSignal finish_check_svon;
    // Any thread: plain trigger ends the run because the servo-on watcher cannot read the servo.
    ui::TriggerSignal fail_check_svon;

    [[nodiscard]] QDialog* dialog() const { return dialog_; }
    // The joint buttons follow the robot model (its axes); unknown models keep all eight.
    void set_robot_model(const QString& model_name);
    // The steps behind the page: the joints chosen, the watcher.
    [[nodiscard]] const EncoderReset& steps() const { return steps_; }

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
    void encCloseBtn_clicked();
    // The servo-on step: runs in the GUI thread on finish_check_svon.
    void check_svon_finished();
    // Runs in the GUI thread on fail_check_svon.
    void check_svon_failed();
    void show_wizard();

private:
    void target_clicked(int joint);
    // The result lines, just below the last step reached, and the frame grown to show them;
    // the parts of steps not reached are hidden, so nothing else shows between or under them.
    void reveal_result_lines();
    // Back to the joint choice, as built: every part shown, the lines empty, nothing chosen.
    void reset_page();

    // EncoderResetView
    bool ask(const QString& text) override;
    void notice(const QString& text) override;
    void show_result(EncoderResetLine line, const QString& text, bool ok) override;
    void show_stage(EncoderResetStage stage) override;
    void lock_choice() override;
    void lock_adjust() override;
    void closing() override;
    void closed(const QString& state) override;
    void servo_on_seen() override;
    void servo_on_unreadable() override;

    ui::MsgBox* MsgBox;
    ui::Form form_;
    QDialog* dialog_ = nullptr;  // owned by form_
    QFrame* frame_ = nullptr;
    std::array<QPushButton*, 8> target_buttons_{};
    QPushButton* targetOKBtn_ = nullptr;
    QPushButton* adjustOKBtn_ = nullptr;
    QPushButton* encCloseBtn_ = nullptr;
    ui::PendingIndicator* pending_ = nullptr;  // owned by dialog_
    std::array<QLabel*, 5> result_labels_{};   // by EncoderResetLine
    struct ResultSpacing {
        int below_step = 0;         // from the last step reached to the result line
        int hint_below_result = 0;  // from the result line's top to the advice's top
        int frame_below_hint = 0;   // from the advice's bottom to the frame's bottom
    } result_spacing_;
    // The form's own places of the result lines, and the parts shown, for a new run.
    QPoint result_origin_, hint_origin_;
    std::vector<QWidget*> frame_parts_;
    bool adjust_spent_ = false;  // the adjust step was confirmed: its outcome follows it
    // Last: destroyed first, so its watcher stops before the carriers and widgets go.
    EncoderReset steps_;
};

}  // namespace pendant
