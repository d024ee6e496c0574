/*
 * Runs the controller's reset tool over a remote shell, directly in the caller's thread or through
 * ControllerReset in a worker. The button handler creates the ControllerReset on the first press,
 * and start() passes the work to run_controller_reset. A failure travels as an exception to the
 * worker's catch block, from there to the failure handler, and then as a post to the GUI thread
 * that shows the notice. running_ stays set for the worker's whole run, so resets never overlap
 * within one object.
 */
#include "ui/mainwindow_reset.h"

#include "common/gui_post.h"
#include "common/app_log.h"
#include "link/ssh_login.h"
#include "link/ssh_session.h"
#include "ui/mainwindow.h"

#include <QPointer>

#include <stdexcept>
#include <utility>

namespace pendant {
namespace {

// The shell's answer for a command it does not know: the tool is missing on the controller.
constexpr int kCommandNotFound = 127;

}  // namespace

void run_controller_reset(const PendantSettings& settings, std::stop_token stop) {
    SshSession session(controller_login(settings, ControllerAccount::User));
    // Registered before connect() so that a stop can break off the connecting too. Being declared
    // after session, it is destroyed first and cannot call abort() on a session that is gone.
    std::stop_callback abort_on_stop(stop, [&session] { session.abort(); });
    session.connect();
    const ExecResult result = session.run(CONTROLLER_RESET_COMMAND);
    // Thrown rather than logged, so that the button's failure handler shows a notice; other
    // non-zero statuses end in the log only.
    if (result.exit_status == kCommandNotFound) {
        throw std::runtime_error(std::string(CONTROLLER_RESET_COMMAND) + " is missing on " + session.where() +
                                 ": install the controller tools (software update on the settings page)");
    }
    if (result.exit_status != 0) {
        // The tool ran; the controller keeps an error it cannot clear (the status box shows it).
        LOG_WARNING("controller reset: {} on {} ended with status {}: {}", CONTROLLER_RESET_COMMAND, session.where(),
                    result.exit_status, result.err);
        return;
    }
    LOG_INFO("controller reset: {} ran on {}", CONTROLLER_RESET_COMMAND, session.where());
}

ControllerReset::ControllerReset(PendantSettings settings) : settings_(std::move(settings)) {}

// The worker reaches settings_ and running_ through this, so it has to end before they are
// destroyed.
ControllerReset::~ControllerReset() {
    worker_.request_stop();
    if (worker_.joinable()) worker_.join();
}

bool ControllerReset::start(FailureHandler on_failure) {
    // Test and claim are one atomic step: of two calls, only the one that finds false goes on.
    if (running_.exchange(true)) return false;
    if (worker_.joinable()) worker_.join();  // the previous reset has ended; only its return is left
    worker_ = std::jthread([this, on_failure = std::move(on_failure)](std::stop_token stop) {
        try {
            run_controller_reset(settings_, stop);
        } catch (const std::exception& e) {
            // After a stop request an exception is put down to the abort, so it is neither logged
            // nor handed to the handler.
            if (!stop.stop_requested()) {
                LOG_WARNING("controller reset: {}", e.what());
                try {
                    if (on_failure) on_failure(e.what());
                } catch (const std::exception& handler_error) {
                    LOG_WARNING("controller reset: failure handler: {}", handler_error.what());
                }
            }
        }
        // Comes after the failure handler, so a start() made from inside the handler would still
        // return false.
        running_.store(false);
    });
    return true;
}

void MainWindow::controllerResetBtn_clicked() {
    if (!controller_reset_) controller_reset_ = std::make_unique<ControllerReset>(setup_.settings);
    // The window may be gone when the posted function runs, so the pointer is tested there, in the
    // GUI thread.
    QPointer<MainWindow> self(this);
    const bool started = controller_reset_->start([self](const std::string&) {
        post_to_gui([self] {
            if (self) self->show_error_notice(QStringLiteral("Failed to Reset Error"));
        });
    });
    if (!started) LOG_INFO("controller reset: the previous reset is still running; press ignored");
}

void MainWindow::tempTeachModeBtn_clicked() { I_CPU_MODE21.store(3); }

void MainWindow::tempAutoModeBtn_clicked() { I_CPU_MODE21.store(0); }

}  // namespace pendant
