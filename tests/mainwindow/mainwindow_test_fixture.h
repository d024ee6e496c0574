// A main window built against the simulator for each test, in a private run-time tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/gui_harness.h"

namespace pendant::test {

// Gives each test a main window of its own on a freshly reset simulator, and takes the parts down
// in the reverse of the order they were built.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim_.request({{"op", "reset"}});
        settings_ = sim_settings();
        tree_ = std::make_unique<RunTree>();
        channel_ = std::make_unique<CommandChannel>(settings_);
        window_ = build_main_window(settings_, *tree_);
        // A fatal failure here skips the test body, so tests can use window() without checking it.
        ASSERT_TRUE(window_->construction_error().isEmpty()) << window_->construction_error().toStdString();
    }

    void TearDown() override {
        // The window was built on *tree_, so it goes first.
        window_.reset();
        channel_.reset();
        tree_.reset();
    }

    MainWindow& window() { return *window_; }

    SimControl sim_;
    PendantSettings settings_;
    std::unique_ptr<RunTree> tree_;
    std::unique_ptr<CommandChannel> channel_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace pendant::test
