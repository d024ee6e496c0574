// The deadline of the SSH exchange in progress: a watch thread that, when an exchange has not
// ended in time, runs the expiry action (the session shuts its socket down), so that a libssh
// call blocked on a silent or frozen server returns.
// Thread rules: watch() and the end of its Watch on the session's thread; expiry() from any.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace pendant {

class ExchangeDeadline {
public:
    struct Expiry {
        std::string what;                 // the exchange that took too long
        std::chrono::milliseconds limit;  // its deadline
    };

    // `on_expiry` runs on the watch thread; it must only wake the blocked call.
    explicit ExchangeDeadline(std::function<void()> on_expiry);
    ~ExchangeDeadline();
    ExchangeDeadline(const ExchangeDeadline&) = delete;
    ExchangeDeadline& operator=(const ExchangeDeadline&) = delete;

    // Ends the watch of one exchange when it goes.
    class [[nodiscard]] Watch {
    public:
        explicit Watch(ExchangeDeadline& owner) : owner_(&owner) {}
        ~Watch() { owner_->end(); }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        ExchangeDeadline* owner_;
    };

    // Watches `what` for `limit` from now; one exchange at a time.
    Watch watch(std::string what, std::chrono::milliseconds limit);

    // The exchange whose deadline passed, once one did (it stays set).
    [[nodiscard]] std::optional<Expiry> expiry() const;

private:
    void end();
    void run(const std::stop_token& stop);

    std::function<void()> on_expiry_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<std::chrono::steady_clock::time_point> due_;
    Expiry current_;
    std::optional<Expiry> expired_;
    std::jthread thread_;  // last: started after everything it uses
};

// "5 s", "1.5 s", "250 ms": a deadline as a message says it.
[[nodiscard]] std::string duration_text(std::chrono::milliseconds limit);

}  // namespace pendant
