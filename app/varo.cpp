#include "app/varo.h"

#include "common/app_log.h"

namespace pendant {

VARO::VARO(RemoteLogin login, VaroSink& sink, MotionStatus& motion)
    : login_(std::move(login)),
      sink_(sink),
      shell_(std::make_unique<SshSession>(login_)),
      pass_(std::make_unique<VaroPass>(sink_, shared_, motion, [this](std::chrono::milliseconds d) { pause(d); })) {}

VARO::~VARO() { disconnect(); }

void VARO::connect() {
    shell_->connect();
    const ExecResult listing = shell_->run("ls");
    if (listing.exit_status != 0) {
        throw SshError("listing the robot programs on " + shell_->where() + " failed (exit status " +
                       std::to_string(listing.exit_status) + "): " + listing.err);
    }
    sink_.show_program_lists(program_entries(listing.out_lines()), default_list_entry());
}

void VARO::start() {
    if (thread_.joinable()) return;
    // Set before the thread exists, so running() is already true when start() returns and the
    // reset at the end of the loop cannot be overwritten by this store.
    running_.store(true);
    thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

bool VARO::disconnect() {
    if (thread_.joinable()) {
        thread_.request_stop();
        // The loop uses shell_ until it ends, so the thread has to be gone before the session is
        // closed below.
        thread_.join();
    }
    shell_->close();
    return true;
}

void VARO::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(wait_mutex_);
    // The predicate is constantly false, so a notify or a spurious wake-up does not shorten the
    // wait; only the time limit or a stop request ends it.
    wait_cv_.wait_for(lock, thread_.get_stop_token(), duration, [] { return false; });
}

void VARO::pass() {
    std::string line;
    const ExecResult result = shell_->run(kStatusCommand, [&line](std::string_view out) {
        if (line.empty()) line = std::string(out);
    });
    if (line.empty()) {
        const std::vector<std::string> lines = result.out_lines();
        if (!lines.empty()) line = lines.front();
    }
    if (line.empty()) {
        throw StatusRecordError("the status script printed nothing (exit status " + std::to_string(result.exit_status) +
                                ")" + (result.err.empty() ? std::string() : ": " + result.err));
    }
    const StatusRecord record = parse_status_record(line);
    if (record_observer_) {
        try {
            record_observer_(record);
        } catch (const std::exception& e) {
            LOG_WARNING("VARO: the record observer failed: {}", e.what());
        }
    }
    pass_->run(record);
}

void VARO::report_failure(const std::string& reason) {
    // A streak of failures is reported once; the display recovers with the next good record.
    if (failures_++ > 0) return;
    LOG_WARNING("main-run {}", reason);
    try {
        sink_.show_status_lost(QString::fromStdString(reason));
    } catch (const std::exception& e) {
        LOG_WARNING("VARO: showing the lost status failed: {}", e.what());
    }
}

void VARO::reconnect() {
    shell_->close();
    pause(kRetryWait);
    if (thread_.get_stop_token().stop_requested()) return;
    shell_->connect();
    // Reached only when connect() did not throw. Otherwise the flag stays set, and the next turn
    // of the loop waits and tries again.
    shell_broken_ = false;
}

void VARO::run(std::stop_token stop) {
    // A blocked remote call is woken by aborting the session; it then fails and the loop ends.
    std::stop_callback wake(stop, [this] {
        shell_->abort();
        wait_cv_.notify_all();
    });
    while (!stop.stop_requested()) {
        try {
            if (shell_broken_) reconnect();
            if (stop.stop_requested()) break;
            pass();
            if (failures_ > 0) {
                LOG_INFO("VARO: status records are back after {} failed passes", failures_);
                failures_ = 0;
            }
            pause(kPassWait);
        } catch (const SshError& e) {
            if (stop.stop_requested()) break;
            // There is no pause in this branch because reconnect() waits at the start of the next
            // turn; a second one would double the retry time.
            shell_broken_ = true;
            report_failure(e.what());
        } catch (const std::exception& e) {
            if (stop.stop_requested()) break;
            report_failure(e.what());
            pause(kRetryWait);
        } catch (...) {
            if (stop.stop_requested()) break;
            report_failure("unknown error");
            pause(kRetryWait);
        }
    }
    running_.store(false);
}

}  // namespace pendant
