// The screen side of the status poller: shows what each pass decided on the main form, the
// servo lamp and the model identification, always through posted calls to the GUI thread, and
// says plainly when the status is no longer live ("NO DATA"), also while a pass hangs.
// Thread rules: construct in the GUI thread; the VaroSink calls come from the poller thread.
#pragma once

#include "app/varo_pass.h"
#include "motion/controller_health.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolBar;
class QWidget;

namespace pendant {

class Style_sheet;
namespace ui {
class MsgBox;
}

struct VaroScreenSetup {
    QWidget* form = nullptr;            // the main window; the form's widgets are looked up under it
    StatusLine* status_line = nullptr;  // the status line's texts go here
    QLabel* controllerStatusLbl = nullptr;
    QPushButton* controllerResetBtn = nullptr;
    QToolBar* homeToolbar = nullptr;
    ui::MsgBox* msgbox = nullptr;
    Style_sheet* style = nullptr;
    // GUI thread: CurPositionList of the current teach data replaced whole.
    std::function<void(const teach::RobotPosition&)> set_position;
    std::function<void(int)> set_key_mode;        // any thread: I_CPU_MODE21
    std::function<void()> controller_reset;       // GUI thread: controllerResetBtn_clicked
    std::function<void()> print_dateTime;         // GUI thread
    std::function<void()> show_encoder_resetter;  // any thread; empty while the wizard is missing
};

class VaroScreen : public QObject, public VaroSink {
    Q_OBJECT

public:
    // Looks up the widgets it writes; throws ui::FormError when one is missing.
    explicit VaroScreen(VaroScreenSetup setup, QObject* parent = nullptr);

    // Starts showing "NO DATA" whenever `health` says the status is no longer live, the same
    // clock motion and teaching follow.
    void watch_liveness(const ControllerHealth& health);

    void show_position(const teach::RobotPosition& position, const std::array<QString, 14>& texts) override;
    void set_servo(bool on) override;
    void show_status_message(const QString& text) override;
    void hand_over_model(const ModelHandover& identity) override;
    void print_date_time() override;
    void set_key_mode(int mode) override;
    void show_system_status(const SystemStatusView& view) override;
    void trigger_home() override;
    void lock_down() override;
    void show_encoder_resetter() override;
    void check_logout(int mode) override;
    void show_notice(const QString& title, const QString& text) override;
    void close_notice() override;
    void controller_reset() override;
    void trigger_login() override;
    std::array<QString, 4> pendant_load() override;
    void show_pendant_load(const PendantLoadTexts& texts) override;
    void show_status_lost(const QString& reason) override;
    void show_program_lists(const std::vector<ProgramEntry>& programs, const ProgramEntry& default_entry) override;

    // GUI thread: true while the screen says the status is not live.
    [[nodiscard]] bool showing_no_data() const { return no_data_; }

private:
    // Runs `work` in the GUI thread in posting order; dropped once this screen is gone.
    void post(std::function<void()> work);
    void show_no_data();
    void check_live();

    VaroScreenSetup setup_;
    const bool load_measured_;  // false on the desktop; fixed before the poller starts
    const ControllerHealth* health_ = nullptr;
    std::array<QPointer<QLabel>, 14> position_labels_;
    QPointer<QLabel> temperature_, cpu_, memory_;
    QTimer live_timer_;
    std::optional<SystemStatusView> last_view_;  // GUI thread
    bool no_data_ = false;                       // GUI thread
};

}  // namespace pendant
