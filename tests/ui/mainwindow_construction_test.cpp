// A construction step that fails leaves a window as far as it was built, logged, whose
// navigation does nothing rather than crash.
#include <gtest/gtest.h>

#include <QStackedWidget>

#include "tests/support/gui_harness.h"

namespace pendant::test {
namespace {

TEST(MainWindowPartialConstruction, UnreachableFileServiceStopsTheBuildButNotTheWindow) {
    SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim_settings();
    RunTree tree;
    CommandChannel channel(settings);
    sim.refuse(QStringLiteral("ftp"), QStringLiteral("connect"));
    std::unique_ptr<MainWindow> window;
    try {
        window = build_main_window(settings, tree, channel);
    } catch (...) {
        sim.clear_faults();
        throw;
    }
    sim.clear_faults();

    EXPECT_FALSE(window->construction_error().isEmpty());
    // The form is in place; the toolbars, which come later, are not.
    EXPECT_NE(window->findChild<QStackedWidget*>(QStringLiteral("pageList")), nullptr);
    EXPECT_EQ(window->home_toolbar(), nullptr);
    window->Action_home();
    window->Action_teaching();
    window->Action_viewerPage();
    window->loading_start();
    EXPECT_EQ(window->check_jog_view, QString());
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace pendant::test
