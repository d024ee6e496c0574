// The application log: one process-wide logger at level INFO writing
// "[2024-03-05 09:07:30,123][file.cpp:42][INFO][message]" to ./Infolog (rotated by size)
// and to the console. Thread-safe; call through LOG_INFO / LOG_WARNING so file and line are kept.
#pragma once

#include <spdlog/spdlog.h>

#include <cstddef>
#include <memory>
#include <string>

namespace pendant {

struct AppLogConfig {
    std::string file = "./Infolog";         // empty: no log file (command-line tools)
    std::size_t max_file_size = 104857600;  // bytes per file before it rotates
    std::size_t older_files = 10;           // Infolog.1 (newest) ... Infolog.10 (oldest)
    bool console = true;
};

// (Re)configures the process-wide logger. Called once at start-up; tests call it with a
// small rotation size. Creating the log file's folder is the caller's business.
void configure_app_log(const AppLogConfig& config);

// The process-wide logger; configured with the defaults on first use if nobody did.
[[nodiscard]] spdlog::logger& app_log();

// The exact text of one record, without the line end: used by tests and by the console.
inline constexpr const char* kAppLogPattern = "[%Y-%m-%d %H:%M:%S,%e][%s:%#][%*][%v]";

}  // namespace pendant

#define LOG_INFO(...) SPDLOG_LOGGER_CALL(&::pendant::app_log(), spdlog::level::info, __VA_ARGS__)
#define LOG_WARNING(...) SPDLOG_LOGGER_CALL(&::pendant::app_log(), spdlog::level::warn, __VA_ARGS__)
