// The jog engine `jog` as the teaching page sees it: built by the main window on the open
// command channel, it wires the page's motion widgets (JOG_init) to the motion operations
// (jogging, move to target and back, path check, reference positions, target record list,
// posture and multi-turn editing) and runs their three worker threads.
// Thread rules: constructed, wired and called in the GUI thread, which never waits for the
// controller: every exchange goes to the link's controller service (stops on its stop lane);
// the service's workers and the engine's own threads reach the widgets only through posts to
// the GUI thread.
#pragma once

#include "device/history.h"
#include "link/rblib3.h"
#include "motion/hold_arming.h"
#include "motion/hold_to_run.h"
#include "ui/jog/hold_release_guard.h"
#include "motion/jog_dialogs.h"
#include "motion/jog_motion.h"
#include "link/controller_link.h"
#include "ui/jog/motion_interlock.h"
#include "motion/motion_status.h"
#include "motion/jog_state.h"
#include "motion/motion_threads.h"
#include "motion/motion_view.h"
#include "motion/move_to.h"
#include "motion/path_check.h"
#include "motion/reference_motion.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace pendant {

class jog : public QObject, private MotionView {
    Q_OBJECT

public:
    // `form`: the main form holding the teaching page's widgets; `statusLbl`: the main
    // window's status label; `rollbackTeachTargetWidget`: the teaching page's roll-back of the
    // target fields; `dialogs`: its message boxes and target-field choosers; `history`: the
    // operation history (may be null); `link`: the command client it drives (taken once, here);
    // `status`: the motion status flags it shares with the supervision threads. Takes the motion
    // permission (asking again once a second), sends the start-up commands and starts the three
    // worker threads. `dialogs`, `link` and `status` must outlive the engine.
    jog(QWidget* form, QLabel* statusLbl, std::function<void()> rollbackTeachTargetWidget, JogDialogs& dialogs,
        History* history, ControllerLink& link, MotionStatus& status);
    // Stops the worker threads (the jog loop gives back its permission) and closes the channel
    // unless it has been given up as lost (no longer the link's `rb`).
    ~jog() override;
    jog(const jog&) = delete;
    jog& operator=(const jog&) = delete;

    // Connects every motion widget of the teaching page; run once after construction.
    void JOG_init();

    // Hook into the style object: the value label's look for speed or pitch.
    void set_speed_pitch_look(std::function<void(bool pitch)> speed_pitch_look);
    // The encoder-reset position follows the robot model once it is known.
    void set_robot_model(const QString& model_name);

    // Shared state: the teaching page sets `mode`, reads `last_pitch_mode` and `pitch_mode`.
    [[nodiscard]] JogState& state() { return state_; }
    [[nodiscard]] const JogState& state() const { return state_; }
    [[nodiscard]] MoveToMotion& move_to() { return move_to_; }
    [[nodiscard]] PathCheckMotion& path_check() { return path_; }
    [[nodiscard]] HoldArming& arming() { return arming_; }
    [[nodiscard]] HoldReleaseGuard& release_guard() { return guard_; }
    [[nodiscard]] std::array<std::array<double, 6>, 9>& tool_offset() { return tool_offset_; }
    // Empties Back's history of positions, on the command lane after the requests queued before.
    void forget_move_back_history();

    // The jog buttons: direction words and six increments per step.
    struct JogButton {
        const char* object_name;
        const char* direction;
        int mode;
        std::array<double, 6> increments;
    };
    static const std::array<JogButton, 24>& jog_buttons();

public slots:
    void Teach_jog_pressed(int button_index);
    void Teach_jog_released();
    void Change_Jog_Speed();
    void Teach_spdradiobutton_clicked();
    void Teach_dialradiobutton_clicked();
    void Teach_dialradiobutton_clicked_2();
    void activateAsyncm();
    void set_jog_History(const QString& word1, const QString& word2, const QString& word3);

    void Teach_movetobutton_pressed();
    void Teach_movetobutton_released();
    void Teach_movebacktobutton_pressed();
    void Teach_movebacktobutton_released();

    void Teach_run_target_Cycle_pressed();
    void Teach_run_target_Cycle_released();
    void Teach_run_target_Step_pressed();
    void Teach_run_target_Step_released();

    void Teach_MoveToHome_pressed();
    void Teach_MoveToHome_released();
    void Teach_MoveToEncReset_pressed();
    void Teach_MoveToEncReset_released();
    void Teach_MoveToHandAlign_pressed();
    void Teach_MoveToHandAlign_released();

    void Teach_add_target_tchReplacePage();
    void Teach_up_target();
    void Teach_down_target();
    void Teach_remove_target();
    void Teach_target_list_clear();

    void Sel_Posture_clicked(int n);
    void Apply_CC(const MultiturnSetting& setting);
    void Teach_UseCC_changed();

public:
    // The posture chooser for Tch_Target_Posture_1, run modal; a choice goes to Sel_Posture_clicked.
    void open_posture_selector();
    // The multi-turn editor for Tch_Target_Mt_1 and Tch_UseCC, run modal; OK goes to Apply_CC.
    void open_multiturn_editor();

private:
    // MotionView: what the motion operations show.
    void show_status(const std::string& text) override;
    void notice(const std::string& title, const std::string& text) override;
    bool ask(const std::string& title, const std::string& text) override;
    void alert() override;
    void history(const std::string& w1, const std::string& w2, const std::string& w3) override;
    void rollback_target_fields() override;
    void show_target_joints(const std::array<double, 6>& joints) override;
    void show_target_cartesian(const std::array<double, 6>& coords) override;
    void select_record_row(int row) override;
    void show_record_page() override;
    void set_hold_look(HoldButton button, bool armed) override;
    void set_hold_pending(HoldButton button, bool pending) override;

    template <class T>
    T* widget(const char* name) const;
    [[nodiscard]] TargetFieldTexts target_fields() const;
    void set_record_row(int row, const std::array<QString, RECORD_COLUMNS>& cells);
    [[nodiscard]] std::array<QString, RECORD_COLUMNS> record_row(int row) const;
    void sync_record_rows();
    // Connects press and release of a hold-to-run button to its hold, with the release guard:
    // the guard starts only when the press began a hold, and a hold it sees lost is lost.
    void wire_hold(QAbstractButton* button, HoldMotion hold);
    // Submits `work` to the command lane; `motion` work is dropped by a later stop.
    void submit(const QString& what, bool motion, std::function<void()> work);
    // The row of the record table's current cell, if it has one.
    [[nodiscard]] std::optional<int> current_record_row() const;

    QPointer<QWidget> form_;
    QPointer<QLabel> statusLbl_;
    std::function<void()> rollbackTeachTargetWidget_;
    JogDialogs& dialogs_;
    History* history_;
    ControllerLink& link_;
    std::shared_ptr<Robot> robot_;
    std::function<void(bool)> speed_pitch_look_;
    std::array<std::array<double, 6>, 9> tool_offset_{};

    JogState state_;
    HoldArming arming_;
    JogMotion jog_motion_;
    ReferenceMotion reference_;
    MoveToMotion move_to_;
    PathCheckMotion path_;
    HoldReleaseGuard guard_;
    HoldToRun hold_to_run_;
    std::unique_ptr<MotionThreads> threads_;
    MotionStatus& status_;
    // The slider's value, for work on the command lane; GUI thread writes.
    std::atomic<int> slider_value_{0};
    // Ends the start-up's wait for the motion permission when the engine goes.
    std::stop_source start_up_stop_;
    std::unique_ptr<MotionInterlock> interlock_;
};

}  // namespace pendant
