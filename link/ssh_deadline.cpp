#include "link/ssh_deadline.h"

#include "common/app_log.h"

namespace pendant {

ExchangeDeadline::ExchangeDeadline(std::function<void()> on_expiry)
    : on_expiry_(std::move(on_expiry)), thread_([this](std::stop_token stop) { run(stop); }) {}

ExchangeDeadline::~ExchangeDeadline() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

ExchangeDeadline::Watch ExchangeDeadline::watch(std::string what, std::chrono::milliseconds limit) {
    {
        std::lock_guard lock(mutex_);
        current_ = Expiry{std::move(what), limit};
        due_ = std::chrono::steady_clock::now() + limit;
    }
    wake_.notify_all();
    return Watch(*this);
}

void ExchangeDeadline::end() {
    std::lock_guard lock(mutex_);
    due_.reset();
}

std::optional<ExchangeDeadline::Expiry> ExchangeDeadline::expiry() const {
    std::lock_guard lock(mutex_);
    return expired_;
}

void ExchangeDeadline::run(const std::stop_token& stop) {
    try {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            if (!due_) {
                wake_.wait(lock, stop, [&] { return due_.has_value(); });
                continue;
            }
            const auto due = *due_;
            if (wake_.wait_until(lock, stop, due, [&] { return !due_ || *due_ != due; })) continue;
            if (stop.stop_requested()) break;
            expired_ = current_;
            due_.reset();
            // The action only shuts a socket down; it takes no lock of ours.
            on_expiry_();
        }
    } catch (const std::exception& e) {
        LOG_WARNING("SSH deadline watch: {}", e.what());
    } catch (...) {
        LOG_WARNING("SSH deadline watch: unknown error");
    }
}

std::string duration_text(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    if (ms < 1000) return std::to_string(ms) + " ms";
    std::string text = std::to_string(ms / 1000);
    if (const auto rest = ms % 1000; rest != 0) {
        std::string fraction = std::to_string(1000 + rest).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text + " s";
}

}  // namespace pendant
