// The watchers' thread rides over failed passes and ends only after a run of them, telling why.
#include "app/periodic_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "tests/support/wait_until.h"

namespace pendant {
namespace {

using namespace std::chrono_literals;

// A worker whose passes fail as `fails(pass number)` says, counting passes and ends.
struct ScriptedWorker {
    explicit ScriptedWorker(std::function<bool(int)> fails, std::chrono::milliseconds period = 1ms)
        : worker("scripted", period, [this, fails = std::move(fails)] {
              const int n = ++passes;
              if (fails(n)) throw std::runtime_error("pass " + std::to_string(n) + " failed");
          }) {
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

TEST(WatcherFailures, FailuresShortOfTheLimitAreRiddenOver) {
    // Four failures, a success, four more: never five in a row.
    ScriptedWorker w([](int n) { return n % 5 != 0 && n < 40; });
    w.worker.start();
    ASSERT_TRUE(test::wait_until([&] { return w.passes.load() > 50; }));
    EXPECT_TRUE(w.worker.running());
    w.worker.stop();
    EXPECT_TRUE(w.end_reasons().empty());
}

TEST(WatcherFailures, FiveFailuresInARowEndTheThreadOnceWithTheLastReason) {
    ScriptedWorker w([](int n) { return n > 3; });
    w.worker.start();
    ASSERT_TRUE(test::wait_until([&] { return !w.worker.running(); }));
    EXPECT_EQ(w.passes.load(), 3 + PeriodicWorker::kMaxFailures);
    EXPECT_EQ(w.end_reasons(), std::vector<std::string>{"pass 8 failed"});
    w.worker.stop();
    EXPECT_EQ(w.end_reasons().size(), 1U);
}

TEST(WatcherFailures, AStopDuringAFailingRunIsNotAnEnd) {
    ScriptedWorker w([](int) { return true; }, 200ms);
    w.worker.start();
    ASSERT_TRUE(test::wait_until([&] { return w.passes.load() >= 2; }));
    w.worker.stop();
    EXPECT_LT(w.passes.load(), PeriodicWorker::kMaxFailures);
    EXPECT_TRUE(w.end_reasons().empty());
}

}  // namespace
}  // namespace pendant
