// The reference positions and Back in the main window as the program builds it, against the
// simulator: the position check of a press runs off the GUI thread with its pending state
// shown, a robot already aligned gets the box only, a hand alignment right after a path check
// keeps moving, and Back with "Use multi-turn" arrives at a position recorded without its
// multi-turn value.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <optional>

#include "app/window_jog.h"
#include "common/gui_thread_guard.h"
#include "link/rblib3_ids.h"
#include "ui/jog/jog.h"
#include "motion/jog_constants.h"
#include "motion/motion_link.h"
#include "tests/ui/mainwindow/mainwindow_test_fixture.h"
#include "tests/ui/box_watcher.h"
#include "tests/ui/ui_test_support.h"
#include "ui/widgets/pending_indicator.h"

namespace pendant::test {
namespace {

class ReferencePositionsSim : public MainWindowTest {
protected:
    static void SetUpTestSuite() { build_suite(make_window_jog); }

    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(engine(), nullptr);
        window().Action_teaching();
        ASSERT_TRUE(wait_until([] { return !window().page_switch().pending(); }));
        engine()->state().set_speed_percent(10);
        sim_->clear_log();
        // From here on an exchange on the GUI thread ends the test.
        set_gui_thread_check_aborts(true);
    }
    void TearDown() override {
        set_gui_thread_check_aborts(false);
        window().widget<QCheckBox>(QStringLiteral("Tch_UseCC"))->setChecked(false);
        for (const HoldButton b :
             {HoldButton::Home, HoldButton::EncReset, HoldButton::HandAlign, HoldButton::Cycle, HoldButton::Step}) {
            engine()->arming().disarm(b);
        }
        if (auto robot = channel_->state().link.rb.load()) robot->abortm();
        wait_until([] { return queue_depth() == 0; }, 3000);
        MainWindowTest::TearDown();
    }

    static jog* engine() { return jog_engine_of(window()); }
    static QJsonObject sim_state() {
        return sim_->request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
    }
    static int queue_depth() { return sim_state().value(QStringLiteral("queue_depth")).toInt(); }
    static QJsonArray joints() { return sim_state().value(QStringLiteral("joints")).toArray(); }
    static void set_joints(const QJsonArray& values) { sim_->request({{"op", "set"}, {"joints", values}}); }
    static QPushButton* button(const char* name) { return window().widget<QPushButton>(QString::fromLatin1(name)); }
    static bool received(int cmd) { return received_command_ids(*sim_).contains(cmd); }
    // Waits until no request of the screen is out any more.
    static bool settled() {
        return wait_until([] { return !channel_->state().link.service().oldest_pending().has_value(); });
    }
};

// An aligned robot: the press says so at once, arms nothing and sends no motion; armed, the
// press shows the same box and moves nothing, and its release shows nothing more.
TEST_F(ReferencePositionsSim, HandAlignmentOnAnAlignedRobotSaysAlreadyThereAtThePress) {
    set_joints(QJsonArray{0, 10, 5, 0, 85, 0});  // Ry 0, Rx 180
    const QString arrived = QStringLiteral("MoveTo Hand Alignment Position: Arrived Hand Alignment Position");
    {
        BoxWatcher boxes;
        press(QStringLiteral("tchMoveToHandAlign"));
        release(QStringLiteral("tchMoveToHandAlign"));
        ASSERT_TRUE(wait_until([&] { return !boxes.seen.isEmpty(); }));
        ASSERT_TRUE(settled());
        EXPECT_EQ(boxes.seen, QStringList{arrived});
        EXPECT_FALSE(engine()->arming().armed(HoldButton::HandAlign));
    }
    engine()->arming().arm(HoldButton::HandAlign);
    {
        BoxWatcher boxes;
        press(QStringLiteral("tchMoveToHandAlign"));
        ASSERT_TRUE(wait_until([&] { return !boxes.seen.isEmpty(); }));
        release(QStringLiteral("tchMoveToHandAlign"));
        ASSERT_TRUE(settled());
        wait_until([] { return false; }, 200);
        EXPECT_EQ(boxes.seen, QStringList{arrived});
        EXPECT_TRUE(engine()->arming().armed(HoldButton::HandAlign));
    }
    EXPECT_FALSE(received(_CPMOVE));
}

// The demo's arm folds to all joints 0: Home asks, moves while held and arrives.
TEST_F(ReferencePositionsSim, HomeIsReachableOnTheDemoArm) {
    engine()->state().set_speed_percent(100);
    {
        BoxWatcher yes;
        press(QStringLiteral("tchMoveToHome"));
        release(QStringLiteral("tchMoveToHome"));
        ASSERT_TRUE(wait_until([] { return engine()->arming().armed(HoldButton::Home); }));
        EXPECT_EQ(yes.seen, QStringList{"Home Position: Are you sure to\nMove to Home Position?"});
    }
    BoxWatcher boxes;
    press(QStringLiteral("tchMoveToHome"));
    ASSERT_TRUE(wait_until([] { return received(_JNTMOVE); }, 3000));
    ASSERT_TRUE(wait_until([] { return queue_depth() == 0; }, 20000));
    release(QStringLiteral("tchMoveToHome"));
    ASSERT_TRUE(wait_until([&] { return !boxes.seen.isEmpty(); }));
    EXPECT_EQ(boxes.seen, QStringList{"Home Position: Arrived Home Position"});
    for (const QJsonValue j : joints()) EXPECT_NEAR(j.toDouble(), 0.0, 0.05);
    EXPECT_FALSE(engine()->arming().armed(HoldButton::Home));
}

// The position check of an idle press waits for a slow controller off the GUI thread: the
// screen keeps going, the button is out of reach and the pending line names it, then the
// question follows.
TEST_F(ReferencePositionsSim, TheCheckAtAPressIsPendingWhileTheScreenKeepsGoing) {
    sim_->request({{"op", "delay"}, {"ms", 1200}, {"count", 1}, {"cmd", _JMARK}});
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
    beat.start(20);
    BoxWatcher boxes(QStringLiteral("&NO"));
    press(QStringLiteral("tchMoveToHome"));
    release(QStringLiteral("tchMoveToHome"));
    EXPECT_TRUE(button("tchMoveToHome")->testAttribute(Qt::WA_TransparentForMouseEvents))
        << "the button stays in reach while its check is out";
    Q_EMIT button("tchMoveToHome")->pressed();  // a second touch meanwhile asks nothing more
    Q_EMIT button("tchMoveToHome")->released();
    auto* pending = window().findChild<ui::PendingIndicator*>();
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(wait_until([&] { return pending->isVisible() && pending->text().contains("Home Position"); }, 1100));
    EXPECT_TRUE(boxes.seen.isEmpty());
    ASSERT_TRUE(wait_until([&] { return !boxes.seen.isEmpty(); }, 5000));
    EXPECT_EQ(boxes.seen, QStringList{"Home Position: Are you sure to\nMove to Home Position?"});
    EXPECT_TRUE(wait_until([] { return !button("tchMoveToHome")->testAttribute(Qt::WA_TransparentForMouseEvents); }));
    EXPECT_TRUE(button("tchMoveToHome")->isEnabled());
    wait_until([] { return false; }, 300);
    EXPECT_EQ(boxes.seen.size(), 1);
    EXPECT_GT(ticks, 40) << "the GUI thread stood still while the controller was slow";
    EXPECT_FALSE(engine()->arming().armed(HoldButton::Home));
}

// A path check left armed after its release: a hand alignment held within the next second is
// the operator's motion, and the path-check loop must not stop it as one of its own.
TEST_F(ReferencePositionsSim, AHandAlignmentHeldRightAfterACycleReleaseKeepsMoving) {
    auto* table = window().widget<QTableWidget>(QStringLiteral("tchRecordTable"));
    table->setRowCount(1);
    const QJsonArray start = joints();
    const QString cells[RECORD_COLUMNS] = {"far",
                                           "Joint",
                                           "PTP",
                                           QString::number(start[0].toDouble() + 30.0, 'f', 3),
                                           QString::number(start[1].toDouble(), 'f', 3),
                                           QString::number(start[2].toDouble(), 'f', 3),
                                           QString::number(start[3].toDouble(), 'f', 3),
                                           QString::number(start[4].toDouble(), 'f', 3),
                                           QString::number(start[5].toDouble(), 'f', 3),
                                           "0",
                                           "0x000000"};
    for (int c = 0; c < RECORD_COLUMNS; ++c) table->setItem(0, c, new QTableWidgetItem(cells[c]));
    engine()->arming().arm(HoldButton::Cycle);
    press(QStringLiteral("tchRunTarget_Cycle"));
    ASSERT_TRUE(wait_until([] { return received(_JNTMOVE); }, 3000));
    wait_until([] { return false; }, 200);
    release(QStringLiteral("tchRunTarget_Cycle"));
    ASSERT_TRUE(wait_until([] { return queue_depth() == 0; }, 3000));
    ASSERT_TRUE(engine()->arming().armed(HoldButton::Cycle));

    // Ry 10 at this pose: the alignment has somewhere to go.
    {
        BoxWatcher yes;
        press(QStringLiteral("tchMoveToHandAlign"));
        release(QStringLiteral("tchMoveToHandAlign"));
        ASSERT_TRUE(wait_until([] { return engine()->arming().armed(HoldButton::HandAlign); }));
    }
    sim_->clear_log();
    press(QStringLiteral("tchMoveToHandAlign"));
    ASSERT_TRUE(wait_until([] { return received(_CPMOVE); }, 3000));
    wait_until([] { return false; }, 600);
    EXPECT_FALSE(received(_ABORTM)) << "the hand alignment was stopped while it was held";
    EXPECT_GT(queue_depth(), 0) << "the hand alignment no longer moves while it is held";
    BoxWatcher boxes;
    release(QStringLiteral("tchMoveToHandAlign"));
    ASSERT_TRUE(wait_until([] { return received(_ABORTM); }));
    ASSERT_TRUE(settled());
}

// A Move To recorded its start without a multi-turn value (the controller refused the reading
// with one): Back with "Use multi-turn" takes the robot to the recorded joints and arrives.
TEST_F(ReferencePositionsSim, BackWithUseMultiTurnArrivesWhereNoMultiTurnValueWasRecorded) {
    const QJsonArray start = joints();
    auto robot = channel_->state().link.rb.load();
    set_gui_thread_check_aborts(false);  // the test's own reading
    const PositionReading here = read_position(*robot);
    set_gui_thread_check_aborts(true);
    ASSERT_TRUE(here.curpos && here.curjnt);
    engine()->state().mode = MODE_CPMOVE;
    engine()->state().moveto_mode = MOVETO_PTP;
    const char* cartesian[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                               "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
    for (std::size_t i = 0; i < 6; ++i) {
        window()
            .widget<QLineEdit>(QString::fromLatin1(cartesian[i]))
            ->setText(QString::number(here.curpos->coords[i] + (i == 0 ? 30.0 : 0.0), 'f', 3));
        window()
            .widget<QLineEdit>(QStringLiteral("Tch_Target_J%1").arg(i + 1))
            ->setText(QString::number((*here.curjnt)[i], 'f', 3));
    }
    window().widget<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))->setText(QString::number(here.curpos->posture));
    window().widget<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))->setText(QStringLiteral("0x000000"));
    window().widget<QCheckBox>(QStringLiteral("Tch_UseCC"))->setChecked(true);

    BoxWatcher boxes;
    sim_->request({{"op", "fail"}, {"count", 1}, {"cmd", _MARK_MT}, {"category", 3}, {"code", 2}});
    press(QStringLiteral("tchMoveToBtn"));
    ASSERT_TRUE(wait_until([] { return received(_PTPMOVE_MT); }, 3000));
    ASSERT_TRUE(wait_until([] { return queue_depth() == 0; }, 15000));
    release(QStringLiteral("tchMoveToBtn"));
    ASSERT_TRUE(wait_until([&] { return boxes.seen.contains("MoveTo: Target Arrived"); }));
    ASSERT_TRUE(settled());

    press(QStringLiteral("tchMoveBackToBtn"));
    ASSERT_TRUE(wait_until([] { return queue_depth() > 0; }, 3000));
    ASSERT_TRUE(wait_until([] { return queue_depth() == 0; }, 15000));
    release(QStringLiteral("tchMoveBackToBtn"));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(wait_until([&] { return boxes.seen.contains("MoveTo: Target Arrived\n(BackTo Last Position)"); }))
        << boxes.seen.join(QStringLiteral(" | ")).toStdString();
    const QJsonArray back = joints();
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[i].toDouble(), start[i].toDouble(), 0.01) << "J" << i + 1;
}

}  // namespace
}  // namespace pendant::test
