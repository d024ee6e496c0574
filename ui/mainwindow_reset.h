// ControllerReset: runs the controller's reset tool ("/opt/k730/tools/reset") over the remote
// shell as k730usr. The reset button starts it in a worker thread and does not wait for it;
// the status poller runs it in its own thread with run_controller_reset.
// Thread rules: start() and the destructor in one thread (the GUI thread); the failure
// callback runs in the worker thread and must post anything it shows.
#pragma once

#include "common/settings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace pendant {

class SshSession;

inline constexpr const char* CONTROLLER_RESET_COMMAND = "/opt/k730/tools/reset";

// Connects, runs the reset tool and waits for it in the calling thread. Throws (SshError,
// SettingsError, std::runtime_error) when the shell cannot be opened or the tool cannot be
// started; a tool that ran and reported a remaining error is only logged. `stop` aborts the
// shell at shutdown.
void run_controller_reset(const PendantSettings& settings, std::stop_token stop);

class ControllerReset {
public:
    using FailureHandler = std::function<void(const std::string& reason)>;

    explicit ControllerReset(PendantSettings settings);
    ~ControllerReset();  // aborts a reset in progress and joins its thread
    ControllerReset(const ControllerReset&) = delete;
    ControllerReset& operator=(const ControllerReset&) = delete;

    // Starts a reset in a worker thread and returns at once. False (nothing started) while
    // the previous reset is still running. `on_failure` runs in the worker thread.
    bool start(FailureHandler on_failure);
    [[nodiscard]] bool running() const { return running_.load(); }

private:
    PendantSettings settings_;
    std::atomic<bool> running_{false};
    std::jthread worker_;
};

}  // namespace pendant
