// A main window built against the simulator once per test suite (building one takes seconds),
// in a private run-time tree, and brought back to its start state before each test.
#pragma once

#include <gtest/gtest.h>

#include <QAction>

#include <functional>
#include <memory>

#include "tests/support/gui_harness.h"
#include "ui/mainwindow/mainwindow_page_switch.h"

namespace pendant::test {

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { build_suite(); }

    // The simulator reset, a private run-time tree, the channel open and the window built
    // (with the jog engine `make_jog` builds, if any).
    static void build_suite(std::function<std::unique_ptr<JogPanelLink>(MainWindow&)> make_jog = {}) {
        sim_ = std::make_unique<SimControl>();
        sim_->request({{"op", "reset"}});
        settings_ = sim_settings();
        tree_ = std::make_unique<RunTree>();
        channel_ = std::make_unique<CommandChannel>(settings_);
        window_ = std::make_unique<MainWindow>(
            MainWindowSetup{channel_->state(), settings_, tree_->working_folder(), {}, std::move(make_jog)});
        window_->show();
    }

    static void TearDownTestSuite() {
        window_.reset();
        channel_.reset();
        tree_.reset();
        sim_.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(window_->construction_error().isEmpty()) << window_->construction_error().toStdString();
        sim_->clear_faults();
        hooks_ = window_->hooks();
        reset_window();
    }

    // Back to the state a freshly built window is in.
    static void reset_window() {
        MainWindow& w = *window_;
        ASSERT_TRUE(wait_until([&w] { return !w.page_switch().pending(); }));
        w.check_jog_view.clear();
        w.mode = QStringLiteral("advanced");
        w.posClickedAtLeastOnce = 0;
        w.widget<QAction>(QStringLiteral("actionTch"))->setEnabled(true);
        w.Action_home();
    }

    void TearDown() override {
        MainWindow& w = *window_;
        wait_until([&w] { return !w.page_switch().pending(); });
        window_->hooks() = hooks_;
    }

    static MainWindow& window() { return *window_; }

    static inline std::unique_ptr<SimControl> sim_;
    static inline PendantSettings settings_;
    static inline std::unique_ptr<RunTree> tree_;
    static inline std::unique_ptr<CommandChannel> channel_;
    static inline std::unique_ptr<MainWindow> window_;
    PageHooks hooks_;
};

}  // namespace pendant::test
