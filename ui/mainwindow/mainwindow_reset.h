// ControllerReset: runs the controller's reset tool ("/opt/k730/tools/reset") over the remote
// shell as k730usr. The reset button submits it to the controller service's remote lane and
// gets its outcome back on the GUI thread; the status poller runs it in its own thread with
// run_controller_reset.
// Thread rules: start() and the destructor in the GUI thread; the reset runs on the service.
#pragma once

#include "common/settings.h"
#include "link/controller_service.h"

#include <QObject>

#include <functional>
#include <stop_token>

namespace pendant {

inline constexpr const char* CONTROLLER_RESET_COMMAND = "/opt/k730/tools/reset";

// Connects, runs the reset tool and waits for it in the calling thread. Throws (SshError,
// SettingsError, std::runtime_error) when the shell cannot be opened or the tool cannot be
// started; a tool that ran and reported a remaining error is only logged. `stop` aborts the
// shell at shutdown.
void run_controller_reset(const PendantSettings& settings, std::stop_token stop);

class ControllerReset {
public:
    static constexpr const char* kRequestName = "Controller reset";
    // GUI thread: the reset's outcome (Done, or Failed with the reason).
    using Done = std::function<void(const RequestReply<bool>&)>;

    // `service` must outlive this object.
    ControllerReset(PendantSettings settings, ControllerService& service);
    // Aborts a reset in progress (its shell is woken) and waits until the service has let it go.
    ~ControllerReset();
    ControllerReset(const ControllerReset&) = delete;
    ControllerReset& operator=(const ControllerReset&) = delete;

    // Submits a reset and returns at once; `done` runs on the GUI thread unless `context` has
    // gone. False (nothing submitted) while the previous reset has not ended.
    bool start(QObject* context, Done done);
    [[nodiscard]] bool running() const { return running_; }

private:
    PendantSettings settings_;
    ControllerService& service_;
    std::stop_source stop_;
    bool running_ = false;  // GUI thread
};

}  // namespace pendant
