// A background thread that runs one pass every period until it is stopped: the shape of the
// alarm and I/O watchers. A pass that throws ends the thread with a "main-<name>:" warning
// (the watchers are not restarted). Thread rules: start/stop from one owning thread.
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
    PeriodicWorker(std::string name, std::chrono::milliseconds period, std::function<void()> pass)
        : name_(std::move(name)), period_(period), pass_(std::move(pass)) {}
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
        try {
            while (!stop.stop_requested()) {
                pass_();
                std::unique_lock lock(wait_mutex_);
                wait_cv_.wait_for(lock, stop, period_, [] { return false; });
            }
        } catch (const std::exception& e) {
            if (!stop.stop_requested()) LOG_WARNING("main-{}:{}", name_, e.what());
        } catch (...) {
            LOG_WARNING("main-{}:unknown error", name_);
        }
        running_.store(false);
    }

    const std::string name_;
    const std::chrono::milliseconds period_;
    const std::function<void()> pass_;
    std::atomic<bool> running_{false};
    std::mutex wait_mutex_;
    std::condition_variable_any wait_cv_;
    std::jthread thread_;  // last: stopped and joined before the members above go
};

}  // namespace pendant
