// The watchers' thread rides over failed passes and ends only once no pass has succeeded for its
// give-up time, whatever each failed pass took, telling why.
#include "app/periodic_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/wait_until.h"

namespace pendant {
namespace {

using namespace std::chrono_literals;

// A worker whose passes fail as `fails(pass number)` says, counting passes and ends.
struct ScriptedWorker {
    explicit ScriptedWorker(std::function<bool(int)> fails, std::chrono::milliseconds period = 1ms,
                            std::chrono::milliseconds give_up_after = 100ms, std::chrono::milliseconds pass_takes = 0ms)
        : worker(
              "scripted", period,
              [this, fails = std::move(fails), pass_takes] {
                  const int n = ++passes;
                  std::this_thread::sleep_for(pass_takes);
                  if (fails(n)) throw std::runtime_error("pass " + std::to_string(n) + " failed");
              },
              give_up_after) {
        worker.on_ended([this](const std::string& why) {
            const std::lock_guard lock(mutex);
            ends.push_back(why);
        });
    }
    std::vector<std::string> end_reasons() {
        const std::lock_guard lock(mutex);
        return ends;
    }
    std::atomic<int> passes{0};
    std::mutex mutex;
    std::vector<std::string> ends;
    PeriodicWorker worker;  // last: stops before the counters go
};

TEST(WatcherFailures, FailuresShortOfTheGiveUpTimeAreRiddenOver) {
    // Many failures in a row, but a good pass every 10 ms: never 100 ms without one.
    ScriptedWorker w([](int n) { return n % 5 != 0 && n < 200; }, 2ms);
    w.worker.start();
    ASSERT_TRUE(test::wait_until([&] { return w.passes.load() > 250; }));
    EXPECT_TRUE(w.worker.running());
    w.worker.stop();
    EXPECT_TRUE(w.end_reasons().empty());
}

TEST(WatcherFailures, TheGiveUpTimeWithoutAGoodPassEndsTheThreadOnceWithTheLastReason) {
    // Each row: how long a failed pass takes. Short passes fail many times before the end, long
    // ones (a reply time-out each) only a few; the time without a good pass decides alone.
    for (const auto pass_takes : {0ms, 40ms}) {
        ScriptedWorker w([](int n) { return n > 3; }, 1ms, 100ms, pass_takes);
        const auto start = std::chrono::steady_clock::now();
        w.worker.start();
        ASSERT_TRUE(test::wait_until([&] { return !w.worker.running(); }));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 100ms) << "passes of " << pass_takes.count() << " ms";
        EXPECT_LT(took, 2s) << "passes of " << pass_takes.count() << " ms";
        const int passes = w.passes.load();
        EXPECT_EQ(w.end_reasons(), std::vector<std::string>{"pass " + std::to_string(passes) + " failed"});
        if (pass_takes > 0ms) {
            EXPECT_LE(passes, 3 + 5);
        }
        w.worker.stop();
        EXPECT_EQ(w.end_reasons().size(), 1U);
    }
}

TEST(WatcherFailures, AStopDuringAFailingRunIsNotAnEnd) {
    ScriptedWorker w([](int) { return true; }, 200ms, 10s);
    w.worker.start();
    ASSERT_TRUE(test::wait_until([&] { return w.passes.load() >= 2; }));
    w.worker.stop();
    EXPECT_TRUE(w.end_reasons().empty());
}

}  // namespace
}  // namespace pendant
