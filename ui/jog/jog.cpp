/*
 * Connects the widgets of the main form to the motion objects and shows their results. JOG_init()
 * describes each hold button as a HoldMotion, a set of callbacks, and wire_hold() ties it to the
 * button, with hold_to_run_ running the hold and guard_ watching for a lost release. Values that
 * the motion side needs are copied out of the widgets beforehand, into state_, slider_value_ or a
 * snapshot taken at the press. Controller exchanges outside a hold go through submit(), and most
 * view updates come back through in_gui(). The buttons do nothing until JOG_init() has run on a
 * form that holds the named widgets.
 */
#include "ui/jog/jog.h"

#include "common/guarded.h"

#include "common/gui_post.h"
#include "common/gui_thread_guard.h"
#include "common/python_float.h"
#include "common/app_log.h"
#include "device/device.h"
#include "motion/command_requests.h"
#include "motion/motion_link.h"
#include "motion/motion_values.h"

#include <QVariant>

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace pendant {
namespace {

// Runs `work` now in the GUI thread, or posts it there from a worker thread.
void in_gui(std::function<void()> work) {
    // In the GUI thread the work is finished when this returns; from a worker it runs later,
    // perhaps after the engine has gone. That is why callers capture a QPointer to the engine and
    // test it before they touch a member.
    if (on_gui_thread()) {
        work();
    } else {
        post_to_gui(std::move(work));
    }
}

// The armed caption is also the mark of the armed state: the toggled handler in JOG_init()
// compares the button's text with it. The two captions of a row must therefore differ, and other
// code that rewrites the text would make the button count as idle.
struct HoldLook {
    HoldButton button;
    const char* object_name;
    const char* idle;
    const char* armed;
};

constexpr std::array<HoldLook, 5> kHoldLooks{{
    {HoldButton::Home, "tchMoveToHome", "\n\n\nHome\nPosition", "\n\n\nHome Position\n(Hold)"},
    {HoldButton::EncReset, "tchMoveToEncReset", "\n\n\nEncoder\nReset Position",
     "\n\n\nEncoder Reset\nPosition\n(Hold)"},
    {HoldButton::Cycle, "tchRunTarget_Cycle", "Cycle", "Cycle\n(Hold)"},
    {HoldButton::Step, "tchRunTarget_Step", "Step", "Step\n(Hold)"},
    {HoldButton::HandAlign, "tchMoveToHandAlign", "\n\n\nHand\nAlignment", "\n\n\nHand Alignment\n(Hold)"},
}};

// What the operator calls a hold button: the name shown while its request is pending.
QString operation_name(const QAbstractButton* button) {
    static const std::array<std::pair<const char*, const char*>, 7> kNames{{
        {"tchMoveToBtn", "Move To"},
        {"tchMoveBackToBtn", "Back"},
        {"tchRunTarget_Cycle", "Cycle"},
        {"tchRunTarget_Step", "Step"},
        {"tchMoveToHome", "Home Position"},
        {"tchMoveToEncReset", "Encoder Reset Position"},
        {"tchMoveToHandAlign", "Hand Alignment"},
    }};
    // The property wins over the table. JOG_init() sets it on the jog buttons, so tchXHighBtn is
    // called "Jog +X"; a button with neither a property nor a table entry is shown by its object
    // name.
    if (const QVariant operation = button->property("operation"); operation.isValid()) return operation.toString();
    const QString object = button->objectName();
    for (const auto& [name, shown] : kNames) {
        if (object == QLatin1String(name)) return QString::fromLatin1(shown);
    }
    return object;
}

const HoldLook& hold_look_of(HoldButton button) {
    for (const HoldLook& look : kHoldLooks) {
        if (look.button == button) return look;
    }
    return kHoldLooks.front();
}

}  // namespace

// The position in this table is the button's index for Teach_jog_pressed() and for the wiring in
// JOG_init(). Cartesian increments are ordered X, Y, Z, Rz, Ry, Rx, so +Rz fills the fourth slot
// and +Rx the last; joint increments run from J1 to J6.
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

// Called from the constructor's initializer list, so an empty channel makes construction fail with
// a clear message instead of a null pointer reaching the motion objects. The destructor does not
// run in that case.
std::shared_ptr<Robot> require_robot(std::shared_ptr<Robot> robot) {
    if (!robot)
        throw std::invalid_argument("jog: the command channel is not open; open it before building the jog engine");
    return robot;
}

}  // namespace

// robot_ keeps the channel loaded here even if the link later takes another one, and the
// destructor compares the two. Members are initialised in the order the class declares them, so
// robot_ and state_ must stay declared ahead of the motion objects that are built from them.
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
      hold_to_run_(link.service(), this, robot_, status),
      status_(status) {
    // The reference buttons' position check at an idle press: on the command lane, answered here.
    reference_.set_check_lane([this](const std::string& name, std::function<bool()> check,
                                     std::function<void(std::optional<bool>)> then) {
        ControllerService::Ticket ticket;
        ticket.name = name;
        ticket.owner = this;
        link_.service().submit<bool>(
            this, std::move(ticket), std::move(check), [name, then = std::move(then)](const RequestReply<bool>& reply) {
                // A check that did not complete is passed on as an empty optional, so the receiver
                // can tell "no answer" from a check that answered false.
                if (reply.outcome == RequestOutcome::Failed) LOG_WARNING("{} check failed: {}", name, reply.error);
                run_guarded(name.c_str(), [&] { then(reply.done() ? reply.value : std::optional<bool>{}); });
            });
    });
    // The start-up exchanges wait for the motion permission: on the command lane, not here.
    submit(QStringLiteral("Motion start-up"), false, [this] { jog_motion_.start_up(start_up_stop_.get_token()); });
    // Built last because it takes references to motion members that must be complete by then; the
    // destructor resets it explicitly before the channel is closed.
    threads_ = std::make_unique<MotionThreads>(jog_motion_, path_, arming_, state_);
}

jog::~jog() {
    // The order runs from the sources of work down to the channel they use: the start-up work
    // holds this stop token, then the queued requests and the threads go, and the channel is
    // closed only after them.
    start_up_stop_.request_stop();
    // No request of the engine may run once it has gone.
    link_.service().forget(this);
    threads_.reset();
    // A channel that is no longer the link's was given up as lost: closing it would send a
    // permission release over a link that is gone.
    if (link_.rb.load() != robot_) return;
    // A destructor is noexcept by default, so an exception leaving it would end the program; a
    // failed close is logged instead.
    try {
        robot_->close();
    } catch (const std::exception& e) {
        LOG_WARNING("jog: closing the command channel failed: {}", e.what());
    }
}

// Looks the widget up by name and type at each call and throws when there is none, so callers use
// the result without a null test. A widget of the right name but another type counts as missing.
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

// The work is handed to the controller service under `this` as owner, the same key that the
// destructor passes to forget(). It should carry the values it needs in its captures and not read
// widgets.
void jog::submit(const QString& what, bool motion, std::function<void()> work) {
    submit_command_work(link_.service(), this, what.toStdString(), motion, std::move(work));
}

void jog::forget_move_back_history() {
    submit(QStringLiteral("Forget the way back"), false, [this] { move_to_.forget_history(); });
}

void jog::wire_hold(QAbstractButton* button, HoldMotion hold) {
    // The name is worked out once, at wiring time, so the "operation" property must be set before
    // this call. The finished HoldMotion is shared as const by the press, loss and release
    // handlers; whatever changes from press to press lives behind shared pointers inside its
    // callbacks.
    hold.name = operation_name(button).toStdString();
    auto shared = std::make_shared<const HoldMotion>(std::move(hold));
    connect(button, &QAbstractButton::pressed, this, [this, button, shared] {
        // The guard starts only after an accepted press. For a refused one, end() later returns
        // false and a release event that still arrives is handled as a stray one.
        if (!hold_to_run_.press(*shared)) {
            // Refused, or no hold (a question, an arrival box, nothing to do): its release
            // event went to the box, so the button must not stay down.
            button->setDown(false);
            return;
        }
        guard_.begin(
            button, [this, shared] { hold_to_run_.lose(*shared); }, [this, shared] { hold_to_run_.release(*shared); });
    });
    connect(button, &QAbstractButton::released, this, [this, button, shared] {
        // True only while this button's hold is still guarded, which keeps the release from
        // running a second time after the guard has already treated the hold as lost.
        if (guard_.end(button)) {
            hold_to_run_.release(*shared);
        } else {
            hold_to_run_.stray_release(*shared);
        }
    });
}

void jog::JOG_init() {
    const auto always = [] { return true; };
    const auto plain_stop = [](Robot& robot) { return stop_exchange(robot); };

    for (std::size_t i = 0; i < jog_buttons().size(); ++i) {
        auto* button = widget<QPushButton>(jog_buttons()[i].object_name);
        button->setProperty("operation", QStringLiteral("Jog ") + QString::fromLatin1(jog_buttons()[i].direction));
        HoldMotion wiring;
        wiring.begin = [this, i] {
            // The claim at once: the loop belongs to this press from here.
            state_.activity.claim(Activity::Jog);
            jog_motion_.begin_press();
            set_jog_History(QStringLiteral("jog"), QString::fromLatin1(jog_buttons()[i].direction),
                            QStringLiteral("Button Pressed"));
            return true;
        };
        // Reads only the static table and slider_value_, the copy of the slider position, so the
        // move does not depend on the thread that owns the widgets. For +X it passes an increment
        // of 2 in the first slot, together with the mode and the slider value.
        wiring.move = [this, i] {
            const JogButton& b = jog_buttons()[i];
            jog_motion_.jog_ready(b.increments, b.mode, slider_value_.load());
        };
        wiring.halt = [this] { jog_motion_.halt(); };
        wiring.stop = [this](Robot& robot) { return jog_motion_.stop_exchange(robot); };
        // Jogging decides for itself whether a release needs a stop exchange, and after_release()
        // is told through `stopped` whether there was one. The other hold buttons leave this
        // callback unset.
        wiring.release_stops = [this] { return jog_motion_.release_needs_stop(); };
        wiring.after_release = [this](bool stopped, bool answered) {
            const std::string label = jog_motion_.after_release(slider_value_.load(), stopped, answered);
            in_gui([this, guard = QPointer<QObject>(this), label] {
                if (guard != nullptr) widget<QLabel>("tchPchValue")->setText(QString::fromStdString(label));
            });
        };
        wire_hold(button, std::move(wiring));
    }
    connect(widget<QCheckBox>("Tch_UseCC"), &QCheckBox::stateChanged, this,
            [this] { run_guarded("Teach_UseCC_changed", [this] { Teach_UseCC_changed(); }); });

    auto* slider = widget<QSlider>("tchPosSpd");
    slider->setRange(1, 100);
    slider->setValue(state_.speeds.get().speed_percent);
    // Range and value are set before valueChanged is connected, so filling the slider does not
    // count as an operator's change. The copy therefore has to be seeded by hand here.
    slider_value_ = slider->value();
    connect(slider, &QSlider::valueChanged, this, [this](int value) {
        slider_value_ = value;
        run_guarded("Change_Jog_Speed", [this] { Change_Jog_Speed(); });
    });
    for (const char* name : {"tchPchBtn", "tchSpdBtn"}) {
        connect(widget<QRadioButton>(name), &QRadioButton::clicked, this,
                [this] { run_guarded("Teach_spdradiobutton_clicked", [this] { Teach_spdradiobutton_clicked(); }); });
    }
    // Called once directly so that the slider range, the label and the stored mode match the radio
    // button that is checked at start.
    Teach_spdradiobutton_clicked();

    {
        HoldMotion wiring;
        wiring.begin = always;
        wiring.stop = plain_stop;
        // The target fields as they are at the press; the arrival test compares with the same.
        auto fields = std::make_shared<TargetFieldTexts>();
        wiring.begin = [this, fields] {
            *fields = target_fields();
            return true;
        };
        wiring.move = [this, fields] { move_to_.Teach_movetobutton_pressed(*fields); };
        wiring.after_release = [this, fields](bool, bool answered) {
            move_to_.after_moveto_release(*fields, answered);
        };
        wire_hold(widget<QPushButton>("tchMoveToBtn"), std::move(wiring));
    }
    {
        HoldMotion wiring;
        // Taken at the press and used by both the move and its release, so changing the check box
        // during the hold does not alter the hold. It is atomic because the move may read it
        // outside the GUI thread.
        auto use_cc = std::make_shared<std::atomic<bool>>(false);
        wiring.begin = [this, use_cc] {
            *use_cc = widget<QCheckBox>("Tch_UseCC")->isChecked();
            return true;
        };
        wiring.stop = plain_stop;
        wiring.move = [this, use_cc] { move_to_.Teach_movebacktobutton_pressed(*use_cc); };
        wiring.after_release = [this, use_cc](bool, bool answered) {
            move_to_.after_moveback_release(*use_cc, answered);
        };
        wire_hold(widget<QPushButton>("tchMoveBackToBtn"), std::move(wiring));
    }

    connect(widget<QPushButton>("tchRemoveTarget"), &QPushButton::pressed, this,
            [this] { run_guarded("Teach_remove_target", [this] { Teach_remove_target(); }); });
    connect(widget<QPushButton>("tchUpTarget"), &QPushButton::pressed, this,
            [this] { run_guarded("Teach_up_target", [this] { Teach_up_target(); }); });
    connect(widget<QPushButton>("tchDownTarget"), &QPushButton::pressed, this,
            [this] { run_guarded("Teach_down_target", [this] { Teach_down_target(); }); });
    connect(widget<QPushButton>("tchRecordClrBtn"), &QPushButton::clicked, this,
            [this] { run_guarded("Teach_target_list_clear", [this] { Teach_target_list_clear(); }); });

    for (const HoldLook& look : kHoldLooks) {
        auto* button = widget<QPushButton>(look.object_name);
        button->setCheckable(true);
        set_hold_look(look.button, false);
        // Checked means armed: a click must not toggle it away from what the caption says.
        connect(button, &QAbstractButton::toggled, this, [button, look](bool checked) {
            const bool armed = button->text() == QString::fromLatin1(look.armed);
            // A click on an idle Cycle button makes it checked while its caption is still "Cycle",
            // so it is unchecked again here. That second toggle finds both states equal and ends
            // the recursion.
            if (checked != armed) button->setChecked(armed);
        });
    }
    for (const HoldButton b : {HoldButton::Cycle, HoldButton::Step}) {
        HoldMotion wiring;
        auto row = std::make_shared<std::optional<int>>();
        wiring.begin = [this, b, row] {
            // False means the press starts no hold, so the path is not run and wire_hold() lifts
            // the button. Only Step passes on the current record row; Cycle passes none.
            if (!path_.begin_press(b)) return false;
            *row = b == HoldButton::Step ? current_record_row() : std::nullopt;
            // The path is set going here: the loop sends the rows, no exchange waits for it.
            path_.run(b, *row);
            return true;
        };
        wiring.move = [] {};
        wiring.halt = [this, b] { path_.end_path(b); };
        wiring.stop = [this](Robot& robot) { return path_.stop_exchange(robot); };
        wiring.after_release = [this, b](bool, bool answered) { path_.after_release(b, answered); };
        wire_hold(widget<QPushButton>(hold_look_of(b).object_name), std::move(wiring));
    }
    for (const HoldButton b : {HoldButton::Home, HoldButton::EncReset, HoldButton::HandAlign}) {
        HoldMotion wiring;
        // The press itself may be answered with false, which leaves the button unguarded; move and
        // after_release belong to presses that became a hold.
        wiring.begin = [this, b] { return reference_.begin_press(b); };
        wiring.move = [this, b] { reference_.move(b); };
        wiring.stop = plain_stop;
        wiring.after_release = [this, b](bool, bool answered) { reference_.after_release(b, answered); };
        wire_hold(widget<QPushButton>(hold_look_of(b).object_name), std::move(wiring));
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
    // Brings the second pair of radio buttons and the stored move mode in line with the first pair
    // before the operator touches either.
    Teach_dialradiobutton_clicked();

    interlock_ = std::make_unique<MotionInterlock>(form_, status_.status_line, status_.health);

    // The jog loop reads the tool choice from this copy, never from the widget.
    auto* tool = widget<QLineEdit>("Tch_Select_Tool");
    const auto copy_tool = [this](const QString& text) {
        // Only the text "No Tool", with surrounding blanks ignored, means that no tool is chosen;
        // an empty field counts as a chosen tool.
        state_.tool_selected = text.trimmed() != QStringLiteral("No Tool");
    };
    copy_tool(tool->text());
    connect(tool, &QLineEdit::textChanged, this, copy_tool);

    // The path check reads a copy of the record table kept in step with every change.
    auto* table = widget<QTableWidget>("tchRecordTable");
    // The table is only ever widened here, so columns that the form already has beyond this number
    // are kept.
    if (table->columnCount() < RECORD_COLUMNS) table->setColumnCount(RECORD_COLUMNS);
    QAbstractItemModel* model = table->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { sync_record_rows(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { sync_record_rows(); });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { sync_record_rows(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { sync_record_rows(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { sync_record_rows(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { sync_record_rows(); });
    // Rows already in the table raise no signal, so the first copy is made by hand.
    sync_record_rows();
}

// An index outside 0 to 23 throws std::out_of_range from at(), and so does a negative one, since
// the cast turns it into a very large number. Emitting the signal runs the wired press handler
// without changing how the button looks.
void jog::Teach_jog_pressed(int button_index) {
    // The button's own press: the same path as a touch.
    Q_EMIT widget<QPushButton>(jog_buttons().at(static_cast<std::size_t>(button_index)).object_name)->pressed();
}

void jog::Teach_jog_released() {
    // Whichever jog button is held is released; the stop goes first.
    if (auto* held = guard_.held()) Q_EMIT held->released();
}

void jog::Change_Jog_Speed() {
    // The value is kept here at once; only the speed exchange goes to the controller service.
    const bool speed_mode = !state_.speeds.get().pitch_mode;
    widget<QLabel>("tchPchValue")
        ->setText(QString::fromStdString(
            jog_motion_.change_jog_speed(widget<QSlider>("tchPosSpd")->value(), JogMotion::SpeedExchange::LocalOnly)));
    // Only speed mode has something to send. In pitch mode the new value stays local, and moving
    // the slider submits no request.
    if (speed_mode) submit(QStringLiteral("Speed"), false, [this] { jog_motion_.send_speed(); });
}

void jog::Teach_spdradiobutton_clicked() {
    auto* slider = widget<QSlider>("tchPosSpd");
    auto* label = widget<QLabel>("tchPchValue");
    const int tab = widget<QTabWidget>("tabWidget_3")->currentIndex();
    // Only a choice made on the first two tabs is remembered in last_pitch_mode; on another tab
    // the current mode changes but the remembered one stays.
    const bool on_jog_tab = tab == 0 || tab == 1;
    if (widget<QRadioButton>("tchPchBtn")->isChecked()) {
        state_.speeds.update([on_jog_tab](SpeedSettings& s) {
            if (on_jog_tab) s.last_pitch_mode = true;
            s.pitch_mode = true;
        });
        if (speed_pitch_look_) speed_pitch_look_(true);
        const bool cartesian = state_.mode == MODE_CPMOVE;
        const SpeedSettings speeds = state_.speeds.get();
        const double pitch = cartesian ? speeds.pitch_cp : speeds.pitch_jnt;
        const double unit = cartesian ? 0.01 : 0.001;
        // The slider position is the power of ten above the unit. A Cartesian pitch of 1 gives 1 /
        // 0.01 = 100 and position 2; a joint pitch of 10 gives 10 / 0.001 = 10000 and position 4.
        // Rounding to three decimals first removes the noise of the logarithm. The pitch must be
        // above zero.
        slider->setValue(static_cast<int>(std::lround(round_half_even(std::log10(pitch / unit), 3))));
        label->setText(QString::fromStdString(python_float_repr(pitch)));
        // Narrowed after the value is set. Coming from speed mode at 50, narrowing first would
        // clamp the slider to 3 in Cartesian mode and report that to Change_Jog_Speed() as if the
        // operator had chosen it.
        slider->setRange(1, cartesian ? 3 : 4);
        slider->setSingleStep(1);
        slider->setPageStep(1);
    } else if (widget<QRadioButton>("tchSpdBtn")->isChecked()) {
        state_.speeds.update([on_jog_tab](SpeedSettings& s) {
            if (on_jog_tab) s.last_pitch_mode = false;
            s.pitch_mode = false;
        });
        if (speed_pitch_look_) speed_pitch_look_(false);
        // Here the range goes first: under the pitch range of 1 to 3, a speed of 50 would be
        // clamped to 3. pitch_mode is already false, so a valueChanged raised by setValue() is
        // handled as a speed and sent to the controller.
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
        // setChecked() does not emit clicked, so mirroring the choice to the other pair does not
        // call the handler of that pair in return.
        widget<QRadioButton>("tchLnrBtn_2")->setChecked(true);
        state_.moveto_mode = MOVETO_LIN;
    } else if (widget<QRadioButton>("tchPTPBtn")->isChecked()) {
        widget<QRadioButton>("tchPTPBtn_2")->setChecked(true);
        state_.moveto_mode = MOVETO_PTP;
    }
}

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
    // The lambda holds its own shared pointer to the channel, so the object outlives the request
    // even if the engine lets go of it.
    submit(QStringLiteral("Asynchronous mode"), false, [robot = robot_] {
        robot->acq_permission();
        robot->asyncm(1);
        robot->rel_permission();
    });
}

void jog::set_jog_History(const QString& word1, const QString& word2, const QString& word3) {
    const QString text = word1 + QLatin1Char(' ') + word2 + QLatin1Char(' ') + word3;
    // Without a history object the line goes to the log only.
    if (history_ == nullptr) {
        LOG_INFO("history: {}", text.toStdString());
        return;
    }
    // The jog press calls this while it begins, so a clock or history that fails is logged and
    // must not break off the press.
    try {
        const QString time = device().RTC1307_TimeRead();
        history_->set_historyFile(text, time);
        history_->save_historyFile(text, time);
    } catch (const std::exception& e) {
        LOG_WARNING("history line \"{}\" not saved: {}", text.toStdString(), e.what());
    }
}

// --- MotionView ----------------------------------------------------------------------------

void jog::show_status(const std::string& text) { status_.status_line.show(text); }

void jog::notice(const std::string& title, const std::string& text) {
    // From a worker the box is only posted: the caller goes on at once and does not wait until the
    // operator has closed it.
    in_gui([this, guard = QPointer<QObject>(this), title, text] {
        if (guard != nullptr) dialogs_.notice(title, text);
    });
}

// The caller needs the answer, so unlike notice() this is not posted but calls the dialogs
// directly in the caller's thread.
bool jog::ask(const std::string& title, const std::string& text) { return dialogs_.ask(title, text); }

void jog::alert() { device().Device_Toggle(); }

void jog::history(const std::string& w1, const std::string& w2, const std::string& w3) {
    in_gui([this, guard = QPointer<QObject>(this), w1, w2, w3] {
        if (guard != nullptr)
            set_jog_History(QString::fromStdString(w1), QString::fromStdString(w2), QString::fromStdString(w3));
    });
}

void jog::rollback_target_fields() {
    in_gui([this, guard = QPointer<QObject>(this)] {
        if (guard != nullptr && rollbackTeachTargetWidget_) rollbackTeachTargetWidget_();
    });
}

void jog::show_target_joints(const std::array<double, 6>& joints) {
    in_gui([this, guard = QPointer<QObject>(this), joints] {
        if (guard == nullptr) return;
        for (std::size_t i = 0; i < 6; ++i) {
            // The field names count from 1, so joints[0] goes to Tch_Target_J1.
            const std::string name = "Tch_Target_J" + std::to_string(i + 1);
            widget<QLineEdit>(name.c_str())->setText(QString::fromStdString(fixed3(joints[i])));
        }
    });
}

void jog::show_target_cartesian(const std::array<double, 6>& coords) {
    in_gui([this, guard = QPointer<QObject>(this), coords] {
        if (guard == nullptr) return;
        // The same order as the Cartesian jog increments and as target_fields(), so coordinates
        // written here are read back into the same slots.
        static const char* const names[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                                            "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
        for (std::size_t i = 0; i < 6; ++i)
            widget<QLineEdit>(names[i])->setText(QString::fromStdString(fixed3(coords[i])));
    });
}

void jog::select_record_row(int row) {
    in_gui([this, guard = QPointer<QObject>(this), row] {
        if (guard == nullptr) return;
        auto* table = widget<QTableWidget>("tchRecordTable");
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The row is tested when the work runs, not when it was asked for: the table may have
        // shrunk in between, and a row that is gone leaves the selection as it is.
        if (row >= 0 && row < table->rowCount()) table->selectRow(row);
    });
}

void jog::show_record_page() {
    in_gui([this, guard = QPointer<QObject>(this)] {
        if (guard != nullptr) widget<QStackedWidget>("tchPosBox")->setCurrentIndex(3);
    });
}

void jog::set_hold_look(HoldButton button, bool armed) {
    in_gui([this, guard = QPointer<QObject>(this), button, armed] {
        if (guard == nullptr) return;
        for (const HoldLook& look : kHoldLooks) {
            if (look.button != button) continue;
            auto* widget_button = widget<QPushButton>(look.object_name);
            // The caption first: the toggle handler keeps the checked state in step with it.
            widget_button->setText(QString::fromLatin1(armed ? look.armed : look.idle));
            widget_button->setChecked(armed);
        }
    });
}

void jog::set_hold_pending(HoldButton button, bool pending) {
    in_gui([this, guard = QPointer<QObject>(this), button, pending] {
        if (guard == nullptr) return;
        // Out of reach without touching its enabled state, which the servo watcher and the
        // model's environment own.
        auto* widget_button = widget<QPushButton>(hold_look_of(button).object_name);
        widget_button->setAttribute(Qt::WA_TransparentForMouseEvents, pending);
        // Once the button ignores the mouse, the release of a press in progress might not reach it
        // and it would keep looking pressed.
        if (pending) widget_button->setDown(false);
    });
}

// Returns the texts as typed, without parsing them. It reads widgets directly and does not go
// through in_gui(), so it has to be called in the GUI thread, as the Move To press does.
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
    // A disabled name field leaves record_name at its default, so the text still shown in it is
    // not taken for the name of a record.
    if (auto* name = widget<QLineEdit>("tchFilePosName"); name->isEnabled())
        fields.record_name = name->text().toStdString();
    return fields;
}

}  // namespace pendant
