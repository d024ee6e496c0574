/*
 * Carries a changed set of teach data from memory to the local file and on to the controller, with
 * a history entry around the change. A caller first takes a KeptVersion, then changes the data,
 * then stores it and passes the kept version along. The outcome value steers the store: each later
 * step runs only while it is still Stored. At the end the history entry is completed with the
 * differences and that outcome. Trouble with the history is logged and does not stop the store.
 */
#include "ui/teaching_page_store.h"

#include "common/app_log.h"
#include "device/device.h"
#include "teach/teach_diff.h"
#include "teach/teach_versions.h"
#include "teach/teaching.h"
#include "teach/temp_teach_data.h"
#include "ui/mainwindow.h"
#include "ui/session.h"
#include "ui/style.h"

namespace pendant {

QString save_failed_text(const QString& reason) {
    return QStringLiteral("The teach file could not be saved:\n%1\nThe controller's copy was not updated.").arg(reason);
}

QString upload_failed_text(const QString& file_name) {
    return QStringLiteral(
               "Upload of %1 failed:\nthe controller's copy was not updated.\n"
               "The new values are kept in the pendant's copy.")
        .arg(file_name);
}

namespace {

// Falls back to the window's own notice when there is no message box, so a failure is still shown.
void tell(MainWindow& window, const QString& text) {
    if (ui::MsgBox* box = window.msgBox()) {
        box->Popup_MsgBox_show(QStringLiteral("ERR!"), text);
    } else {
        window.show_error_notice(text);
    }
}

// The switch has no default, so compilers can warn when a new outcome is added without a mapping.
// NoFile leaves the switch and counts as LocalOnly.
teach::UploadResult upload_result(StoreOutcome outcome) {
    switch (outcome) {
    case StoreOutcome::Stored: return teach::UploadResult::Sent;
    case StoreOutcome::SaveFailed: return teach::UploadResult::NotSaved;
    case StoreOutcome::UploadFailed: return teach::UploadResult::Failed;
    case StoreOutcome::NoFile: break;
    }
    return teach::UploadResult::LocalOnly;
}

}  // namespace

// An empty kept.file means no version was made, so there is nothing to complete. The differences
// are taken against the window's data as it is now, so call this before the data changes again.
void record_outcome(MainWindow& window, const KeptVersion& kept, StoreOutcome outcome) {
    teach::TeachVersions* versions = window.teach_versions();
    if (versions == nullptr || kept.file.empty() || !window.td) return;
    try {
        versions->set_outcome(kept.file, kept.number,
                              teach::teach_changes(kept.before, window.td->get_ztf().contents()),
                              upload_result(outcome));
    } catch (const std::exception& e) {
        LOG_WARNING("version {} of {}: {}", kept.number, kept.file, e.what());
    }
}

// Joins authority and account with a space only when both have text: with no authority, an account
// "admin" gives "admin" without a leading space. A logged-in session with neither still gives
// "GUEST".
std::string operator_text(const MainWindow& window) {
    const ui::Session& session = window.session();
    if (session.login_check.load() != 1) return "GUEST";
    const auto authority = session.Authority.load();
    const auto account = session.User_Name.load();
    std::string text = authority ? *authority : std::string();
    if (account && !account->empty()) text += (text.empty() ? "" : " ") + *account;
    return text.empty() ? "GUEST" : text;
}

KeptVersion keep_previous_version(MainWindow& window, const std::string& file_name, const char* action) {
    KeptVersion kept;
    teach::TeachVersions* versions = window.teach_versions();
    Teaching_data* exchange = window.TeachData();
    if (file_name.empty() || versions == nullptr || exchange == nullptr || !window.td) return kept;
    try {
        teach::TeachVersion info;
        info.time = pendant_clock_stamp();
        info.operator_ = operator_text(window);
        info.action = action;
        // Works from the local copy's path, so it has to run before save_and_upload writes the new
        // data to that copy.
        kept.number = versions->keep_file(file_name, exchange->local_path(file_name), std::move(info));
        kept.before = window.td->get_ztf().contents();
        // Set last on purpose: if a call above throws, the file name stays empty and
        // record_outcome skips this version.
        kept.file = file_name;
    } catch (const std::exception& e) {
        LOG_WARNING("{}: the previous {} could not be kept: {}", action, file_name, e.what());
    }
    return kept;
}

// With `save` false the local copy is uploaded as it stands. When writing fails, the upload is
// skipped, so the controller is not sent a copy that lacks the new values.
StoreOutcome save_and_upload(MainWindow& window, const std::string& file_name, bool save, const char* place,
                             const KeptVersion* kept) {
    StoreOutcome outcome = StoreOutcome::Stored;
    if (save) {
        try {
            window.td->get_ztf().writeDataFrame();
        } catch (const std::exception& e) {
            LOG_WARNING("{}: saving the teach file failed: {}", place, e.what());
            tell(window, save_failed_text(QString::fromStdString(e.what())));
            outcome = StoreOutcome::SaveFailed;
        }
    }
    if (outcome == StoreOutcome::Stored && file_name.empty()) {
        // Only the start-up template is loaded: it is never sent to the controller.
        LOG_INFO("{}: no teach file is open; saved locally only", place);
        outcome = StoreOutcome::NoFile;
    }
    if (outcome == StoreOutcome::Stored) {
        Teaching_data* exchange = window.TeachData();
        // A missing exchange object counts as a failed upload, so the operator is told in that
        // case too.
        const bool uploaded = exchange != nullptr && exchange->Json_Update(file_name);
        if (!uploaded) {
            LOG_WARNING("{}: upload of {} failed; the controller's copy is unchanged", place, file_name);
            outcome = StoreOutcome::UploadFailed;
        } else if (teach::TeachVersions* versions = window.teach_versions()) {
            try {
                // Done only after a successful upload. An error here is just logged and the
                // outcome stays Stored, because the controller already has the file.
                versions->set_controller_copy_file(file_name, exchange->local_path(file_name));
            } catch (const std::exception& e) {
                LOG_WARNING("{}: {}", place, e.what());
            }
        }
    }
    // Recorded before the operator is told: a failed upload is in the history even if the
    // pendant goes down while the notice shows.
    if (kept != nullptr) record_outcome(window, *kept, outcome);
    if (outcome == StoreOutcome::UploadFailed) tell(window, upload_failed_text(QString::fromStdString(file_name)));
    return outcome;
}

}  // namespace pendant
