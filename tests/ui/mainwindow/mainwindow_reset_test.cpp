// The controller reset button: the reset tool runs over the remote shell without holding up
// the screen, and an unreachable controller shows the "ERR!" notice and changes nothing else.
#include <QMessageBox>
#include <QPushButton>

#include "tests/ui/mainwindow/mainwindow_test_fixture.h"

namespace pendant::test {
namespace {

using ControllerResetTest = MainWindowTest;

TEST_F(ControllerResetTest, RunsTheResetToolOverTheShell) {
    MainWindow& w = window();
    sim_->request({{"op", "set"}, {"system_status", 10}, {"error_code", 5}});
    sim_->clear_log();
    w.controllerResetBtn->setEnabled(true);
    click(QStringLiteral("controllerResetBtn"));
    ASSERT_TRUE(wait_until([this] { return sim_->ssh_commands().contains(QStringLiteral("/opt/k730/tools/reset")); }));
    // The tool cleared the controller's error.
    ASSERT_TRUE(wait_until([this] {
        return sim_->request({{"op", "state"}})
                   .value(QStringLiteral("state"))
                   .toObject()
                   .value(QStringLiteral("system_status"))
                   .toInt() != 10;
    }));
    EXPECT_FALSE(w.error_notice()->isVisible());
}

TEST_F(ControllerResetTest, UnreachableControllerShowsTheNoticeAndNothingElse) {
    MainWindow& w = window();
    sim_->refuse(QStringLiteral("ssh"), QStringLiteral("connect"));
    QWidget* page = w.current_page();
    w.controllerResetBtn->setEnabled(true);
    click(QStringLiteral("controllerResetBtn"));
    const bool shown = wait_until([&w] { return w.error_notice()->isVisible(); }, 15000);
    sim_->clear_faults();
    ASSERT_TRUE(shown);
    EXPECT_EQ(w.error_notice()->windowTitle(), QStringLiteral("ERR!"));
    EXPECT_EQ(w.error_notice()->text(), QStringLiteral("Failed to Reset Error"));
    EXPECT_EQ(w.current_page(), page);
    EXPECT_TRUE(w.controllerResetBtn->isEnabled());
    w.error_notice()->accept();
}

}  // namespace
}  // namespace pendant::test
