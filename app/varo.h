// `VARO`, the controller status poller: a thread that runs the controller's status script over
// its own remote shell as k730usr, one pass after another, and hands each record to the pass
// logic (varo_pass.h). A failed pass is logged ("main-run") and the screen told that the status
// is not live; the poller then tries again once a second (opening its shell again when the
// shell broke), and the display recovers with the next good record.
// Thread rules: construct, connect, start and disconnect from one thread at a time (start-up
// connects and starts it on its start thread, shutdown disconnects it once that has ended);
// abort_connect() and shared() from any thread.
#pragma once

#include "app/varo_pass.h"
#include "common/settings.h"
#include "link/ssh_session.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace pendant {

class VARO {
public:
    inline static const std::string kStatusCommand = "python /opt/k730/tools/read_position.py";
    static constexpr std::chrono::milliseconds kPassWait{100};
    // The wait after a failed pass before the next try.
    static constexpr std::chrono::milliseconds kRetryWait{1000};

    // `sink` and `motion` must outlive the poller.
    VARO(RemoteLogin login, VaroSink& sink, MotionStatus& motion);
    ~VARO();
    VARO(const VARO&) = delete;
    VARO& operator=(const VARO&) = delete;

    // Opens the remote shell and fills the program list and the default list. SshError when
    // the controller's shell cannot be reached.
    void connect();
    // Wakes a connect() in progress on another thread (shutdown during start-up); it then fails.
    // Only before start(): the polling thread opens its shell again on its own.
    void abort_connect() { shell_->abort(); }
    // Told of each parsed status record in the poller thread, before the pass handles it (the
    // event log). Set before start(); what it throws is logged and the pass goes on.
    void on_record(std::function<void(const StatusRecord&)> observer) { record_observer_ = std::move(observer); }
    // Starts the polling thread (once).
    void start();
    // Stops the thread (waking any remote call or wait) and closes the remote shell.
    bool disconnect();

    [[nodiscard]] VaroShared& shared() { return shared_; }
    // True while the polling thread runs passes.
    [[nodiscard]] bool running() const { return running_.load(); }

private:
    void run(std::stop_token stop);
    void pass();
    void pause(std::chrono::milliseconds duration);
    void report_failure(const std::string& reason);
    void reconnect();

    RemoteLogin login_;
    VaroSink& sink_;
    VaroShared shared_;
    std::unique_ptr<SshSession> shell_;
    std::atomic<bool> running_{false};
    bool shell_broken_ = false;  // poller thread
    int failures_ = 0;           // poller thread: failed passes in a row
    std::mutex wait_mutex_;
    std::condition_variable_any wait_cv_;
    std::stop_source stop_;
    std::unique_ptr<VaroPass> pass_;
    std::function<void(const StatusRecord&)> record_observer_;
    std::jthread thread_;  // last: joined before the members it uses go away
};

}  // namespace pendant
