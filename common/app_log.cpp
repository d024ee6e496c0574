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

std::mutex g_config_mutex;
std::shared_ptr<spdlog::logger> g_logger;       // guarded by g_config_mutex while replaced
std::atomic<spdlog::logger*> g_current{nullptr};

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

}  // namespace

void configure_app_log(const AppLogConfig& config) {
    std::lock_guard lock(g_config_mutex);
    auto logger = build_logger(config);
    // Earlier loggers are kept alive: another thread may still be writing through one.
    static std::vector<std::shared_ptr<spdlog::logger>> retired;
    if (g_logger) retired.push_back(g_logger);
    g_logger = std::move(logger);
    g_current.store(g_logger.get());
}

spdlog::logger& app_log() {
    spdlog::logger* current = g_current.load();
    if (current != nullptr) return *current;
    {
        std::lock_guard lock(g_config_mutex);
        if (!g_logger) {
            g_logger = build_logger(AppLogConfig{});
            g_current.store(g_logger.get());
        }
    }
    return *g_current.load();
}

}  // namespace pendant
