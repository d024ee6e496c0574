// The main window as the program builds it, with its jog engine: the teaching page's motion
// buttons reach the robot, release stops it, and the teaching page's add-target button
// reaches the engine's target record list.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableWidget>

#include <memory>

#include "ui/jog/jog.h"
#include "motion/jog_constants.h"
#include "app/window_jog.h"
#include "tests/ui/mainwindow/mainwindow_test_fixture.h"
#include "ui/mainwindow/mainwindow_page_switch.h"

namespace pendant::test {
namespace {

// Runs the main window with its jog engine against the simulated controller and checks both ends
// of a button press. Motion is judged by the simulator's own joint values, queue and received
// command ids, not by what the window shows; the record test reads the table instead. Each test
// starts on the teaching page, with the deferred page switch finished and the simulator's log
// empty.
constexpr int kJntMove = 5;
constexpr int kAbortM = 21;

class MainWindowJogTest : public MainWindowTest {
protected:
    // Replaces the base suite's set-up so that the shared window is built with a jog engine; SetUp
    // stops if there is none.
    static void SetUpTestSuite() { build_suite(make_window_jog); }

    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(jog_engine_of(window()), nullptr);
        window().Action_teaching();
        ASSERT_TRUE(wait_until([] { return !window().page_switch().pending(); }));
        // Cleared last, so that the command ids checked later come from the test itself.
        sim_->clear_log();
    }

    static double joint1() {
        const QJsonObject state = sim_->request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
        return state.value(QStringLiteral("joints")).toArray().at(0).toDouble();
    }
    static int queue_depth() {
        const QJsonObject state = sim_->request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
        return state.value(QStringLiteral("queue_depth")).toInt();
    }
};

TEST_F(MainWindowJogTest, HoldingAJointButtonMovesTheRobotAndReleasingStopsIt) {
    const double start = joint1();
    press(QStringLiteral("tchJ1HighBtn"));
    // Waits for a rise of more than 0.5 over the start, so a small change of the reading does not
    // pass as motion.
    ASSERT_TRUE(wait_until([start] { return joint1() > start + 0.5; })) << "J1 did not move while the button was held";
    release(QStringLiteral("tchJ1HighBtn"));

    // The order matters: first the abort arrives, then the queue empties, and only then is the
    // resting position read.
    ASSERT_TRUE(wait_until([] { return received_command_ids(*sim_).contains(kAbortM); }));
    ASSERT_TRUE(wait_until([] { return queue_depth() == 0; }));
    const double stopped = joint1();
    // The condition is never true, so this simply waits out the limit of 300 and gives a robot
    // still in motion time to show it.
    wait_until([] { return false; }, 300);
    EXPECT_DOUBLE_EQ(joint1(), stopped) << "the robot kept moving after the release";
    EXPECT_TRUE(received_command_ids(*sim_).contains(kJntMove));
}

TEST_F(MainWindowJogTest, AddTargetOnTheRecordPageAppendsTheTargetFields) {
    auto* box = window().widget<QStackedWidget>(QStringLiteral("tchPosBox"));
    box->setCurrentWidget(window().widget<QWidget>(QStringLiteral("tchReplacePage")));
    auto* table = window().widget<QTableWidget>(QStringLiteral("tchRecordTable"));
    // Starts from an empty table, so the single row expected below is the one added here.
    table->setRowCount(0);
    const char* values[] = {"500", "10", "600", "180", "0", "180"};
    const char* fields[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                            "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
    for (int i = 0; i < 6; ++i) {
        window().widget<QLineEdit>(QString::fromLatin1(fields[i]))->setText(QString::fromLatin1(values[i]));
    }
    // The mode decides what kind of target is recorded; this one gives a "Position" row.
    jog_engine_of(window())->state().mode = MODE_CPMOVE;

    press(QStringLiteral("tchAddTarget"));
    release(QStringLiteral("tchAddTarget"));

    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Position"));
    // Columns 3 and 5 hold X and Z with three decimals, so "500" is stored as "500.000".
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("500.000"));
    EXPECT_EQ(table->item(0, 5)->text(), QStringLiteral("600.000"));
}

}  // namespace
}  // namespace pendant::test
