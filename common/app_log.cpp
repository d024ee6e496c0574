#include "app_log.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <atomic>
#include <mutex>

namespace pendant {
namespace {

// Level names as the log readers expect them: INFO, WARNING (spdlog writes "info", "warning").
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        const std::string_view name = level_name(msg.level);
        dest.append(name.data(), name.data() + name.size());
    }
    [[nodiscard]] std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<UpperLevelFlag>();
    }

private:
    static std::string_view level_name(spdlog::level::level_enum level) {
        switch (level) {
        case spdlog::level::trace: return "TRACE";
        case spdlog::level::debug: return "DEBUG";
        case spdlog::level::info: return "INFO";
        case spdlog::level::warn: return "WARNING";
        case spdlog::level::err: return "ERROR";
        case spdlog::level::critical: return "CRITICAL";
        default: return "NOTSET";
        }
    }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    formatter->add_flag<UpperLevelFlag>('*').set_pattern(kAppLogPattern);
    return formatter;
}

std::shared_ptr<spdlog::logger> build_logger(const AppLogConfig& config) {
    std::vector<spdlog::sink_ptr> sinks;
    // spdlog rotates when a record would take the file past its limit; the file must rotate
    // when it would reach the limit, hence one byte less.
    const std::size_t limit = config.max_file_size > 1 ? config.max_file_size - 1 : 1;
    if (!config.file.empty()) {
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(config.file, limit, config.older_files));
    }
    if (config.console) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    auto logger = std::make_shared<spdlog::logger>("pendant", sinks.begin(), sinks.end());
    logger->set_formatter(make_formatter());
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::info);
    return logger;
}

// The one application log of the process: every layer logs through it, down to the command
// channel, so it is reached through app_log() rather than passed around.
class AppLogState {
public:
    void configure(const AppLogConfig& config) {
        std::lock_guard lock(mutex_);
        auto logger = build_logger(config);
        // Earlier loggers are kept alive: another thread may still be writing through one.
        if (logger_) retired_.push_back(logger_);
        logger_ = std::move(logger);
        current_.store(logger_.get());
    }

    spdlog::logger& logger() {
        if (spdlog::logger* current = current_.load()) return *current;
        std::lock_guard lock(mutex_);
        if (!logger_) {
            logger_ = build_logger(AppLogConfig{});
            current_.store(logger_.get());
        }
        return *logger_;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<spdlog::logger> logger_;  // guarded by mutex_ while replaced
    std::vector<std::shared_ptr<spdlog::logger>> retired_;
    std::atomic<spdlog::logger*> current_{nullptr};
};

AppLogState& app_log_state() {
    static AppLogState state;
    return state;
}

}  // namespace

void configure_app_log(const AppLogConfig& config) { app_log_state().configure(config); }

spdlog::logger& app_log() { return app_log_state().logger(); }

}  // namespace pendant
