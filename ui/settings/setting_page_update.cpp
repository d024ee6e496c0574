// The pendant's software update from the settings page: choosing the package on the update
// stick, checking it, running the package installer and, after a successful install, the
// controller tool check before the application ends.
#include "ui/settings/setting_page.h"

#include "common/app_log.h"
#include "common/gui_post.h"
#include "common/sudo_password.h"
#include "maintenance/package_check.h"
#include "maintenance/version.h"
#include "ui/shell/window_frame.h"
#include "ui/shell/style.h"

#include <QFileDialog>
#include <QPointer>
#include <QLabel>

namespace pendant {
namespace {

// The update's stages under the status line's own word for where it is: the operator sees that
// it goes on, and how far.
std::string update_stage(const char* status, int stage, const QString& what) {
    return std::string(status) + "\nStage " + std::to_string(stage) + " of 3: " + what.toStdString();
}

}  // namespace

void SettingPage::set_updateDirectory() {
    try {
        update_path_ = QFileDialog::getOpenFileName(
            &window_, QStringLiteral("Select Update File"), window_.settings().update.media_folder,
            QStringLiteral("debian files (*.deb)"), nullptr, QFileDialog::DontUseNativeDialog);
        updatePathLabel_->setText(update_path_);
    } catch (const std::exception& e) {
        LOG_WARNING("SettingPage::set_updateDirectory: {}", e.what());
    }
}

void SettingPage::update_failed(const QString& title, const QString& text, bool log_history) {
    if (log_history) write_history(QStringLiteral("update [%1] Fail").arg(update_path_));
    window_.motion_status().status_line.show("Update Failed!");
    window_.loading_stop();
    window_.msgBox()->Popup_MsgBox(title, text);
}

void SettingPage::clicked_startUpdate_Btn() {
    if (installer_ || tool_check_running_ || package_check_running_) return;  // one update at a time
    try {
        window_.loading_start();
        update_time_ = status_time();
        if (window_.msgBox()->Popup_MsgBox_Choice(QStringLiteral("Question"),
                                                  QStringLiteral("Do you want to start update?")) != QMessageBox::Yes) {
            window_.motion_status().status_line.show("Update Cancelled!");
            window_.loading_stop();
            return;
        }
        window_.motion_status().status_line.show("Updating...");
        if (update_path_.isEmpty()) {
            update_failed(QStringLiteral("File error!"), QStringLiteral("Please set your update file!"), false);
            return;
        }
        // Code from a stick is installed as administrator: only a package of this pendant signed
        // with the maker's update key goes to the installer. The check copies the package and
        // runs gpgv and dpkg-deb, which take their time on a busy pendant: off the GUI thread.
        const PendantSettings& settings = window_.settings();
        window_.motion_status().status_line.show(
            update_stage("Updating...", 1, QStringLiteral("checking the package's signature")));
        const PackageTrust trust{settings.update.media_folder, settings.update.keyring, pendant_package_name()};
        package_check_running_ = true;
        QPointer<SettingPage> page(this);
        package_check_ = std::jthread([page, chosen = update_path_, trust](std::stop_token stop) {
            std::shared_ptr<VerifiedPackage> verified;
            QString refusal;
            try {
                verified = verify_update_package(chosen, trust, stop);
            } catch (const PackageRefused& e) {
                refusal = QString::fromStdString(e.what());
            } catch (const std::exception& e) {
                refusal = QStringLiteral("The update file %1 could not be checked (%2): choose it again")
                              .arg(chosen, QString::fromStdString(e.what()));
            }
            if (stop.stop_requested()) return;  // the page is going: nobody waits for the outcome
            post_to_gui([page, verified, refusal] {
                if (SettingPage* shown = page.data()) shown->package_checked(verified, refusal);
            });
        });
    } catch (const std::exception& e) {
        LOG_WARNING("SettingPage::clicked_startUpdate_Btn: {}", e.what());
        package_check_running_ = false;
        window_.loading_stop();
    }
}

void SettingPage::package_checked(const std::shared_ptr<VerifiedPackage>& verified, const QString& refusal) {
    package_check_running_ = false;
    try {
        if (!verified) {
            LOG_WARNING("update [{}] refused: {}", update_path_.toStdString(), refusal.toStdString());
            update_failed(QStringLiteral("Update refused!"), refusal, true);
            return;
        }
        package_ = verified;
        start_installer();
    } catch (const std::exception& e) {
        LOG_WARNING("SettingPage::package_checked: {}", e.what());
        installer_.reset();
        package_.reset();
        window_.loading_stop();
    }
}

void SettingPage::start_installer() {
    installer_ = std::make_unique<QProcess>();
    connect(installer_.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &SettingPage::installer_finished);
    connect(installer_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) installer_finished(-1, QProcess::CrashExit);
    });
    LOG_INFO("update [{}]: running the package installer", update_path_.toStdString());
    window_.motion_status().status_line.show(
        update_stage("Updating...", 2, QStringLiteral("installing the package (about a minute)")));
    installer_->start(kInstallerProgram, installer_arguments(package_->path()));
    installer_->closeWriteChannel();
}

void SettingPage::installer_finished(int exit_code, QProcess::ExitStatus exit_status) {
    try {
        if (!installer_) return;
        const QString errors = QString::fromUtf8(installer_->readAllStandardError());
        const QString start_error =
            installer_->error() == QProcess::FailedToStart ? installer_->errorString() : QString();
        installer_.release()->deleteLater();  // this runs inside one of its signals
        package_.reset();
        const int status = exit_status == QProcess::NormalExit ? exit_code : -1;
        LOG_INFO("update [{}]: installer ended with status {}", update_path_.toStdString(), status);
        if (status != 0 && sudo_wants_password(errors)) {
            // sudo refused before dpkg ran: not a bad package but a missing sudoers rule.
            LOG_WARNING("update [{}]: configuration error: \"{}\": add the sudoers rule \"{}\"",
                        update_path_.toStdString(), errors.trimmed().toStdString(), kInstallerSudoRule);
            update_failed(QStringLiteral("Error!"),
                          QStringLiteral("sudo needs a password to run the package installer, so nothing was "
                                         "installed.\nAdd the sudoers rule\n%1\n(visudo -f /etc/sudoers.d/pendant)")
                              .arg(QLatin1String(kInstallerSudoRule)),
                          true);
            return;
        }
        switch (status) {
        case 0:
            write_history(QStringLiteral("update [%1] Success").arg(update_path_));
            window_.motion_status().status_line.show("Update Success!");
            window_.loading_stop();
            window_.motion_status().status_line.show(" ");
            finish_successful_update();
            break;
        case 1:
            update_failed(QStringLiteral("File error!"), QStringLiteral("Please check your update file version!"),
                          true);
            break;
        case 2: update_failed(QStringLiteral("Error!"), errors, true); break;
        default: {
            // Anything else (killed, not started, another status): the pendant keeps its old
            // version and says what happened rather than staying on the loading page.
            QString text = start_error.isEmpty()
                               ? QStringLiteral("The installer ended with status %1").arg(status)
                               : QStringLiteral("The installer could not be started: %1").arg(start_error);
            if (!errors.trimmed().isEmpty()) text += QLatin1Char('\n') + errors.trimmed();
            update_failed(QStringLiteral("Error!"), text, true);
            break;
        }
        }
    } catch (const std::exception& e) {
        LOG_WARNING("SettingPage::installer_finished: {}", e.what());
    }
}

void SettingPage::finish_successful_update() {
    ControllerService& service = window_.link().service();
    // The tool check talks to the controller for a while; it runs on the controller service and
    // its outcome closes the application on the GUI thread.
    try {
        tool_update_ = std::make_shared<VersionUpdate>(window_.settings(), window_.working_folder());
    } catch (const std::exception& e) {
        LOG_WARNING("update: the controller tools are not checked now ({}); the next start checks them", e.what());
    }
    tool_check_running_ = true;
    ControllerService::Ticket ticket;
    ticket.name = kToolCheckName;
    ticket.lane = ControllerService::Lane::Remote;
    ticket.owner = this;
    // The window, not this page, is what the end needs; either may be gone by then.
    QPointer<WindowFrame> window(&window_);
    // The status line outlives the window (it belongs to the run), so the check's worker may
    // tell its stages there.
    StatusLine* line = &window_.motion_status().status_line;
    service.submit<bool>(
        this, std::move(ticket),
        [update = tool_update_, line] {
            if (update) {
                check_and_update_tools(
                    *update, [](const QString& line_text) { LOG_INFO("{}", line_text.toStdString()); },
                    [line](const QString& stage) { line->show(update_stage("Update Success!", 3, stage)); });
            }
            return update != nullptr;
        },
        [this, window, line](const RequestReply<bool>& reply) {
            tool_check_running_ = false;
            line->show(" ");
            // Cut short by the end of the program: nothing more to say.
            if (reply.outcome == RequestOutcome::Cancelled) return;
            if (!reply.done())
                LOG_WARNING("update: controller tool check failed ({}); the next start checks them again", reply.error);
            if (WindowFrame* shown = window.data()) {
                shown->msgBox()->Popup_MsgBox(
                    QStringLiteral("Success!"),
                    QStringLiteral("Teaching Pendant has been updated\nProgram will be shutdown\n"
                                   "(Controller must be rebooted after update)"));
            }
            // The box runs its own event loop: look again before closing.
            if (WindowFrame* shown = window.data()) shown->close();
        });
}

}  // namespace pendant
