// SIGTERM and SIGINT through the real signal path, each in a child process of its own: the
// orderly end runs in the event loop; an orderly end that hangs is cut off 8 s after the first
// signal; a third signal ends the process at once.
#include "app/startup_signals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace pendant {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// What the child does once the first signal has arrived in its event loop.
enum class OrderlyEnd { Finishes, Hangs };

// In the child: raises `signal` `count` times, then runs the event loop. A finishing orderly
// end leaves the loop and exits 0; a hanging one never returns (the loop gives up after 30 s
// with status 3, which no case expects).
[[noreturn]] void run_child(int signal, int count, OrderlyEnd end) {
    QEventLoop loop;
    SignalEnd signal_end([&loop, end] {
        std::fprintf(stderr, "orderly end asked\n");
        if (end == OrderlyEnd::Finishes) loop.quit();
    });
    for (int i = 0; i < count; ++i) std::raise(signal);
    std::fprintf(stderr, "signals raised\n");
    QTimer::singleShot(30s, [] { std::_Exit(3); });
    loop.exec();
    std::fprintf(stderr, "orderly end done\n");
    // _Exit: no exit-time leak check of the sanitizer build on Qt's never-freed screens.
    std::_Exit(0);
}

class SignalPath : public ::testing::Test {
protected:
    // Each child re-runs this test binary, so no thread of the parent is forked.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SignalPath, TheFirstSignalAsksForTheOrderlyEndInTheEventLoop) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            run_child(signal, 1, OrderlyEnd::Finishes), ::testing::ExitedWithCode(0),
            AllOf(HasSubstr("signals raised\norderly end asked\norderly end done"), Not(HasSubstr("too long"))));
    }
}

TEST_F(SignalPath, AnOrderlyEndThatHangsIsCutOffEightSecondsAfterTheSignal) {
    const auto start = Clock::now();
    EXPECT_EXIT(run_child(SIGTERM, 1, OrderlyEnd::Hangs), ::testing::ExitedWithCode(128 + SIGTERM),
                AllOf(HasSubstr("orderly end asked"), HasSubstr("the orderly end took too long; ending now"),
                      Not(HasSubstr("orderly end done"))));
    // Cut off by the deadline, not earlier (the child's own start only adds to this).
    EXPECT_GE(Clock::now() - start, 8s);
}

TEST_F(SignalPath, AThirdSignalEndsTheProcessAtOnce) {
    EXPECT_EXIT(run_child(SIGINT, 3, OrderlyEnd::Hangs), ::testing::ExitedWithCode(128 + SIGINT),
                AllOf(Not(HasSubstr("signals raised")), Not(HasSubstr("too long"))));
}

}  // namespace
}  // namespace pendant
