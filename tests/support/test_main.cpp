// Test entry point shared by every C++ test: a QApplication on the offscreen platform, so
// widget tests and queued GUI posts work the same on a desktop, under CI and under CTest
// discovery (which runs the binary without the test's environment).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
