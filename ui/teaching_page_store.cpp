#include "ui/teaching_page_store.h"

#include "common/app_log.h"
#include "teach/teaching.h"
#include "teach/temp_teach_data.h"
#include "ui/mainwindow.h"
#include "ui/style.h"

namespace pendant {

QString save_failed_text(const QString& reason) {
    return QStringLiteral("The teach file could not be saved:\n%1\nThe controller's copy was not updated.").arg(reason);
}

QString upload_failed_text(const QString& file_name) {
    return QStringLiteral("Upload of %1 failed:\nthe controller's copy was not updated.\n"
                          "The new values are kept in the pendant's copy.")
        .arg(file_name);
}

namespace {

void tell(MainWindow& window, const QString& text) {
    if (ui::MsgBox* box = window.msgBox()) {
        box->Popup_MsgBox_show(QStringLiteral("ERR!"), text);
    } else {
        window.show_error_notice(text);
    }
}

}  // namespace

StoreOutcome save_and_upload(MainWindow& window, const std::string& file_name, bool save, const char* place) {
    if (save) {
        try {
            window.td->get_ztf().writeDataFrame();
        } catch (const std::exception& e) {
            LOG_WARNING("{}: saving the teach file failed: {}", place, e.what());
            tell(window, save_failed_text(QString::fromStdString(e.what())));
            return StoreOutcome::SaveFailed;
        }
    }
    if (file_name.empty()) {
        // Only the start-up template is loaded: it is never sent to the controller.
        LOG_INFO("{}: no teach file is open; saved locally only", place);
        return StoreOutcome::NoFile;
    }
    Teaching_data* exchange = window.TeachData();
    const bool uploaded = exchange != nullptr && exchange->Json_Update(file_name);
    if (!uploaded) {
        LOG_WARNING("{}: upload of {} failed; the controller's copy is unchanged", place, file_name);
        tell(window, upload_failed_text(QString::fromStdString(file_name)));
        return StoreOutcome::UploadFailed;
    }
    return StoreOutcome::Stored;
}

}  // namespace pendant
