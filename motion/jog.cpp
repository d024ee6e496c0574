/*
 * Connects the teach screen's widgets to the motion objects and serves as the view through which
 * those objects show their results. JOG_init does the wiring: a hold button runs through
 * wire_hold, which checks for a refusal, asks begin, registers the hold with guard_ and then
 * starts the motion, while the release goes back through guard_. The widget handlers and the
 * motion objects share state_, from which the motion threads also work. Some view methods post
 * themselves to the GUI thread and so can be called from a worker; those that read or write
 * widgets directly need the GUI thread as their caller.
 */
#include "motion/jog.h"

#include "common/guarded.h"

#include "common/gui_post.h"
#include "common/python_float.h"
#include "common/app_log.h"
#include "device/device.h"
#include "motion/motion_link.h"
#include "motion/motion_values.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace pendant {
namespace {

// False as well when no application object exists; that test comes first because instance() is
// dereferenced next.
bool on_gui_thread() {
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs `work` now in the GUI thread, or posts it there from a worker thread.
void in_gui(std::function<void()> work) {
    // In the GUI thread the work is finished when in_gui returns; from a worker it may run much
    // later. Closures therefore have to own copies of their values and check that their target
    // still exists.
    if (on_gui_thread()) {
        work();
    } else {
        post_to_gui(std::move(work));
    }
}

// Ties a hold button to its widget and its two captions. The caption doubles as the record of the
// armed look: the toggled handler in JOG_init compares the button's text with the armed one.
struct HoldLook {
    HoldButton button;
    const char* object_name;
    const char* idle;
    const char* armed;
};

// The idle and armed captions of one button must differ, or the toggled handler could not tell the
// two states apart.
constexpr std::array<HoldLook, 5> kHoldLooks{{
    {HoldButton::Home, "tchMoveToHome", "\n\n\nHome\nPosition", "\n\n\nHome Position\n(Hold)"},
    {HoldButton::EncReset, "tchMoveToEncReset", "\n\n\nEncoder\nReset Position",
     "\n\n\nEncoder Reset\nPosition\n(Hold)"},
    {HoldButton::Cycle, "tchRunTarget_Cycle", "Cycle", "Cycle\n(Hold)"},
    {HoldButton::Step, "tchRunTarget_Step", "Step", "Step\n(Hold)"},
    {HoldButton::HandAlign, "tchMoveToHandAlign", "\n\n\nHand\nAlignment", "\n\n\nHand Alignment\n(Hold)"},
}};

// A button that is not in the table gets the first entry, Home, so a new hold button needs its row
// here before it is looked up.
const HoldLook& hold_look_of(HoldButton button) {
    for (const HoldLook& look : kHoldLooks) {
        if (look.button == button) return look;
    }
    return kHoldLooks.front();
}

}  // namespace

// The position in this table is a button's identity: JOG_init captures the index and
// Teach_jog_pressed looks it up again. Cartesian increments are ordered X, Y, Z, Rz, Ry, Rx, with
// the rotations from Rz down to Rx, so +Rz has its 0.5 in the fourth place; joint increments run
// from J1 to J6.
const std::array<jog::JogButton, 24>& jog::jog_buttons() {
    static const std::array<JogButton, 24> buttons{{
        {"tchXHighBtn", "+X", MODE_CPMOVE, {2, 0, 0, 0, 0, 0}},
        {"tchXLowBtn", "-X", MODE_CPMOVE, {-2, 0, 0, 0, 0, 0}},
        {"tchYHighBtn", "+Y", MODE_CPMOVE, {0, 2, 0, 0, 0, 0}},
        {"tchYLowBtn", "-Y", MODE_CPMOVE, {0, -2, 0, 0, 0, 0}},
        {"tchZHighBtn", "+Z", MODE_CPMOVE, {0, 0, 2, 0, 0, 0}},
        {"tchZLowBtn", "-Z", MODE_CPMOVE, {0, 0, -2, 0, 0, 0}},
        {"tchRzHighBtn", "+Rz", MODE_CPMOVE, {0, 0, 0, 0.5, 0, 0}},
        {"tchRzLowBtn", "-Rz", MODE_CPMOVE, {0, 0, 0, -0.5, 0, 0}},
        {"tchRyHighBtn", "+Ry", MODE_CPMOVE, {0, 0, 0, 0, 0.5, 0}},
        {"tchRyLowBtn", "-Ry", MODE_CPMOVE, {0, 0, 0, 0, -0.5, 0}},
        {"tchRxHighBtn", "+Rx", MODE_CPMOVE, {0, 0, 0, 0, 0, 0.5}},
        {"tchRxLowBtn", "-Rx", MODE_CPMOVE, {0, 0, 0, 0, 0, -0.5}},
        {"tchJ1HighBtn", "+J1", MODE_JNTMOVE, {0.2, 0, 0, 0, 0, 0}},
        {"tchJ1LowBtn", "-J1", MODE_JNTMOVE, {-0.2, 0, 0, 0, 0, 0}},
        {"tchJ2HighBtn", "+J2", MODE_JNTMOVE, {0, 0.2, 0, 0, 0, 0}},
        {"tchJ2LowBtn", "-J2", MODE_JNTMOVE, {0, -0.2, 0, 0, 0, 0}},
        {"tchJ3HighBtn", "+J3", MODE_JNTMOVE, {0, 0, 0.2, 0, 0, 0}},
        {"tchJ3LowBtn", "-J3", MODE_JNTMOVE, {0, 0, -0.2, 0, 0, 0}},
        {"tchJ4HighBtn", "+J4", MODE_JNTMOVE, {0, 0, 0, 0.2, 0, 0}},
        {"tchJ4LowBtn", "-J4", MODE_JNTMOVE, {0, 0, 0, -0.2, 0, 0}},
        {"tchJ5HighBtn", "+J5", MODE_JNTMOVE, {0, 0, 0, 0, 0.2, 0}},
        {"tchJ5LowBtn", "-J5", MODE_JNTMOVE, {0, 0, 0, 0, -0.2, 0}},
        {"tchJ6HighBtn", "+J6", MODE_JNTMOVE, {0, 0, 0, 0, 0, 0.2}},
        {"tchJ6LowBtn", "-J6", MODE_JNTMOVE, {0, 0, 0, 0, 0, -0.2}},
    }};
    return buttons;
}

namespace {

// Called from the initializer list, so a null channel ends the construction before the
// constructor's body can start anything up or create the threads.
std::shared_ptr<Robot> require_robot(std::shared_ptr<Robot> robot) {
    if (!robot)
        throw std::invalid_argument("jog: the command channel is not open; open it before building the jog engine");
    return robot;
}

}  // namespace

// The channel is loaded from the link once and kept in robot_. If the link later gets another
// channel, this object stays with the old one, which is what the destructor's comparison detects.
jog::jog(QWidget* form, QLabel* statusLbl, std::function<void()> rollbackTeachTargetWidget, JogDialogs& dialogs,
         History* history, ControllerLink& link, MotionStatus& status)
    : form_(form),
      statusLbl_(statusLbl),
      rollbackTeachTargetWidget_(std::move(rollbackTeachTargetWidget)),
      dialogs_(dialogs),
      history_(history),
      link_(link),
      robot_(require_robot(link.rb.load())),
      arming_(state_, *this),
      jog_motion_(robot_, state_, status, *this),
      reference_(robot_, state_, status, *this, arming_),
      move_to_(robot_, state_, status, *this, reference_),
      path_(robot_, state_, status, *this, arming_),
      status_(status) {
    jog_motion_.start_up({});
    // Created last, because the threads work on the motion objects and on state_, which must be
    // constructed and started up by then.
    threads_ = std::make_unique<MotionThreads>(jog_motion_, path_, arming_, state_);
}

jog::~jog() {
    // The threads go first, while the objects they use still exist and before the channel is
    // closed under them.
    threads_.reset();
    // A channel that is no longer the link's was given up as lost: closing it would send a
    // permission release over a link that is gone.
    if (link_.rb.load() != robot_) return;
    // An exception that left a destructor would end the program, so a failed close is logged
    // instead.
    try {
        robot_->close();
    } catch (const std::exception& e) {
        LOG_WARNING("jog: closing the command channel failed: {}", e.what());
    }
}

// Finds a child of the form by object name and type. A wrong name, a widget of another type or a
// null form throws with the name in the message, so callers can use the result without a null
// check.
template <class T>
T* jog::widget(const char* name) const {
    T* found = form_ == nullptr ? nullptr : form_->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::runtime_error(std::string("jog: the main form has no ") + T::staticMetaObject.className() + " " +
                                 name);
    }
    return found;
}

void jog::set_speed_pitch_look(std::function<void(bool)> speed_pitch_look) {
    speed_pitch_look_ = std::move(speed_pitch_look);
}

void jog::set_robot_model(const QString& model_name) {
    reference_.set_encreset_position(ReferenceMotion::encreset_position_for(model_name.toStdString()));
}

// Mind the argument order: stop comes before move, and both have the same type, so swapping them
// would compile. stop is used twice, by the guard for a hold that it ends and by a release that
// belongs to no hold.
void jog::wire_hold(QAbstractButton* button, std::function<bool()> begin, std::function<void()> stop,
                    std::function<void()> move, std::function<void()> release) {
    connect(button, &QAbstractButton::pressed, this, [this, button, begin, stop, move, release] {
        // The panels are disabled while motion is refused; a press that came before the
        // interlock's next check is refused here.
        if (const std::string refusal = status_.health.motion_refusal(); !refusal.empty()) {
            show_status(refusal);
            button->setDown(false);
            LOG_WARNING("{} pressed: refused: {}", button->objectName().toStdString(), refusal);
            return;
        }
        // Stays false if begin throws, so a failed question starts no motion.
        bool hold = false;
        run_guarded(qPrintable(button->objectName() + QStringLiteral(" pressed")), [&] { hold = begin(); });
        if (!hold) {
            // No hold (a question, an arrival box, nothing to do): its release event went to
            // the box, so the button must not stay down.
            button->setDown(false);
            return;
        }
        // Registered before move runs: if move fails or opens a box, the guard already knows how
        // to stop and release this hold.
        guard_.begin(button, stop, release);
        run_guarded(qPrintable(button->objectName() + QStringLiteral(" pressed")), move);
    });
    connect(button, &QAbstractButton::released, this, [this, button, stop, release] {
        // end() tells whether this button's hold was still registered, so the full release runs
        // once per hold even if the guard has already ended it.
        if (guard_.end(button)) {
            run_guarded(qPrintable(button->objectName() + QStringLiteral(" released")), release);
        } else {
            // Released after the guard already did, or a press that did not start a hold:
            // stop all the same, so no release ever leaves the robot moving.
            run_guarded(qPrintable(button->objectName() + QStringLiteral(" released (stop only)")), stop);
        }
    });
}

// Wires the whole screen and brings the copies in state_ in step with the widgets. It is meant to
// run once, since a second call would connect the handlers again and each press would act twice. A
// missing widget throws and leaves the later wiring undone.
void jog::JOG_init() {
    const auto stop_jog = [this] { jog_motion_.stop_jog(); };
    const auto stop_motion = [this] { abort_exchange(*robot_); };
    // The flags fall before the barrier and the abort. In the other order, code that tests them
    // could still find a path running after the exchange was cut, and send its next move.
    const auto stop_path = [this] {
        state_.path.path_flag = false;
        state_.path.step_flag = false;
        state_.gate.barrier();
        abort_exchange(*robot_);
        state_.note_change();
    };
    const auto always = [] { return true; };

    for (std::size_t i = 0; i < jog_buttons().size(); ++i) {
        auto* button = widget<QPushButton>(jog_buttons()[i].object_name);
        wire_hold(
            button, always, stop_jog, [this, i] { Teach_jog_pressed(static_cast<int>(i)); },
            [this] { Teach_jog_released(); });
    }
    connect(widget<QCheckBox>("Tch_UseCC"), &QCheckBox::stateChanged, this,
            [this] { run_guarded("Teach_UseCC_changed", [this] { Teach_UseCC_changed(); }); });

    auto* slider = widget<QSlider>("tchPosSpd");
    // The range comes before the value: a new QSlider runs from 0 to 99, so a stored speed of 100
    // would be clamped to 99.
    slider->setRange(1, 100);
    // Set before valueChanged is connected, so loading the stored speed does not count as a change
    // by the operator.
    slider->setValue(state_.speeds.get().speed_percent);
    connect(slider, &QSlider::valueChanged, this,
            [this] { run_guarded("Change_Jog_Speed", [this] { Change_Jog_Speed(); }); });
    for (const char* name : {"tchPchBtn", "tchSpdBtn"}) {
        connect(widget<QRadioButton>(name), &QRadioButton::clicked, this,
                [this] { run_guarded("Teach_spdradiobutton_clicked", [this] { Teach_spdradiobutton_clicked(); }); });
    }
    // clicked does not fire for the button that is checked at start, so the handler is called once
    // by hand to fit the slider and label to it.
    Teach_spdradiobutton_clicked();

    wire_hold(
        widget<QPushButton>("tchMoveToBtn"), always, stop_motion, [this] { Teach_movetobutton_pressed(); },
        [this] { Teach_movetobutton_released(); });
    wire_hold(
        widget<QPushButton>("tchMoveBackToBtn"), always, stop_motion, [this] { Teach_movebacktobutton_pressed(); },
        [this] { Teach_movebacktobutton_released(); });

    connect(widget<QPushButton>("tchRemoveTarget"), &QPushButton::pressed, this,
            [this] { run_guarded("Teach_remove_target", [this] { Teach_remove_target(); }); });
    connect(widget<QPushButton>("tchUpTarget"), &QPushButton::pressed, this,
            [this] { run_guarded("Teach_up_target", [this] { Teach_up_target(); }); });
    connect(widget<QPushButton>("tchDownTarget"), &QPushButton::pressed, this,
            [this] { run_guarded("Teach_down_target", [this] { Teach_down_target(); }); });
    // Clearing the list waits for clicked, which needs the release to happen on the button, so
    // sliding off cancels it. The three row buttons above act at the press.
    connect(widget<QPushButton>("tchRecordClrBtn"), &QPushButton::clicked, this,
            [this] { run_guarded("Teach_target_list_clear", [this] { Teach_target_list_clear(); }); });

    for (const HoldLook& look : kHoldLooks) {
        auto* button = widget<QPushButton>(look.object_name);
        button->setCheckable(true);
        set_hold_look(look.button, false);
        // Checked means armed: a click must not toggle it away from what the caption says.
        connect(button, &QAbstractButton::toggled, this, [button, look](bool checked) {
            const bool armed = button->text() == QString::fromLatin1(look.armed);
            if (checked != armed) button->setChecked(armed);
        });
    }
    wire_hold(
        widget<QPushButton>("tchRunTarget_Cycle"), [this] { return path_.begin_press(HoldButton::Cycle); }, stop_path,
        [this] { path_.run(HoldButton::Cycle, std::nullopt); }, [this] { Teach_run_target_Cycle_released(); });
    // Step hands over the record row that is current when the motion starts, after begin_press has
    // agreed; Cycle passes no row.
    wire_hold(
        widget<QPushButton>("tchRunTarget_Step"), [this] { return path_.begin_press(HoldButton::Step); }, stop_path,
        [this] { path_.run(HoldButton::Step, current_record_row()); }, [this] { Teach_run_target_Step_released(); });
    // These three differ just in the button they pass on, and b is captured by value so each
    // closure keeps its own. No path flags are involved, so their stop is the plain abort.
    for (const HoldButton b : {HoldButton::Home, HoldButton::EncReset, HoldButton::HandAlign}) {
        wire_hold(
            widget<QPushButton>(hold_look_of(b).object_name), [this, b] { return reference_.begin_press(b); },
            stop_motion, [this, b] { reference_.move(b); }, [this, b] { reference_.release(b); });
    }

    for (const char* name : {"tchLnrBtn", "tchPTPBtn"}) {
        connect(widget<QRadioButton>(name), &QRadioButton::clicked, this,
                [this] { run_guarded("Teach_dialradiobutton_clicked", [this] { Teach_dialradiobutton_clicked(); }); });
    }
    for (const char* name : {"tchLnrBtn_2", "tchPTPBtn_2"}) {
        connect(widget<QRadioButton>(name), &QRadioButton::clicked, this, [this] {
            run_guarded("Teach_dialradiobutton_clicked_2", [this] { Teach_dialradiobutton_clicked_2(); });
        });
    }
    // Run once by hand for the same reason as the speed buttons; the first pair decides and the
    // second follows it.
    Teach_dialradiobutton_clicked();

    interlock_ = std::make_unique<MotionInterlock>(form_, statusLbl_, status_.health);

    // The jog loop reads the tool choice from this copy, never from the widget.
    auto* tool = widget<QLineEdit>("Tch_Select_Tool");
    // Compares the trimmed text with "No Tool": " No Tool " gives false, while any other text,
    // even an empty field, counts as a selected tool.
    const auto copy_tool = [this](const QString& text) {
        state_.tool_selected = text.trimmed() != QStringLiteral("No Tool");
    };
    // textChanged reports changes, not the text already there, so the first copy is made here.
    copy_tool(tool->text());
    connect(tool, &QLineEdit::textChanged, this, copy_tool);

    // The path check reads a copy of the record table kept in step with every change.
    auto* table = widget<QTableWidget>("tchRecordTable");
    // Columns are added up to RECORD_COLUMNS, so the highest index, RECORD_CC_IDX = 10, exists; a
    // wider table is left as it is.
    if (table->columnCount() < RECORD_COLUMNS) table->setColumnCount(RECORD_COLUMNS);
    QAbstractItemModel* model = table->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { sync_record_rows(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { sync_record_rows(); });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { sync_record_rows(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { sync_record_rows(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { sync_record_rows(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { sync_record_rows(); });
    // Takes over rows that were in the table before the signals were connected.
    sync_record_rows();
}

void jog::Teach_jog_pressed(int button_index) {
    // at() throws for an index outside 0 to 23, and a negative one becomes a huge unsigned number
    // and throws too, before the activity is claimed.
    const JogButton& button = jog_buttons().at(static_cast<std::size_t>(button_index));
    state_.activity.claim(Activity::Jog);
    jog_motion_.jog_ready(button.increments, button.mode, widget<QSlider>("tchPosSpd")->value());
    // Written after jog_ready, so that reading the clock and saving the line do not delay the jog.
    set_jog_History(QStringLiteral("jog"), QString::fromLatin1(button.direction), QStringLiteral("Button Pressed"));
}

void jog::Teach_jog_released() {
    widget<QLabel>("tchPchValue")
        ->setText(QString::fromStdString(jog_motion_.jog_released(widget<QSlider>("tchPosSpd")->value())));
}

// The slider's number has two meanings: a percentage from 1 to 100 in speed mode, a step from 1 to
// 3 or 4 in pitch mode. jog_motion_ receives it raw and returns the text for the label.
void jog::Change_Jog_Speed() {
    widget<QLabel>("tchPchValue")
        ->setText(QString::fromStdString(jog_motion_.change_jog_speed(widget<QSlider>("tchPosSpd")->value())));
}

// Switches the slider between pitch steps and speed percentage, following the checked radio
// button; with neither checked nothing changes.
void jog::Teach_spdradiobutton_clicked() {
    auto* slider = widget<QSlider>("tchPosSpd");
    auto* label = widget<QLabel>("tchPchValue");
    const int tab = widget<QTabWidget>("tabWidget_3")->currentIndex();
    // Just the tabs with index 0 and 1 update last_pitch_mode. Elsewhere pitch_mode changes alone,
    // and the choice last made on those two tabs is kept.
    const bool on_jog_tab = tab == 0 || tab == 1;
    if (widget<QRadioButton>("tchPchBtn")->isChecked()) {
        state_.speeds.update([on_jog_tab](SpeedSettings& s) {
            if (on_jog_tab) s.last_pitch_mode = true;
            s.pitch_mode = true;
        });
        if (speed_pitch_look_) speed_pitch_look_(true);
        const bool cartesian = state_.mode == MODE_CPMOVE;
        // A copy taken before the slider moves, because setValue can run Change_Jog_Speed in
        // between; slider and label are both derived from this one copy.
        const SpeedSettings speeds = state_.speeds.get();
        const double pitch = cartesian ? speeds.pitch_cp : speeds.pitch_jnt;
        const double unit = cartesian ? 0.01 : 0.001;
        // The step is the power of ten over the unit: a Cartesian pitch of 0.1 gives 0.1 / 0.01 =
        // 10 and step 1, a joint pitch of 0.1 gives 100 and step 2. Rounding matters because a
        // logarithm just under 2 would be cut to 1 by the cast. The pitch must be above zero.
        slider->setValue(static_cast<int>(std::lround(round_half_even(std::log10(pitch / unit), 3))));
        label->setText(QString::fromStdString(python_float_repr(pitch)));
        // By the same formula both top steps stand for a pitch of 10: 0.01 times ten to the third,
        // and 0.001 times ten to the fourth.
        slider->setRange(1, cartesian ? 3 : 4);
        slider->setSingleStep(1);
        slider->setPageStep(1);
    } else if (widget<QRadioButton>("tchSpdBtn")->isChecked()) {
        state_.speeds.update([on_jog_tab](SpeedSettings& s) {
            if (on_jog_tab) s.last_pitch_mode = false;
            s.pitch_mode = false;
        });
        if (speed_pitch_look_) speed_pitch_look_(false);
        // Widened before the value is set; under a pitch range ending at 4, a speed of 50 would be
        // clamped to 4.
        slider->setRange(1, 100);
        slider->setSingleStep(1);
        slider->setPageStep(10);
        const int percent = state_.speeds.get().speed_percent;
        slider->setValue(percent);
        label->setText(QString::number(percent));
    }
}

void jog::Teach_dialradiobutton_clicked() {
    if (widget<QRadioButton>("tchLnrBtn")->isChecked()) {
        // setChecked does not emit clicked, so updating the twin button does not call its handler
        // back.
        widget<QRadioButton>("tchLnrBtn_2")->setChecked(true);
        state_.moveto_mode = MOVETO_LIN;
    } else if (widget<QRadioButton>("tchPTPBtn")->isChecked()) {
        widget<QRadioButton>("tchPTPBtn_2")->setChecked(true);
        state_.moveto_mode = MOVETO_PTP;
    }
}

// The mirror image of the handler above: here the second pair leads and the first follows, so both
// pages show the kind stored in moveto_mode.
void jog::Teach_dialradiobutton_clicked_2() {
    if (widget<QRadioButton>("tchLnrBtn_2")->isChecked()) {
        widget<QRadioButton>("tchLnrBtn")->setChecked(true);
        state_.moveto_mode = MOVETO_LIN;
    } else if (widget<QRadioButton>("tchPTPBtn_2")->isChecked()) {
        widget<QRadioButton>("tchPTPBtn")->setChecked(true);
        state_.moveto_mode = MOVETO_PTP;
    }
}

void jog::activateAsyncm() {
    robot_->acq_permission();
    robot_->asyncm(1);
    robot_->rel_permission();
}

void jog::set_jog_History(const QString& word1, const QString& word2, const QString& word3) {
    const QString text = word1 + QLatin1Char(' ') + word2 + QLatin1Char(' ') + word3;
    // Without a history object the line goes to the log, so it is not lost.
    if (history_ == nullptr) {
        LOG_INFO("history: {}", text.toStdString());
        return;
    }
    try {
        // Read once, so that both history calls get the same time.
        const QString time = device().RTC1307_TimeRead();
        history_->set_historyFile(text, time);
        history_->save_historyFile(text, time);
    } catch (const std::exception& e) {
        LOG_WARNING("history line \"{}\" not saved: {}", text.toStdString(), e.what());
    }
}

// --- MotionView ----------------------------------------------------------------------------

void jog::show_status(const std::string& text) {
    in_gui([label = statusLbl_, text] {
        if (label != nullptr) label->setText(QString::fromStdString(text));
    });
}

void jog::notice(const std::string& title, const std::string& text) {
    // A posted notice can outlive this object. The QPointer turns null when jog is destroyed, and
    // the closure then does nothing.
    in_gui([this, guard = QPointer<QObject>(this), title, text] {
        if (guard != nullptr) dialogs_.notice(title, text);
    });
}

// Runs in the caller's thread, unlike notice: the caller needs the answer back, which a posted
// closure could not return.
bool jog::ask(const std::string& title, const std::string& text) { return dialogs_.ask(title, text); }

void jog::alert() { device().Device_Toggle(); }

void jog::history(const std::string& w1, const std::string& w2, const std::string& w3) {
    set_jog_History(QString::fromStdString(w1), QString::fromStdString(w2), QString::fromStdString(w3));
}

void jog::rollback_target_fields() {
    if (rollbackTeachTargetWidget_) rollbackTeachTargetWidget_();
}

void jog::show_target_joints(const std::array<double, 6>& joints) {
    // The names count from 1 and the array from 0, so joints[0] goes to Tch_Target_J1.
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string name = "Tch_Target_J" + std::to_string(i + 1);
        widget<QLineEdit>(name.c_str())->setText(QString::fromStdString(fixed3(joints[i])));
    }
}

void jog::show_target_cartesian(const std::array<double, 6>& coords) {
    // The same order as the Cartesian jog increments: coords[3] belongs to Rz and coords[5] to Rx.
    static const char* const names[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                                        "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
    for (std::size_t i = 0; i < 6; ++i) widget<QLineEdit>(names[i])->setText(QString::fromStdString(fixed3(coords[i])));
}

void jog::select_record_row(int row) {
    in_gui([this, guard = QPointer<QObject>(this), row] {
        if (guard == nullptr) return;
        auto* table = widget<QTableWidget>("tchRecordTable");
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The row is checked when the closure runs, since the table may have shrunk after a worker
        // posted it: row 5 of a table now holding 5 rows is ignored.
        if (row >= 0 && row < table->rowCount()) table->selectRow(row);
    });
}

void jog::show_record_page() { widget<QStackedWidget>("tchPosBox")->setCurrentIndex(3); }

void jog::set_hold_look(HoldButton button, bool armed) {
    in_gui([this, guard = QPointer<QObject>(this), button, armed] {
        if (guard == nullptr) return;
        for (const HoldLook& look : kHoldLooks) {
            if (look.button != button) continue;
            auto* widget_button = widget<QPushButton>(look.object_name);
            // The caption first: the toggle handler keeps the checked state in step with it.
            widget_button->setText(QString::fromLatin1(armed ? look.armed : look.idle));
            // If the caption were still idle here, the toggled handler would undo setChecked(true)
            // at once.
            widget_button->setChecked(armed);
        }
    });
}

// Collects the fields as raw text without parsing, so invalid input passes through to whoever
// reads the result.
TargetFieldTexts jog::target_fields() const {
    TargetFieldTexts fields;
    static const char* const cartesian[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                                            "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
    for (std::size_t i = 0; i < 6; ++i) {
        fields.cartesian[i] = widget<QLineEdit>(cartesian[i])->text().toStdString();
        const std::string name = "Tch_Target_J" + std::to_string(i + 1);
        fields.joints[i] = widget<QLineEdit>(name.c_str())->text().toStdString();
    }
    fields.posture = widget<QLineEdit>("Tch_Target_Posture_1")->text().toStdString();
    fields.multiturn = widget<QLineEdit>("Tch_Target_Mt_1")->text().toStdString();
    fields.use_cc = widget<QCheckBox>("Tch_UseCC")->isChecked();
    // A disabled name field is skipped even if it shows text, and record_name keeps its initial
    // value.
    if (auto* name = widget<QLineEdit>("tchFilePosName"); name->isEnabled())
        fields.record_name = name->text().toStdString();
    return fields;
}

}  // namespace pendant
