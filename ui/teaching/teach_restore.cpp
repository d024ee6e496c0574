/*
 * Compares the local copy of a teach file with the bytes recorded as the controller's, lists the
 * kept versions in a dialog and puts a chosen one back. The number the drift check returns can be
 * handed to open_teach_changes as the version to select, with drift_notice_text as the text above
 * the list. The dialog's Restore runs restore_teach_version, which works in a fixed order: trial
 * load, keeping the current content, writing the file, a fresh tempTeachData, then the upload.
 * Dialog, restore and drift check share the window's TeachVersions, and the upload's answer may
 * arrive after the dialog has closed.
 */
#include "ui/teaching/teach_restore.h"

#include "common/app_log.h"
#include "common/atomic_file.h"
#include "device/device.h"
#include "device/history.h"
#include "teach/teach_diff.h"
#include "teach/teach_versions.h"
#include "teach/teaching.h"
#include "teach/temp_teach_data.h"
#include "ui/help/help.h"
#include "ui/help/help_topics.h"
#include "ui/shell/window_frame.h"
#include "ui/shell/session.h"
#include "ui/shell/style.h"
#include "ui/teaching/teach_changes_dialog.h"
#include "ui/teaching/teaching_page.h"
#include "ui/teaching/teaching_page_store.h"
#include "ui/teaching/teaching_page_wiring.h"

#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryFile>

namespace pendant {
namespace {

void notice(WindowFrame& window, const QString& text) { window.show_error_notice(text); }

// Without a history object the entry is dropped. Setting and saving get the same time text, so
// both refer to one entry. A failed save is only logged: if it threw, restore_teach_version would
// report a restore that had already been made as failed.
void write_history(WindowFrame& window, const QString& entry) {
    History* history = window.history();
    if (history == nullptr) return;
    const QString time = pendant_clock_text();
    history->set_historyFile(entry, time);
    try {
        history->save_historyFile(entry, time);
    } catch (const std::exception& e) {
        LOG_WARNING("history: {}", e.what());
    }
}

// The record chosen on the teaching page, if it has one.
std::optional<TeachingPage::ChosenRecord> chosen_on_page(const WindowFrame& window) {
    const TeachingPages* pages = teaching_pages_of(window);
    return pages != nullptr ? pages->teaching().chosen_record() : std::nullopt;
}

// Every view of the teach data shows the restored values; the chosen record stays chosen by
// its name, or nothing is chosen when the restored values have no record of that name.
void refresh_views(WindowFrame& window, const std::optional<TeachingPage::ChosenRecord>& chosen) {
    // With teaching pages present, their own reload does the work. Without them, a view is redrawn
    // only if it was used at least once and its hook is set, since calling an empty std::function
    // throws.
    PageHooks& hooks = window.hooks();
    if (TeachingPages* pages = teaching_pages_of(window)) {
        pages->teaching().teach_data_reloaded(chosen);
    } else {
        if (window.fileClickedAtLeastOnce == 1 && hooks.redraw_position_table) hooks.redraw_position_table();
        if (window.posClickedAtLeastOnce == 1 && hooks.refresh_target_position) hooks.refresh_target_position();
    }
    if (hooks.fill_viewer_table) hooks.fill_viewer_table();
}

// Errors are thrown for the caller's catch to log. The size is checked before readAll, so an
// oversized file is never loaded into memory; a file of exactly MAX_TEACH_FILE_BYTES still passes.
QByteArray read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    if (file.size() > teach::MAX_TEACH_FILE_BYTES) throw std::runtime_error(path.toStdString() + " is too large");
    return file.readAll();
}

}  // namespace

QPushButton* add_changes_button(WindowFrame& window, QWidget* parent, const QRect& place, const char* object_name,
                                std::function<std::string()> file_name) {
    auto* button = new QPushButton(QStringLiteral("Changes"), parent);
    button->setObjectName(QLatin1String(object_name));
    button->setGeometry(place);
    // file_name is called at each press, so the dialog follows the file that is open then.
    // object_name is captured as a bare pointer and must stay valid as long as the button, as a
    // string literal does. Exceptions stop here because they must not pass through Qt's event
    // loop.
    QObject::connect(button, &QPushButton::clicked, button, [&window, file_name = std::move(file_name), object_name] {
        try {
            open_teach_changes(window, file_name());
        } catch (const std::exception& e) {
            LOG_WARNING("{}: {}", object_name, e.what());
        }
    });
    // A child added to a parent that is already visible stays hidden until it is shown.
    button->show();
    return button;
}

QString drift_notice_text(const QString& file_name) {
    return QStringLiteral(
               "The controller's copy of %1 is not the one this pendant last sent:\n"
               "another pendant or a program changed it.\n"
               "The differences are shown next; Restore puts back the pendant's copy.")
        .arg(file_name);
}

void open_teach_changes(WindowFrame& window, const std::string& file_name, const QString& text,
                        std::optional<std::int64_t> selected) {
    teach::TeachVersions* versions = window.teach_versions();
    if (file_name.empty() || versions == nullptr) {
        notice(window, QStringLiteral("Open a teach file first:\nits changes are kept from then on."));
        return;
    }
    ui::TeachChangesDialog dialog(QString::fromStdString(file_name), &window);
    dialog.set_notice(text);
    dialog.set_versions(versions->history(file_name), selected);
    if (ui::Help* help = window.help()) dialog.on_help([help] { help->open_at(ui::kChangesHelpPage, true); });
    // The dialog lives on this stack frame, but the upload's answer can come after exec has
    // returned. The QPointer is null by then, which the callbacks test before they touch the
    // dialog.
    const QPointer<ui::TeachChangesDialog> shown(&dialog);
    dialog.on_restore([&window, file_name, versions, shown](std::int64_t number) {
        // Set before the restore starts: when nothing is sent, the answer callback runs inside
        // restore_teach_version, and setting the flag afterwards would leave the dialog pending.
        shown->set_restore_pending(true);
        const auto show_history = [versions, file_name, shown] {
            if (shown != nullptr) shown->set_versions(versions->history(file_name));
        };
        const bool put_back = restore_teach_version(window, file_name, number, [shown, show_history] {
            if (shown == nullptr) return;
            shown->set_restore_pending(false);
            show_history();
        });
        // True means the values are back, though the upload may still be running: the list is read
        // again at once and the pending state waits for the answer. The early refusals return
        // false without calling answered, so the pending state is cleared here.
        if (put_back) {
            show_history();
        } else if (shown != nullptr) {
            shown->set_restore_pending(false);
        }
    });
    dialog.exec();
}

bool restore_teach_version(WindowFrame& window, const std::string& file_name, std::int64_t number,
                           std::function<void()> answered) {
    teach::TeachVersions* versions = window.teach_versions();
    Teaching_data* exchange = window.TeachData();
    if (versions == nullptr || exchange == nullptr || file_name.empty()) return false;
    // Putting values back changes taught positions as a Replace does: the same login is needed.
    if (window.session().login_check.load() != 1) {
        notice(window, QStringLiteral("Log in to restore taught positions."));
        return false;
    }
    ui::MsgBox* box = window.msgBox();
    const QString question = QStringLiteral(
                                 "Put back the values of version %1 of %2?\n"
                                 "The current values are kept as a new version.")
                                 .arg(number)
                                 .arg(QString::fromStdString(file_name));
    // Without a message box the question cannot be asked, which counts as a No.
    if (box == nullptr || box->Popup_MsgBox_Choice(QStringLiteral("Question"), question) != QMessageBox::Yes) {
        return false;
    }
    const QString path = exchange->local_path(file_name);
    // Read while the page still shows the old data; refresh_views needs it after td has been
    // replaced.
    const std::optional<TeachingPage::ChosenRecord> chosen = chosen_on_page(window);
    // Declared outside the try so the catch can hand it to record_outcome; it is still default
    // constructed if the failure came before keep_previous_version.
    KeptVersion kept;
    try {
        const QByteArray content = versions->content(file_name, number);
        // Only a version the pendant can load is put back: it is loaded from a copy beside the
        // local one first, so a refused version leaves the local copy and the teach data as they are.
        {
            // The file gets a unique name and is removed at the end of the block. A short write
            // counts as a failure, and the flush is needed because the check opens the file by
            // name and would otherwise miss buffered bytes.
            QTemporaryFile trial(path + QStringLiteral(".restore.XXXXXX"));
            if (!trial.open() || trial.write(content) != content.size() || !trial.flush()) {
                throw std::runtime_error("cannot write " + trial.fileName().toStdString());
            }
            teach::tempTeachData check(trial.fileName().toStdString());
        }
        kept = keep_previous_version(window, file_name, "Restore");
        // The kept bytes go back exactly as they were: the controller gets the file it had.
        write_file_atomically(path, content);
        // Built completely before td is replaced, so a throw here leaves the old object in place.
        // The current position list is carried over from that old object and must be read before
        // the swap, which destroys it.
        auto fresh = std::make_unique<teach::tempTeachData>(path.toStdString(), pendant_clock_stamp);
        if (window.td) fresh->setCurPositionList(window.td->getCurPositionList_all());
        window.td = std::move(fresh);
        const StoreOutcome outcome = save_and_upload(
            window, file_name, false, "Restore", &kept, [file_name, number, answered](StoreOutcome sent) {
                LOG_INFO("Teach Restore: {} version {} ({})", file_name, number,
                         sent == StoreOutcome::Stored ? "sent" : "not sent");
                if (answered) answered();
            });
        // Uploading leaves the answer to the callback above. With another outcome, answered is
        // called here, so a waiting dialog is released.
        if (outcome != StoreOutcome::Uploading) {
            LOG_INFO("Teach Restore: {} version {} (not sent)", file_name, number);
            if (answered) answered();
        }
        // Putting back version 3 of a file named A gives the entry "teach Restored A 3".
        write_history(window,
                      QStringLiteral("teach Restored %1 %2").arg(QString::fromStdString(file_name)).arg(number));
    } catch (const std::exception& e) {
        LOG_WARNING("Restore {} version {}: {}", file_name, number, e.what());
        record_outcome(window, kept, StoreOutcome::SaveFailed);
        notice(window, QStringLiteral("Version %1 of %2 could not be put back:\n%3\nNothing was changed.")
                           .arg(number)
                           .arg(QString::fromStdString(file_name), QString::fromStdString(e.what())));
        return false;
    }
    refresh_views(window, chosen);
    return true;
}

// Nothing is returned for equal copies, for a first download and for a failed check alike; the
// failure shows only in the log.
std::optional<std::int64_t> check_controller_drift(WindowFrame& window, const std::string& file_name) {
    teach::TeachVersions* versions = window.teach_versions();
    Teaching_data* exchange = window.TeachData();
    if (versions == nullptr || exchange == nullptr) return std::nullopt;
    try {
        const QString path = exchange->local_path(file_name);
        const std::optional<QByteArray> known = versions->controller_copy(file_name);
        if (known) {
            const QByteArray now = read_file(path);
            // The comparison is byte for byte, so even a changed space counts as a drift.
            if (*known == now) return std::nullopt;
            teach::TeachVersion info;
            info.time = pendant_clock_stamp();
            info.operator_ = "controller";
            info.action = "Changed outside";
            info.upload = teach::UploadResult::LocalOnly;
            // The differences are shown from the pendant's copy to the controller's; a copy that
            // no longer reads as a teach file shows no fields, but is kept all the same.
            try {
                // The view points into the byte array without copying; both arrays live until the
                // end of this block.
                const auto text = [](const QByteArray& bytes) {
                    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
                };
                info.changes = teach::teach_changes(teach::contents_of_text(text(*known), "the pendant's copy"),
                                                    teach::contents_of_text(text(now), "the controller's copy"));
            } catch (const std::exception& e) {
                LOG_WARNING("drift of {}: {}", file_name, e.what());
            }
            // The old copy is kept before the known copy is replaced. If keeping it throws, the
            // record still holds the pendant's bytes and the next check finds the difference
            // again.
            const std::int64_t number = versions->keep_content(file_name, *known, std::move(info));
            versions->set_controller_copy_file(file_name, path);
            LOG_WARNING("{}: the controller's copy changed since this pendant sent it; kept as version {}", file_name,
                        number);
            return number;
        }
        // Reached when no copy was known: this download becomes the one the next check compares
        // with.
        versions->set_controller_copy_file(file_name, path);
    } catch (const std::exception& e) {
        LOG_WARNING("drift check of {}: {}", file_name, e.what());
    }
    return std::nullopt;
}

}  // namespace pendant
