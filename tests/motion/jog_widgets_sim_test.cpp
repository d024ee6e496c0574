// The jog engine wired to the real teaching page form: jog buttons pressed and released by
// object name, and the release safety of held buttons that lose their release event.
#include "link/rblib3_ids.h"
#include "motion/jog.h"
#include "motion/motion_link.h"
#include "tests/motion/jog_form.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

using namespace pendant;
using namespace std::chrono_literals;
using pendant::test::wait_until;

class JogWidgets : public pendant::test::JogForm {
protected:
    // Holds +X until a few steps are queued.
    void hold_plus_x() {
        Q_EMIT button("tchXHighBtn")->pressed();
        ASSERT_TRUE(wait_until([&] { return received(_CPMOVE).size() >= 2; }, 2s));
    }
    // The robot is stopped: the queue is empty and the position no longer changes.
    void expect_stopped() {
        EXPECT_TRUE(jog_engine->state().loop.STOP.load());
        ASSERT_TRUE(wait_idle(300ms));
        const auto here = sim_position();
        std::this_thread::sleep_for(150ms);
        EXPECT_EQ(sim_position(), here);
    }
};

TEST_F(JogWidgets, HoldingPlusXJogsAndReleasingStops) {
    hold_plus_x();
    Q_EMIT button("tchXHighBtn")->released();
    expect_stopped();
    QApplication::processEvents();  // the jog loop's status texts are posted to this thread
    EXPECT_EQ(status.text(), QStringLiteral("JOG MOVE"));
    EXPECT_EQ(jog_engine->state().mode, MODE_CPMOVE);
}

TEST_F(JogWidgets, AModalWindowOpeningDuringAHoldStopsTheRobot) {
    hold_plus_x();
    QMessageBox modal(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("modal"));
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QApplication::processEvents();
    expect_stopped();
    modal.close();
    Q_EMIT button("tchXHighBtn")->released();  // the late release only stops again
}

TEST_F(JogWidgets, ADisabledOrHiddenButtonAndALostFocusStopTheRobot) {
    hold_plus_x();
    button("tchXHighBtn")->setEnabled(false);
    expect_stopped();
    button("tchXHighBtn")->setEnabled(true);

    sim.clear_log();
    hold_plus_x();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(form->root(), &deactivate);
    expect_stopped();
}

TEST_F(JogWidgets, MoveToHeldWhileTheButtonIsDisabledStops) {
    const PositionReading here = read_position(*robot);
    ASSERT_TRUE(here.curpos && here.curjnt);
    jog_engine->state().moveto_mode = MOVETO_LIN;
    jog_engine->state().set_speed_percent(10);
    const char* cartesian[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                               "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
    for (std::size_t i = 0; i < 6; ++i) {
        form->get<QLineEdit>(QString::fromLatin1(cartesian[i]))
            ->setText(QString::number(here.curpos->coords[i] + (i == 0 ? 40.0 : 0.0), 'f', 3));
        form->get<QLineEdit>(QStringLiteral("Tch_Target_J%1").arg(i + 1))
            ->setText(QString::number((*here.curjnt)[i], 'f', 3));
    }
    form->get<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))->setText(QString::number(here.curpos->posture));
    form->get<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))->setText(QStringLiteral("0x000000"));
    Q_EMIT button("tchMoveToBtn")->pressed();
    ASSERT_TRUE(wait_until([&] { return received(_CPMOVE).size() == 1u; }, 2s));
    ASSERT_GT(sim_depth(), 0);
    button("tchMoveToBtn")->setEnabled(false);
    ASSERT_TRUE(wait_idle(300ms));
    QApplication::processEvents();  // the release of the lost hold runs next
    button("tchMoveToBtn")->setEnabled(true);
}

}  // namespace
