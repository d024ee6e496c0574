// A construction step that fails leaves a window as far as it was built, logged, whose
// navigation does nothing rather than crash.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStackedWidget>

#include "teach/teaching.h"
#include "tests/support/gui_harness.h"

namespace pendant::test {
namespace {

// The teach file service is reached by the first opening of a teach file, on the controller
// service: one that turns connections away at start leaves the window whole.
TEST(MainWindowPartialConstruction, UnreachableFileServiceAtStartLeavesTheWindowWhole) {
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
    EXPECT_EQ(window->construction_error(), QString());
    EXPECT_NE(window->TeachData(), nullptr);
    EXPECT_NE(window->home_toolbar(), nullptr);
}

// A step of the build that fails (here the teach file folder cannot be made) stops the build but
// not the window.
TEST(MainWindowPartialConstruction, AFailedBuildStepStopsTheBuildButNotTheWindow) {
    SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim_settings();
    RunTree tree;
    CommandChannel channel(settings);
    QFile in_the_way(QDir(tree.working_folder()).filePath(QLatin1String(Teaching_data::TEACH_FOLDER)));
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    const std::unique_ptr<MainWindow> window = build_main_window(settings, tree, channel);

    EXPECT_TRUE(window->construction_error().contains(QStringLiteral("teach file folder")))
        << window->construction_error().toStdString();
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

// The window never waits for the controller while it is built: neither for a command channel
// that is not open nor for the file services, which only the teaching page's requests reach.
TEST(MainWindowPartialConstruction, NeitherAClosedChannelNorUnreachableFileServicesHoldTheBuild) {
    SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim_settings();
    RunTree tree;
    {
        CommandChannel channel(settings);
        channel.link.rb_opened.store(false);
        const std::unique_ptr<MainWindow> window = build_main_window(settings, tree, channel);
        EXPECT_TRUE(window->construction_error().contains(QStringLiteral("command channel")))
            << window->construction_error().toStdString();
        EXPECT_TRUE(window->isVisible());
    }
    CommandChannel channel(settings);
    sim.refuse(QStringLiteral("ftp"), QStringLiteral("connect"));
    sim.refuse(QStringLiteral("ssh"), QStringLiteral("connect"));
    std::unique_ptr<MainWindow> window;
    try {
        window = build_main_window(settings, tree, channel);
    } catch (...) {
        sim.clear_faults();
        throw;
    }
    sim.clear_faults();
    EXPECT_EQ(window->construction_error(), QString());
    EXPECT_NE(window->home_toolbar(), nullptr);
}

}  // namespace
}  // namespace pendant::test
