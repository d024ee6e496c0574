// `IO_Checker`, the I/O watcher: once a second it has the I/O indicators refreshed from the
// digital inputs and from the I/O words the poller publishes.
// Thread rules: start() and stop() from one thread; the refresh runs in the watcher thread and
// must post its widget changes to the GUI thread.
#pragma once

#include "app/periodic_worker.h"
#include "app/varo_pass.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>

namespace pendant {

// The I/O page's refresh operations, in the order the watcher calls them each second.
class IoRefresh {
public:
    virtual ~IoRefresh() = default;
    // Reads the digital inputs; `delay_s` is the pause after each changed indicator. True
    // when the other indicators are to be refreshed too.
    virtual bool check_DI(double delay_s) = 0;
    virtual void check_AI(std::int64_t arm_io_word) = 0;
    // The model code (first three characters of the model name, "" before the first record).
    virtual void set_model(const QString& code) = 0;
    virtual void check_DO(std::int64_t digital_io_word) = 0;
    virtual void check_AO(std::int64_t arm_io_word) = 0;
};

class IO_Checker {
public:
    static constexpr std::chrono::milliseconds kCycle{1000};
    static constexpr double kInputDelaySeconds = 0.01;

    // `refresh` must outlive the watcher.
    IO_Checker(const VaroShared& poller, IoRefresh& refresh);
    ~IO_Checker();
    IO_Checker(const IO_Checker&) = delete;
    IO_Checker& operator=(const IO_Checker&) = delete;

    // Called once, in the watcher thread, when failed refreshes end the watcher. Set before start().
    void on_ended(PeriodicWorker::Ended ended) { worker_.on_ended(std::move(ended)); }

    void start() { worker_.start(); }
    void stop() { worker_.stop(); }
    [[nodiscard]] bool running() const { return worker_.running(); }

    // One refresh without its wait; throws what the refresh throws.
    void check_once();

private:

    const VaroShared& poller_;
    IoRefresh& refresh_;
    PeriodicWorker worker_{"IO_Checker", kCycle, [this] { check_once(); }};  // last: stops first
};

}  // namespace pendant
