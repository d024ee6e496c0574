// Test entry point shared by every C++ test: a QApplication on the offscreen platform, so
// widget tests and queued GUI posts work the same on a desktop, under CI and under CTest
// discovery (which runs the binary without the test's environment).
#include "common/app_log.h"
#include "tests/support/sim_control.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// Fontconfig keeps allocations for the life of the process on purpose; they are not ours. Qt
// drops the gesture recognizer that QScroller::grabGesture registers without freeing it when
// the scrolled widget goes before any gesture was made on it (the Events page's lists in a
// window the test closes): not ours either.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:QScroller::grabGesture\n";
}
#endif

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    // Tests run at once in the same folders: the application log goes only to the test's own
    // output, never to an ./Infolog that other tests append to; a test of the log file names its own.
    pendant::configure_app_log({.file = {}});
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsEmpty("PENDANT_SIM_FIXTURE_DIR")) {
        // The fixture's simulator serves its tests one after another: each starts from the
        // simulator's start state, whatever fault or state the test before it left behind.
        try {
            pendant::test::SimControl().request({{"op", "reset"}});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the simulator fixture cannot be reset: %s\n", e.what());
            return 1;
        }
    }
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Check for leaks while the application object still holds its platform screens: Qt's
    // offscreen platform never frees them, and that is not a leak of ours. Later checks at
    // exit are then skipped.
    __lsan_do_leak_check();
#endif
    return result;
}
