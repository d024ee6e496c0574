#include "ui/mainwindow/mainwindow_reset.h"

#include "common/app_log.h"
#include "link/ssh_login.h"
#include "link/ssh_session.h"
#include "ui/mainwindow/mainwindow.h"

#include <QPointer>
#include <QPushButton>

#include <stdexcept>
#include <utility>

namespace pendant {
namespace {

// The shell's answer for a command it does not know: the tool is missing on the controller.
constexpr int kCommandNotFound = 127;

}  // namespace

void run_controller_reset(const PendantSettings& settings, std::stop_token stop) {
    SshSession session(controller_login(settings, ControllerAccount::User));
    std::stop_callback abort_on_stop(stop, [&session] { session.abort(); });
    session.connect();
    const ExecResult result = session.run(CONTROLLER_RESET_COMMAND);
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

ControllerReset::ControllerReset(PendantSettings settings, ControllerService& service)
    : settings_(std::move(settings)), service_(service) {}

ControllerReset::~ControllerReset() {
    stop_.request_stop();
    service_.forget(this);
}

bool ControllerReset::start(QObject* context, Done done) {
    if (running_) return false;
    running_ = true;
    ControllerService::Ticket ticket;
    ticket.name = kRequestName;
    ticket.lane = ControllerService::Lane::Remote;
    ticket.owner = this;
    service_.submit<bool>(
        context, std::move(ticket),
        [settings = settings_, stop = stop_.get_token()] {
            run_controller_reset(settings, stop);
            return true;
        },
        [this, done = std::move(done)](const RequestReply<bool>& reply) {
            running_ = false;
            if (!reply.done()) LOG_WARNING("controller reset: {}", reply.error);
            if (done) done(reply);
        });
    return true;
}

void MainWindow::controllerResetBtn_clicked() {
    if (!controller_reset_) controller_reset_ = std::make_unique<ControllerReset>(setup_.settings, link().service());
    QPointer<QPushButton> button(controllerResetBtn);
    const bool started = controller_reset_->start(this, [this, button](const RequestReply<bool>& reply) {
        if (button) button->setEnabled(true);
        // A reset cut short by the end of the program is no failure to show.
        if (reply.outcome == RequestOutcome::Failed) show_error_notice(QStringLiteral("Failed to Reset Error"));
    });
    if (!started) {
        LOG_INFO("controller reset: the previous reset is still running; press ignored");
        return;
    }
    // One reset at a time: the button comes back with its result.
    if (button) button->setEnabled(false);
}

void MainWindow::tempTeachModeBtn_clicked() { I_CPU_MODE21.store(3); }

void MainWindow::tempAutoModeBtn_clicked() { I_CPU_MODE21.store(0); }

}  // namespace pendant
