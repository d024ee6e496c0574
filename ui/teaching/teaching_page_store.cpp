/*
 * Saves the teach data to the pendant's copy, sends that copy to the controller and keeps a
 * version history around both steps. keep_previous_version must run before an edit, because the
 * later comparison is made against the contents it took. After the edit, save_and_upload writes,
 * reads the bytes back and hands them to the controller service, so its final result arrives later
 * in the reply. Each outcome is written to the version taken before the edit, and trouble in the
 * version store is only logged.
 */
#include "ui/teaching/teaching_page_store.h"

#include "common/app_log.h"
#include "common/guarded.h"
#include "device/device.h"
#include "link/controller_service.h"
#include "teach/teach_diff.h"
#include "teach/teach_versions.h"
#include "teach/teaching.h"
#include "teach/temp_teach_data.h"
#include "ui/shell/window_frame.h"
#include "ui/shell/session.h"
#include "ui/shell/style.h"

#include <QFile>

#include <stdexcept>
#include <utility>
#include <vector>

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

void tell(WindowFrame& window, const QString& text) {
    if (ui::MsgBox* box = window.msgBox()) {
        box->Popup_MsgBox_show(QStringLiteral("ERR!"), text);
    } else {
        window.show_error_notice(text);
    }
}

// There is no default label, so a compiler can warn when a new outcome is left unmapped. NoFile
// leaves the switch and becomes LocalOnly.
teach::UploadResult upload_result(StoreOutcome outcome) {
    switch (outcome) {
    case StoreOutcome::Stored: return teach::UploadResult::Sent;
    case StoreOutcome::SaveFailed: return teach::UploadResult::NotSaved;
    case StoreOutcome::UploadFailed: return teach::UploadResult::Failed;
    case StoreOutcome::Uploading: return teach::UploadResult::Pending;
    case StoreOutcome::NoFile: break;
    }
    return teach::UploadResult::LocalOnly;
}

// The version's changes and outcome; a store that cannot be written never stops a teach.
void set_version_outcome(WindowFrame& window, const KeptVersion& kept, std::vector<teach::FieldChange> changes,
                         StoreOutcome outcome) {
    teach::TeachVersions* versions = window.teach_versions();
    // An empty file name marks a version that was never kept, so there is no entry to update.
    if (versions == nullptr || kept.file.empty()) return;
    try {
        versions->set_outcome(kept.file, kept.number, std::move(changes), upload_result(outcome));
    } catch (const std::exception& e) {
        LOG_WARNING("version {} of {}: {}", kept.number, kept.file, e.what());
    }
}

// What the controller did not get stays in the store as a version of its own.
void keep_unsent_copy(WindowFrame& window, const std::string& file_name, const QByteArray& content) {
    // The content comes from the caller and is not read from disk again: by the time an upload
    // fails, the local file may already hold a later save.
    teach::TeachVersions* versions = window.teach_versions();
    if (versions == nullptr) return;
    try {
        teach::TeachVersion info;
        info.time = pendant_clock_stamp();
        info.operator_ = operator_text(window);
        info.action = "Not sent";
        info.upload = teach::UploadResult::Failed;
        const std::int64_t number = versions->keep_content(file_name, content, std::move(info));
        LOG_INFO("the copy of {} the controller did not get is kept as version {}", file_name, number);
    } catch (const std::exception& e) {
        LOG_WARNING("the unsent copy of {} could not be kept: {}", file_name, e.what());
    }
}

// What changed since `kept` was taken; nothing (logged) when it cannot be told.
std::vector<teach::FieldChange> changes_since(const WindowFrame& window, const KeptVersion& kept) {
    try {
        // The comparison uses the teach data in memory, not the file, so the changes can be told
        // even when saving failed.
        return teach::teach_changes(kept.before, window.td->get_ztf().contents());
    } catch (const std::exception& e) {
        LOG_WARNING("version {} of {}: the changes cannot be told: {}", kept.number, kept.file, e.what());
        return {};
    }
}

QByteArray read_local_copy(const QString& path) {
    QFile file(path);
    // Failing to open throws instead of giving an empty array, which would otherwise be sent on as
    // an empty teach file.
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    return file.readAll();
}

}  // namespace

void record_outcome(WindowFrame& window, const KeptVersion& kept, StoreOutcome outcome) {
    // The teach data must exist, because changes_since reads it without a check of its own.
    if (kept.file.empty() || !window.td) return;
    set_version_outcome(window, kept, changes_since(window, kept), outcome);
}

std::string operator_text(const WindowFrame& window) {
    const ui::Session& session = window.session();
    if (session.login_check.load() != 1) return "GUEST";
    const auto authority = session.Authority.load();
    // Each value is loaded once, so the null test and the read see the same text. Authority
    // "Admin" with account "user1" gives "Admin user1", an account alone gives "user1" without a
    // leading space, and two empty values give GUEST.
    const auto account = session.User_Name.load();
    std::string text = authority ? *authority : std::string();
    if (account && !account->empty()) text += (text.empty() ? "" : " ") + *account;
    return text.empty() ? "GUEST" : text;
}

// The file on disk goes into the store as the previous version, while the contents in memory are
// held for the later comparison. Called after the edit, it would leave that comparison with
// nothing to find.
KeptVersion keep_previous_version(WindowFrame& window, const std::string& file_name, const char* action) {
    KeptVersion kept;
    teach::TeachVersions* versions = window.teach_versions();
    Teaching_data* exchange = window.TeachData();
    if (file_name.empty() || versions == nullptr || exchange == nullptr || !window.td) return kept;
    try {
        teach::TeachVersion info;
        info.time = pendant_clock_stamp();
        info.operator_ = operator_text(window);
        info.action = action;
        kept.number = versions->keep_file(file_name, exchange->local_path(file_name), std::move(info));
        kept.before = window.td->get_ztf().contents();
        // Set last on purpose: if a step above throws, the name stays empty and later calls treat
        // the result as no version kept.
        kept.file = file_name;
    } catch (const std::exception& e) {
        LOG_WARNING("{}: the previous {} could not be kept: {}", action, file_name, e.what());
    }
    return kept;
}

// With `save` false the local copy is sent as it stands on disk. `uploaded` is called only from
// the controller's reply; NoFile, SaveFailed and an upload that could not start are reported by
// the return value alone, so a caller must look at both.
StoreOutcome save_and_upload(WindowFrame& window, const std::string& file_name, bool save, const char* place,
                             const KeptVersion* kept, std::function<void(StoreOutcome)> uploaded) {
    // Serves the endings that never reach the upload; `kept` may be null when the caller took no
    // version.
    const auto finish_here = [&](StoreOutcome outcome) {
        if (kept != nullptr) record_outcome(window, *kept, outcome);
        return outcome;
    };
    if (save) {
        try {
            window.td->get_ztf().writeDataFrame();
        } catch (const std::exception& e) {
            LOG_WARNING("{}: saving the teach file failed: {}", place, e.what());
            finish_here(StoreOutcome::SaveFailed);
            tell(window, save_failed_text(QString::fromStdString(e.what())));
            // Going on from here would send the file as it was before the failed save as though it
            // held the new values.
            return StoreOutcome::SaveFailed;
        }
    }
    if (file_name.empty()) {
        // Only the start-up template is loaded: it is never sent to the controller.
        LOG_INFO("{}: no teach file is open; saved locally only", place);
        return finish_here(StoreOutcome::NoFile);
    }
    Teaching_data* exchange = window.TeachData();
    // The bytes sent are the bytes saved now: what the version store records as the controller's
    // copy, whatever the local copy holds by the time the upload runs.
    QByteArray content;
    try {
        // Thrown inside the try so that a missing connection and an unreadable file share one
        // path: logged, recorded, told.
        if (exchange == nullptr) throw std::runtime_error("the connection to the controller's teach files is not open");
        content = read_local_copy(exchange->local_path(file_name));
    } catch (const std::exception& e) {
        LOG_WARNING("{}: upload of {} not started: {}", place, file_name, e.what());
        finish_here(StoreOutcome::UploadFailed);
        tell(window, upload_failed_text(QString::fromStdString(file_name)));
        return StoreOutcome::UploadFailed;
    }
    // The changes are told now, while the teach data is the one the upload carries.
    std::vector<teach::FieldChange> changes;
    // Only the name and number go along to the reply. `kept` belongs to the caller and may be gone
    // by then, and its old contents are no longer needed once the changes are worked out.
    KeptVersion version;
    if (kept != nullptr && !kept->file.empty() && window.td) {
        version.file = kept->file;
        version.number = kept->number;
        changes = changes_since(window, *kept);
        // Recorded as pending first, so the history shows an upload under way even if no answer
        // ever comes. The reply writes the final outcome to the same version number.
        set_version_outcome(window, version, changes, StoreOutcome::Uploading);
    }

    ControllerService::Ticket ticket;
    ticket.name = "Sending " + file_name;
    ticket.lane = ControllerService::Lane::Remote;
    ticket.owner = &window;  // the window's teach exchange must outlive the work
    window.link().service().submit<bool>(
        &window, std::move(ticket),
        [exchange, file_name, content] {
            std::string reason;
            // A refused update is turned into an exception so that it ends as a reply that is not
            // done, with the reason as its error.
            if (!exchange->Json_Update(file_name, content, &reason)) throw std::runtime_error(reason);
            return true;
        },
        [&window, file_name, content, version, changes = std::move(changes), place = std::string(place),
         uploaded = std::move(uploaded)](const RequestReply<bool>& reply) {
            run_guarded("teach file upload answered", [&] {
                const StoreOutcome outcome = reply.done() ? StoreOutcome::Stored : StoreOutcome::UploadFailed;
                if (outcome == StoreOutcome::Stored) {
                    if (teach::TeachVersions* versions = window.teach_versions()) {
                        // Guarded on its own, so a store failure here does not keep the outcome
                        // from being recorded or `uploaded` from being called.
                        try {
                            versions->set_controller_copy(file_name, content);
                        } catch (const std::exception& e) {
                            LOG_WARNING("{}: {}", place, e.what());
                        }
                    }
                } else {
                    LOG_WARNING("{}: upload of {} failed ({}); the controller's copy is unchanged", place, file_name,
                                reply.error.empty() ? std::string("no answer") : reply.error);
                }
                // Recorded before the operator is told: a failed upload is in the history even if the
                // pendant goes down while the notice shows.
                if (!version.file.empty()) set_version_outcome(window, version, changes, outcome);
                // The unsent bytes are kept even when no earlier version was taken, and before the
                // notice is shown.
                if (outcome == StoreOutcome::UploadFailed) {
                    keep_unsent_copy(window, file_name, content);
                    tell(window, upload_failed_text(QString::fromStdString(file_name)));
                }
                // Called last, once the history is written and a failure has been told; an empty
                // function is allowed.
                if (uploaded) uploaded(outcome);
            });
        });
    // Uploading means handed over, not arrived: Stored or UploadFailed follows through `uploaded`.
    return StoreOutcome::Uploading;
}

}  // namespace pendant
