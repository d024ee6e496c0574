// The jog engine wired to the real teaching page form: jog buttons pressed and released by
// object name, and the release safety of held buttons that lose their release event.
#include "link/rblib3_ids.h"
#include "ui/jog/jog.h"
#include "motion/motion_link.h"
#include "tests/motion/jog_form.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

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

// On the joint tab, +X jogs in Cartesian mode while held; the release stops the robot and
// gives the tab's joint mode back.
TEST_F(JogWidgets, HoldingPlusXJogsAndReleasingStops) {
    jog_engine->state().mode = MODE_JNTMOVE;
    const auto start = sim_position();
    hold_plus_x();
    EXPECT_EQ(jog_engine->state().mode, MODE_CPMOVE);
    EXPECT_TRUE(wait_until([&] { return sim_position()[0] > start[0] + 1.0; }, 2s)) << "the robot does not move +X";
    Q_EMIT button("tchXHighBtn")->released();
    expect_stopped();
    QApplication::processEvents();  // the jog loop's status texts are posted to this thread
    EXPECT_EQ(status.text(), QStringLiteral("JOG MOVE"));
    EXPECT_EQ(jog_engine->state().mode, MODE_JNTMOVE);
    // Along +X only (mm).
    const auto end = sim_position();
    EXPECT_GT(end[0], start[0] + 1.0);
    EXPECT_NEAR(end[1], start[1], 0.01);
    EXPECT_NEAR(end[2], start[2], 0.01);
}

class JogSpeed : public pendant::test::JogForm {
protected:
    QSlider* slider() { return get<QSlider>(QStringLiteral("tchPosSpd")); }
    QString label() { return get<QLabel>(QStringLiteral("tchPchValue"))->text(); }
    void click(const char* radio) { get<QRadioButton>(QString::fromLatin1(radio))->click(); }
};

// The speed slider sets every speed from its percentage and tells the controller the pose
// speed; the pitch choice takes the slider over for the step sizes and gives the percentage
// back unchanged (29, 57 and 58 are where a percentage derived from a speed rounds down).
TEST_F(JogSpeed, SliderValuesGiveSpeedsAndPitchesAndSwitchingBackReturnsThem) {
    struct Case {
        int percent;
        double move_cp, move_pose, jnt, jog_cp, jog_cp_rot;
    };
    const Case cases[] = {
        {29, 29, 14.5, 1.74, 14.5, 0.0145}, {47, 47, 23.5, 2.82, 23.5, 0.0235}, {57, 57, 28.5, 3.42, 28.5, 0.0285},
        {58, 58, 29, 3.48, 29, 0.029},      {59, 59, 29.5, 3.54, 29.5, 0.0295}, {94, 94, 47, 5.64, 47, 0.047},
        {100, 100, 50, 6, 50, 0.05},        {1, 1, 0.5, 0.06, 0.5, 0.0005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        jog_engine->state().mode = MODE_CPMOVE;
        sim.clear_log();
        slider()->setValue(c.percent);
        EXPECT_EQ(label(), QString::number(c.percent));
        const SpeedSettings speeds = jog_engine->state().speeds.get();
        EXPECT_NEAR(speeds.move_cp_spd, c.move_cp, 1e-9);
        EXPECT_NEAR(speeds.move_pose_spd, c.move_pose, 1e-9);
        EXPECT_NEAR(speeds.jnt_spd, c.jnt, 1e-9);
        EXPECT_NEAR(speeds.jog_cp_spd, c.jog_cp, 1e-9);
        EXPECT_NEAR(speeds.jog_cp_spd_rot, c.jog_cp_rot, 1e-12);
        // The speed exchange runs on the controller service, after the handler has returned.
        ASSERT_TRUE(wait_until(
            [&] {
                QApplication::processEvents();
                return !received(_SLSPEED).empty();
            },
            2s));
        const auto sent = received(_SLSPEED);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NEAR(sent[0].params[0].toDouble(), c.move_pose, 1e-9);

        // Cartesian steps: 0.1, 1 and 10 mm; nothing goes to the controller.
        click("tchPchBtn");
        EXPECT_EQ(slider()->minimum(), 1);
        EXPECT_EQ(slider()->maximum(), 3);
        const std::pair<int, const char*> cartesian[] = {{3, "10.0"}, {2, "1.0"}, {1, "0.1"}};
        for (const auto& [value, shown] : cartesian) {
            slider()->setValue(value);
            EXPECT_EQ(label(), QLatin1String(shown));
            EXPECT_NEAR(jog_engine->state().speeds.get().pitch_cp, QByteArray(shown).toDouble(), 1e-12);
        }
        slider()->setValue(2);
        // Joint steps: 0.01 to 10 degrees.
        jog_engine->state().mode = MODE_JNTMOVE;
        click("tchPchBtn");
        EXPECT_EQ(slider()->maximum(), 4);
        const std::pair<int, const char*> joint[] = {{4, "10.0"}, {1, "0.01"}, {2, "0.1"}, {3, "1.0"}};
        for (const auto& [value, shown] : joint) {
            slider()->setValue(value);
            EXPECT_EQ(label(), QLatin1String(shown));
            EXPECT_NEAR(jog_engine->state().speeds.get().pitch_jnt, QByteArray(shown).toDouble(), 1e-12);
        }
        EXPECT_TRUE(received(_SLSPEED).size() == 1u) << "a pitch setting reached the controller";
        // Back in Cartesian mode the slider shows the Cartesian step chosen before.
        jog_engine->state().mode = MODE_CPMOVE;
        click("tchPchBtn");
        EXPECT_EQ(slider()->value(), 2);
        EXPECT_EQ(label(), QStringLiteral("1.0"));

        click("tchSpdBtn");
        EXPECT_EQ(slider()->minimum(), 1);
        EXPECT_EQ(slider()->maximum(), 100);
        EXPECT_EQ(slider()->value(), c.percent);
        EXPECT_EQ(label(), QString::number(c.percent));
        EXPECT_EQ(jog_engine->state().speeds.get().speed_percent, c.percent);
        EXPECT_NEAR(jog_engine->state().speeds.get().move_pose_spd, c.move_pose, 1e-9);
        // The speed is told again on the way back; it has reached the controller before the next case.
        ASSERT_TRUE(wait_until(
            [&] {
                QApplication::processEvents();
                return received(_SLSPEED).size() == 2u;
            },
            2s));
        EXPECT_NEAR(received(_SLSPEED).back().params[0].toDouble(), c.move_pose, 1e-9);
    }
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
