// Release safety of every hold-to-run button on the real teaching page form against the
// simulator: after a release, or a release the button never gets, nothing moves until the
// next press, whatever the arming timer does meanwhile; a path check's refusal is never
// followed by "Target Arrived"; an armed button pressed at its position only shows the box;
// a click never toggles a hold button's look away from its caption.
#include "link/rblib3_ids.h"
#include "ui/jog/jog.h"
#include "motion/jog_state_view.h"
#include "motion/motion_link.h"
#include "tests/motion/jog_form.h"
#include "tests/support/hold_kinds.h"

#include <QApplication>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

#include <optional>
#include <string>

namespace {

using namespace pendant;
using namespace std::chrono_literals;
using pendant::test::wait_until;

using Kind = pendant::test::HoldKind;
using pendant::test::armed_button_of;
using pendant::test::button_of;
enum class Cause { ModalBox, FocusLost, Disabled, Hidden, PageSwitched, WindowClosed };

bool is_motion(int cmd) { return pendant::test::is_motion_command(cmd); }

class HoldSafety : public pendant::test::JogForm {
protected:
    void SetUp() override {
        pendant::test::JogForm::SetUp();
        jog_engine->state().set_speed_percent(10);
        start_joints = sim_joints();
    }
    void TearDown() override {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr) modal->close();
        pendant::test::JogForm::TearDown();
    }

    // Makes `kind` a motion that lasts: a target far enough away at 10 % speed, its button armed.
    void prepare(Kind kind) {
        // Setting the model also puts the robot back at its start pose; Home runs on the SCARA,
        // whose start pose lies far from all joints 0.
        robot->abortm();
        ASSERT_TRUE(wait_idle(2s));
        sim.request({{"op", "set"}, {"model_name", kind == Kind::Home ? "HXM0605" : "HXK0605P"}});
        start_joints = sim_joints();
        if (kind == Kind::EncReset) jog_engine->set_robot_model(QStringLiteral("HXK0605P"));
        if (kind == Kind::MoveTo) fill_target_fields(40.0);
        if (kind == Kind::Back) {
            jog_engine->move_to().record();
            JointReading away = start_joints;
            away[0] += 20.0;
            set_joints(away);
        }
        if (kind == Kind::Cycle || kind == Kind::Step) add_far_joint_row();
        if (const auto armed = armed_button_of(kind)) jog_engine->arming().arm(*armed);
        QApplication::processEvents();
        sim.clear_log();
    }

    void set_joints(const JointReading& joints) {
        QJsonArray values;
        for (double j : joints) values.append(j);
        sim.request({{"op", "set"}, {"joints", values}});
    }

    void fill_target_fields(double dx) {
        const PositionReading here = read_position(*robot);
        ASSERT_TRUE(here.curpos && here.curjnt);
        jog_engine->state().moveto_mode = MOVETO_LIN;
        const char* cartesian[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                                   "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
        for (std::size_t i = 0; i < 6; ++i) {
            get<QLineEdit>(QString::fromLatin1(cartesian[i]))
                ->setText(QString::number(here.curpos->coords[i] + (i == 0 ? dx : 0.0), 'f', 3));
            get<QLineEdit>(QStringLiteral("Tch_Target_J%1").arg(i + 1))
                ->setText(QString::number((*here.curjnt)[i], 'f', 3));
        }
        get<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))->setText(QString::number(here.curpos->posture));
        get<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))->setText(QStringLiteral("0x000000"));
    }

    void add_far_joint_row() {
        auto* table = get<QTableWidget>(QStringLiteral("tchRecordTable"));
        table->setRowCount(1);
        std::array<QString, RECORD_COLUMNS> cells{QStringLiteral("far"), QStringLiteral("Joint"),
                                                  QStringLiteral("PTP")};
        for (std::size_t i = 0; i < 6; ++i) {
            cells[RECORD_X_J1_IDX + i] = QString::number(start_joints[i] + (i == 0 ? 30.0 : 0.0), 'f', 3);
        }
        cells[RECORD_POSTURE_IDX] = QStringLiteral("0");
        cells[RECORD_CC_IDX] = QStringLiteral("0x000000");
        for (int c = 0; c < RECORD_COLUMNS; ++c)
            table->setItem(0, c, new QTableWidgetItem(cells[static_cast<std::size_t>(c)]));
    }

    // Presses `kind`'s button and waits until its motion command reached the controller.
    void press_until_moving(Kind kind) {
        Q_EMIT button(button_of(kind))->pressed();
        ASSERT_TRUE(wait_until(
            [&] {
                QApplication::processEvents();
                for (const auto& r : received()) {
                    if (is_motion(r.cmd)) return true;
                }
                return false;
            },
            3s))
            << button_of(kind) << ": no motion command after the press";
    }

    // Nothing moves after the stop: no motion command after the first abortm that follows
    // the last motion, the queue is empty and the position stays.
    void expect_stopped_for_good(const std::string& what) {
        ASSERT_TRUE(wait_idle(500ms)) << what << ": the robot still moves";
        const auto here = sim_joints();
        std::this_thread::sleep_for(200ms);
        QApplication::processEvents();
        EXPECT_EQ(sim_joints(), here) << what << ": the robot moved after the stop";
        double last_motion = -1;
        std::optional<double> stop_after;
        for (const auto& r : received()) {
            if (is_motion(r.cmd)) {
                EXPECT_FALSE(stop_after.has_value()) << what << ": a motion command after the stop";
                last_motion = r.t;
            }
            if (r.cmd == _ABORTM && last_motion >= 0 && !stop_after) stop_after = r.t;
        }
        EXPECT_TRUE(stop_after.has_value()) << what << ": no abortm after the last motion command";
    }

    JointReading start_joints{};
};

std::string name_of(Kind kind) { return button_of(kind); }

// The arming timer fires between a press's claim of its button and its motion: the hold
// still belongs to the press, and its release stops the robot.
TEST_F(HoldSafety, TheArmingTimerFiringDuringAPressCannotTakeTheReleasesStop) {
    for (const Kind kind : {Kind::Home, Kind::EncReset, Kind::HandAlign, Kind::Cycle, Kind::Step}) {
        SCOPED_TRACE(name_of(kind));
        prepare(kind);
        const HoldButton held = *armed_button_of(kind);
        JogState& state = jog_engine->state();
        jog_engine->arming().set_claim_observer([&state, this](HoldButton b) {
            state.arming.button_cnt[static_cast<std::size_t>(b) - 1] = HoldArming::kIdleTicks;
            jog_engine->arming().tick();
        });
        press_until_moving(kind);
        std::this_thread::sleep_for(200ms);
        Q_EMIT button(button_of(kind))->released();
        QApplication::processEvents();
        expect_stopped_for_good(name_of(kind));
        jog_engine->arming().set_claim_observer({});
        jog_engine->arming().disarm(held);
        QApplication::processEvents();
    }
}

void apply(Cause cause, QPushButton* held, QWidget* root) {
    switch (cause) {
    case Cause::ModalBox: {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("modal"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        break;
    }
    case Cause::FocusLost: {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(root, &deactivate);
        break;
    }
    case Cause::Disabled: held->setEnabled(false); break;
    case Cause::Hidden: held->hide(); break;
    case Cause::PageSwitched: {
        QWidget* page = held;
        QStackedWidget* stack = nullptr;
        for (QWidget* w = held->parentWidget(); w != nullptr && stack == nullptr; page = w, w = w->parentWidget()) {
            stack = qobject_cast<QStackedWidget*>(w);
        }
        ASSERT_NE(stack, nullptr) << "no page stack above " << held->objectName().toStdString();
        stack->setCurrentIndex(stack->indexOf(page) == 0 ? 1 : 0);
        break;
    }
    case Cause::WindowClosed: root->close(); break;
    }
    QApplication::processEvents();
}

void undo(Cause cause, QPushButton* held, QWidget* root) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr) modal->close();
    held->setEnabled(true);
    held->show();
    root->show();
    for (QWidget* w = held->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
            for (int i = 0; i < stack->count(); ++i) {
                if (stack->widget(i)->isAncestorOf(held)) stack->setCurrentIndex(i);
            }
        }
    }
    (void)cause;
    QApplication::processEvents();
}

const char* name_of(Cause cause) {
    switch (cause) {
    case Cause::ModalBox: return "a modal box opened";
    case Cause::FocusLost: return "focus lost";
    case Cause::Disabled: return "button disabled";
    case Cause::Hidden: return "button hidden";
    case Cause::PageSwitched: return "page switched";
    case Cause::WindowClosed: return "window closed";
    }
    return "";
}

// Every hold-to-run button, every way of losing its release: the robot stops and stays.
TEST_F(HoldSafety, ALostReleaseOfEveryHoldButtonStopsTheRobotForGood) {
    for (const Kind kind : pendant::test::kHoldKinds) {
        for (const Cause cause : {Cause::ModalBox, Cause::FocusLost, Cause::Disabled, Cause::Hidden,
                                  Cause::PageSwitched, Cause::WindowClosed}) {
            const std::string what = name_of(kind) + ", " + name_of(cause);
            SCOPED_TRACE(what);
            prepare(kind);
            QPushButton* held = button(button_of(kind));
            press_until_moving(kind);
            apply(cause, held, form->root());
            expect_stopped_for_good(what);
            undo(cause, held, form->root());
            Q_EMIT held->released();  // the late release only stops again
            QApplication::processEvents();
            if (const auto armed = armed_button_of(kind)) jog_engine->arming().disarm(*armed);
            QApplication::processEvents();
        }
    }
}

// A refused row: the next loop passes must not turn the refusal into an arrival at release.
TEST_F(HoldSafety, ARefusedPathRowIsNeverFollowedByTargetArrived) {
    // One row at the present position: after its refused command the robot is still "there".
    auto* table = get<QTableWidget>(QStringLiteral("tchRecordTable"));
    table->setRowCount(1);
    std::array<QString, RECORD_COLUMNS> cells{QStringLiteral("here"), QStringLiteral("Joint"), QStringLiteral("PTP")};
    for (std::size_t i = 0; i < 6; ++i) cells[RECORD_X_J1_IDX + i] = QString::number(start_joints[i], 'f', 3);
    cells[RECORD_POSTURE_IDX] = QStringLiteral("0");
    cells[RECORD_CC_IDX] = QStringLiteral("0x000000");
    for (int c = 0; c < RECORD_COLUMNS; ++c)
        table->setItem(0, c, new QTableWidgetItem(cells[static_cast<std::size_t>(c)]));
    jog_engine->arming().arm(HoldButton::Cycle);
    fail_next(_JNTMOVE, 3, 12);
    Q_EMIT button("tchRunTarget_Cycle")->pressed();
    ASSERT_TRUE(wait_until([&] { return jog_engine->state().path.errcheck.load(); }, 3s));
    std::this_thread::sleep_for(300ms);  // several more loop passes
    QString box_text;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* opened = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box_text = opened->text();
            opened->close();
        }
    });
    watch.start(10);
    Q_EMIT button("tchRunTarget_Cycle")->released();
    for (int i = 0; i < 60; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(box_text, QString()) << "a box opened after a refused row";
    EXPECT_FALSE(jog_engine->arming().armed(HoldButton::Cycle));
}

// Already at the position: the box only (once the position is read off the GUI thread); the
// hold moves nothing, nothing of a release runs inside the box, no history line is written and
// the button stays armed.
TEST_F(HoldSafety, AnArmedEncoderResetPressedAtItsPositionOnlyShowsTheBox) {
    sim.request({{"op", "set"}, {"joints", QJsonArray{0, 0, 145, 0, 0, 0}}});
    jog_engine->set_robot_model(QStringLiteral("HXK0605N"));
    jog_engine->arming().arm(HoldButton::EncReset);
    QApplication::processEvents();
    const int history_lines = static_cast<int>(history_entries().size());
    sim.clear_log();
    QString text;
    pendant::test::when_modal_opens([&](QWidget& modal) {
        if (auto* message = qobject_cast<QMessageBox*>(&modal)) text = message->text();
        EXPECT_EQ(jog_engine->arming().slot(HoldButton::EncReset), HoldSlot::Armed);
        modal.close();
    });
    Q_EMIT button("tchMoveToEncReset")->pressed();
    ASSERT_TRUE(wait_until(
        [&] {
            QApplication::processEvents();
            return !text.isEmpty();
        },
        3s));
    EXPECT_EQ(text, QStringLiteral("Arrived Encoder Reset Position"));
    EXPECT_EQ(jog_engine->arming().slot(HoldButton::EncReset), HoldSlot::Armed);
    EXPECT_EQ(static_cast<int>(history_entries().size()), history_lines);
    for (const auto& r : received()) EXPECT_FALSE(is_motion(r.cmd));
    Q_EMIT button("tchMoveToEncReset")->released();
    QApplication::processEvents();
    EXPECT_TRUE(jog_engine->arming().armed(HoldButton::EncReset));
}

// A click toggles a checkable button; the hold buttons' checked state must keep saying
// whether they are armed, as their caption does.
TEST_F(HoldSafety, AClickNeverTogglesAHoldButtonsLookAwayFromItsCaption) {
    for (const char* name :
         {"tchMoveToHome", "tchMoveToEncReset", "tchMoveToHandAlign", "tchRunTarget_Cycle", "tchRunTarget_Step"}) {
        SCOPED_TRACE(name);
        QPushButton* b = button(name);
        for (int i = 0; i < 2; ++i) {
            const bool armed = b->text().contains(QStringLiteral("(Hold)"));
            b->toggle();  // what a click does to a checkable button
            QApplication::processEvents();
            EXPECT_EQ(b->isChecked(), armed);
            EXPECT_EQ(b->isChecked(), b->text().contains(QStringLiteral("(Hold)")));
        }
    }
}

}  // namespace
