// A tool change the controller refuses is never shown as done: through the real tool chooser and
// offset dialog against a simulator of the test's own, each refusal injected through its control
// port; the tool field, the message the operator gets and the tool a following Replace stores
// all follow the tool the controller has.
#include "tests/support/private_sim.h"

#include <QtGlobal>

namespace pendant::test {
namespace {

// Started before the fixture's members, so its control connection reaches this simulator.
struct OwnSimulator {
    OwnSimulator() { qputenv("PENDANT_SIM_FIXTURE_DIR", controller.folder().toLocal8Bit()); }
    PrivateSim controller;
};

}  // namespace
}  // namespace pendant::test

#include "tests/ui/teaching/teaching_test_support.h"
#include "ui/teaching/teach_panel.h"

#include <QLineEdit>
#include <QTest>

namespace pendant::test {
namespace {

class ToolRefusalSim : private OwnSimulator, public TeachingWindowTest {
protected:
    // Chooses tool n in the chooser and confirms its offsets unchanged with OK.
    void choose_tool(int n) {
        TeachPanel& panel = pages->panel();
        when_dialog_opens([&panel, n](QDialog& chooser) {
            when_dialog_opens([&panel](QDialog&) {
                panel.toolw()->findChild<QPushButton*>(QStringLiteral("TchToolSetOK"))->click();
            });
            chooser.findChild<QPushButton*>(QStringLiteral("Sel_Tool_%1").arg(n))->click();
        });
        QWidget* field = w<QLineEdit>("Tch_Select_Tool");
        QTest::mousePress(field, Qt::LeftButton);
        QTest::mouseRelease(field, Qt::LeftButton);
    }
    int controller_tool() {
        return sim.request({{"op", "state"}})
            .value(QStringLiteral("state"))
            .toObject()
            .value(QStringLiteral("tool_id"))
            .toInt(-1);
    }
};

struct RefusalCase {
    const char* name;
    QJsonObject fault;
    int tool_after;  // the tool the controller has after the refused change to tool 4
    const char* field;
    const char* message;  // the controller's text for the refusal
};

void PrintTo(const RefusalCase& row, std::ostream* os) { *os << row.name; }

class ToolRefusal : public ToolRefusalSim, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ToolRefusal, TheFieldAndTheNextReplaceKeepTheControllersTool) {
    const RefusalCase& row = GetParam();
    open_program(QStringLiteral("pick"));
    choose_position(QStringLiteral("home"));
    choose_tool(2);
    ASSERT_TRUE(settled());
    ASSERT_EQ(controller_tool(), 2);
    ASSERT_EQ(w<QLineEdit>("Tch_Select_Tool")->text(), QStringLiteral("Tool 2"));

    sim.request(row.fault);
    QString told;
    answer_next_box(QStringLiteral("&OK"), &told);
    choose_tool(4);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(run_until([&] { return !told.isEmpty(); })) << "the refusal was not shown";
    EXPECT_TRUE(told.contains(QLatin1String(row.message))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Tool 4"))) << told.toStdString();
    EXPECT_EQ(controller_tool(), row.tool_after);
    EXPECT_EQ(w<QLineEdit>("Tch_Select_Tool")->text(), QLatin1String(row.field));

    answer_next_box(QStringLiteral("&YES"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(controller_record(QStringLiteral("pick"), QStringLiteral("home")).value(QStringLiteral("ToolNo")).toInt(),
              row.tool_after);
}

INSTANTIATE_TEST_SUITE_P(Rows, ToolRefusal,
                         ::testing::Values(
                             // The change to tool 0 went through, the offsets of tool 4 did not: the robot has no tool.
                             RefusalCase{"offsets_refused",
                                         {{"op", "fail"}, {"cmd", 8}, {"count", 1}, {"category", 3}, {"code", 4}},
                                         0,
                                         "No Tool",
                                         "Unable to change parameters."},
                             RefusalCase{"tool_change_refused",
                                         {{"op", "fail"}, {"cmd", 9}, {"count", 2}, {"category", 3}, {"code", 2}},
                                         2,
                                         "Tool 2",
                                         "Parameter out of range."},
                             RefusalCase{"permission_refused",
                                         {{"op", "fail"}, {"cmd", 24}, {"count", 1}, {"category", 3}, {"code", 18}},
                                         2,
                                         "Tool 2",
                                         "unable to obtain authorization for robot operation."}),
                         [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

// "No Tool" refused: the field keeps the tool the robot still has.
TEST_F(ToolRefusalSim, NoToolRefusedKeepsTheToolShown) {
    open_program(QStringLiteral("pick"));
    choose_position(QStringLiteral("home"));
    choose_tool(2);
    ASSERT_TRUE(settled());
    sim.request({{"op", "fail"}, {"cmd", 9}, {"count", 1}, {"category", 3}, {"code", 4}});
    QString told;
    answer_next_box(QStringLiteral("&OK"), &told);
    when_dialog_opens([](QDialog& chooser) { chooser.findChild<QPushButton*>(QStringLiteral("Sel_Tool_0"))->click(); });
    QWidget* field = w<QLineEdit>("Tch_Select_Tool");
    QTest::mousePress(field, Qt::LeftButton);
    QTest::mouseRelease(field, Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(run_until([&] { return !told.isEmpty(); })) << "the refusal was not shown";
    EXPECT_TRUE(told.contains(QStringLiteral("Unable to change parameters."))) << told.toStdString();
    EXPECT_EQ(controller_tool(), 2);
    EXPECT_EQ(w<QLineEdit>("Tch_Select_Tool")->text(), QStringLiteral("Tool 2"));
}

}  // namespace
}  // namespace pendant::test
