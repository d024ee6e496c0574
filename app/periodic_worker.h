// A background thread that runs one pass every period until it is stopped: the shape of the
// alarm and I/O watchers. A pass that throws is logged and tried again at the next period; the
// thread ends once a pass fails when no pass has succeeded for kGiveUpAfter (by time, not by a
// count of passes, whatever each failed pass took), with a "main-<name>:" warning and the
// `ended` handler told why (the watchers are not restarted).
// Thread rules: start/stop from one owning thread; `ended` runs in the worker thread.
#pragma once

#include "common/app_log.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace pendant {

class PeriodicWorker {
public:
    static constexpr std::chrono::milliseconds kGiveUpAfter{20000};
    using Ended = std::function<void(const std::string& why)>;

    PeriodicWorker(std::string name, std::chrono::milliseconds period, std::function<void()> pass,
                   std::chrono::milliseconds give_up_after = kGiveUpAfter)
        : name_(std::move(name)), period_(period), give_up_after_(give_up_after), pass_(std::move(pass)) {}

    // Called once when failures end the thread (not when it is stopped). Set before start().
    void on_ended(Ended ended) { ended_ = std::move(ended); }
    ~PeriodicWorker() { stop(); }
    PeriodicWorker(const PeriodicWorker&) = delete;
    PeriodicWorker& operator=(const PeriodicWorker&) = delete;

    void start() {
        if (thread_.joinable()) return;
        running_.store(true);
        thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
    }

    // Wakes the wait between passes and joins the thread.
    void stop() {
        if (!thread_.joinable()) return;
        thread_.request_stop();
        thread_.join();
    }

    [[nodiscard]] bool running() const { return running_.load(); }

private:
    void run(std::stop_token stop) {
        std::stop_callback wake(stop, [this] { wait_cv_.notify_all(); });
        int failures = 0;
        std::string why;
        auto last_good = std::chrono::steady_clock::now();
        while (!stop.stop_requested()) {
            if (run_pass(why)) {
                if (failures > 0) LOG_INFO("{}: passes succeed again after {} failed", name_, failures);
                failures = 0;
                last_good = std::chrono::steady_clock::now();
            } else if (stop.stop_requested()) {
                break;
            } else if (const auto without = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - last_good);
                       ++failures, without < give_up_after_) {
                LOG_WARNING("{}: pass failed ({} in a row, {} ms without a good pass of {} ms allowed): {}", name_,
                            failures, without.count(), give_up_after_.count(), why);
            } else {
                LOG_WARNING("main-{}:{}", name_, why);
                running_.store(false);
                tell_ended(why);
                return;
            }
            std::unique_lock lock(wait_mutex_);
            wait_cv_.wait_for(lock, stop, period_, [] { return false; });
        }
        running_.store(false);
    }

    // One pass; false with `why` set when it threw.
    bool run_pass(std::string& why) {
        try {
            pass_();
            return true;
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
            why = "unknown error";
        }
        return false;
    }

    void tell_ended(const std::string& why) {
        if (!ended_) return;
        try {
            ended_(why);
        } catch (const std::exception& e) {
            LOG_WARNING("{}: reporting its end failed: {}", name_, e.what());
        } catch (...) {
            LOG_WARNING("{}: reporting its end failed", name_);
        }
    }

    const std::string name_;
    const std::chrono::milliseconds period_;
    const std::chrono::milliseconds give_up_after_;
    const std::function<void()> pass_;
    Ended ended_;
    std::atomic<bool> running_{false};
    std::mutex wait_mutex_;
    std::condition_variable_any wait_cv_;
    std::jthread thread_;  // last: stopped and joined before the members above go
};

}  // namespace pendant
