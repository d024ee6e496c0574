// TeachingPage: the program list and opening a teach file (preprocessor, download, new model).
#include "ui/teaching/teaching_page.h"

#include "common/app_log.h"
#include "device/device.h"
#include "link/controller_service.h"
#include "link/ssh_session.h"
#include "teach/teaching.h"
#include "teach/temp_teach_data.h"
#include "ui/shell/window_frame.h"
#include "ui/teaching/teach_panel.h"
#include "ui/teaching/teaching_page_texts.h"
#include "ui/teaching/teach_restore.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

namespace pendant {

namespace {

QString grey_field_look() {
    return QStringLiteral(
        "font-family: \"esamanru\"; font-weight: bold; font-size: 14pt; color: #A6A6A6; "
        "background: transparent; border: none;");
}

// A downloaded teach file is usable only with a "teach_data" list of records.
void check_teach_document(const rapidjson::Document& document) {
    if (!document.IsObject() || !document.HasMember("teach_data")) {
        throw teach::TeachFileError("the teach file has no \"teach_data\" member");
    }
    const rapidjson::Value& records = document["teach_data"];
    if (!records.IsArray()) throw teach::TeachFileError("\"teach_data\" is not a list of records");
    for (const rapidjson::Value& record : records.GetArray()) {
        if (!record.IsObject()) throw teach::TeachFileError("\"teach_data\" holds an item that is not a record");
    }
}

}  // namespace

void TeachingPage::Teach_file_select() {
    ControllerService::Ticket ticket;
    ticket.name = "Program list";
    ticket.lane = ControllerService::Lane::Remote;
    ticket.owner = &window_;  // the window's teach exchange must outlive the work
    ui_.tchFileSelectBtn->setEnabled(false);
    window_.link().service().submit<QStringList>(
        this, std::move(ticket),
        [login = controller_login(window_.settings(), ControllerAccount::User)] {
            SshSession shell(login);
            shell.connect();
            QStringList listing;
            for (const std::string& line : shell.run("ls").out_lines()) listing << QString::fromStdString(line);
            shell.close();
            return listing;
        },
        [this](const RequestReply<QStringList>& reply) {
            ui_.tchFileSelectBtn->setEnabled(true);
            if (!reply.done()) {
                LOG_WARNING("Teach_file_select: {}", reply.error);
                window_.show_error_notice(
                    QStringLiteral("The program list could not be read:\n%1").arg(QString::fromStdString(reply.error)));
                return;
            }
            show_program_list(*reply.value);
        });
}

void TeachingPage::show_program_list(const QStringList& listing) {
    count = 0;
    QStackedWidget* box = ui_.tchPosBox;
    // Normal mode is the operator's choice of a robot program; Advanced shows the controller's
    // default teach data.
    if (!ui_.tchAdvanceModeBtn->isChecked()) {
        ui_.treeWidget->clear();
        for (const auto& [number, name] : program_list_entries(listing, count)) {
            auto* item = new QTreeWidgetItem(Tch_item, QStringList{number, name});
            for (int column = 0; column < 2; ++column) item->setFont(column, ui_.treeWidget->font());
        }
        ui_.treeWidget->sortItems(0, Qt::AscendingOrder);
        box->setCurrentWidget(ui_.page);
    } else {
        box->setCurrentWidget(ui_.tchPosPage);
    }
    QLineEdit* pos_name = ui_.tchFilePosName;
    pos_name->setText(QLatin1String(kPosNamePlaceholder));
    pos_name->setStyleSheet(grey_field_look());
    ui_.tchNameEditBtn->setEnabled(false);
}

void TeachingPage::paint_loading_page() {
    // The controller's work runs on the controller service: the page stays until it ends.
    ui_.pageList->setCurrentWidget(ui_.loadingPage);
}

void TeachingPage::show_file_message(const QString& text, bool critical) {
    msg_box_file_->setIcon(critical ? QMessageBox::Critical : QMessageBox::Information);
    msg_box_file_->setWindowTitle(QStringLiteral("Message"));
    msg_box_file_->setText(text);
    msg_box_file_->exec();
}

void TeachingPage::Teach_FileNameClicked() {
    QTreeWidgetItem* item = ui_.treeWidget->currentItem();
    if (item == nullptr) return;
    const QString name = item->text(1);
    window_.check_jog_view = QStringLiteral("jog_fail");
    open_teach_file(name, true);
}

void TeachingPage::Teach_FileNameClicked_2() {
    QTreeWidgetItem* item = ui_.treeWidget_2->currentItem();
    if (item == nullptr) return;
    QString name = item->text(1);
    if (const int dot = name.indexOf(QLatin1Char('.')); dot >= 0) name.truncate(dot);
    open_teach_file(name, false);
}

void TeachingPage::open_teach_file(const QString& name, bool from_program_list) {
    Teaching_data* exchange = window_.TeachData();
    if (exchange == nullptr) {
        opened_teach_file(name, from_program_list, false, "the connection to the controller's teach files is not open",
                          {});
        return;
    }
    // Name, code, document and model change together once the new model is built: a failed
    // opening leaves the open program whole, so later saves and uploads go where it came
    // from. A teach file whose declarations the preprocessor refused is not fetched at all:
    // the pendant keeps only files it may use, and the previous teach data stays current.
    const bool default_file = name == QLatin1String("teach_data");
    const bool loading_shown = !default_file;
    if (loading_shown) paint_loading_page();
    ControllerService::Ticket ticket;
    ticket.name = "Opening " + name.toStdString();
    ticket.lane = ControllerService::Lane::Remote;
    ticket.owner = &window_;  // the window's teach exchange must outlive the work
    // The preprocessor, the download and the reading of the file run on the controller
    // service; the new model is built here from what they gave.
    window_.link().service().submit<std::shared_ptr<FetchedTeachFile>>(
        this, std::move(ticket),
        [exchange, file = name.toStdString(), default_file, from_program_list] {
            auto fetched = std::make_shared<FetchedTeachFile>();
            fetched->pre_msg = Teaching_data::PRE_OK;
            if (!default_file) {
                fetched->pre_msg = exchange->pre_processor(file);
                if (from_program_list) LOG_INFO("Pre_processor {}", fetched->pre_msg);
            }
            if (fetched->pre_msg == Teaching_data::PRE_OK) {
                fetched->document = exchange->Json_Store(file);
                if (!default_file) check_teach_document(fetched->document);
                fetched->local_path = exchange->local_path(file);
            }
            return fetched;
        },
        [this, name, from_program_list, loading_shown](const RequestReply<std::shared_ptr<FetchedTeachFile>>& reply) {
            if (!reply.done()) {
                opened_teach_file(name, from_program_list, loading_shown,
                                  reply.error.empty() ? std::string("no answer") : reply.error, {});
                return;
            }
            opened_teach_file(name, from_program_list, loading_shown, {}, *reply.value);
        });
}

void TeachingPage::opened_teach_file(const QString& name, bool from_program_list, bool loading_shown,
                                     const std::string& error, const std::shared_ptr<FetchedTeachFile>& fetched) {
    const bool one_line = !from_program_list;
    QPushButton* select_btn = ui_.tchPosSelectBtn;
    try {
        if (!error.empty() || !fetched) throw TeachExchangeError(error);
        const std::string file = name.toStdString();
        std::optional<std::int64_t> drift;
        if (fetched->pre_msg == Teaching_data::PRE_OK) {
            auto fresh = std::make_unique<teach::tempTeachData>(fetched->local_path.toStdString(), pendant_clock_stamp);
            // The new data starts from the robot's live position, never from zeros until the
            // poller's next record.
            if (const auto live = window_.motion_status().health.live_position()) fresh->setCurPositionList(*live);
            window_.td = std::move(fresh);
            // Nothing of the previous program stays a target: no record chosen, no target in
            // the fields, no way back to where its moves started.
            forget_chosen_record();
            jog_.forget_way_back();
            Tdata = std::move(fetched->document);
            getfname = file;
            drift = check_controller_drift(window_, file);
            ui_.tchFileNameEdit->setText(name);
            if (from_program_list) panel_.Teach_enable_tchfile_file();
        }
        PreMsg = fetched->pre_msg;
        if (PreMsg == Teaching_data::PRE_OK) {
            window_.check_jog_view = QStringLiteral("jog");
            select_btn->setEnabled(true);
            ui_.actionViewer->setEnabled(true);
            window_.fileClickedAtLeastOnce = 1;
            if (!from_program_list) window_.switch_page_after_loading();
            // Shown before the operator can change anything: what the controller holds now
            // against what this pendant sent, with the pendant's copy ready to be put back.
            if (drift) open_teach_changes(window_, file, drift_notice_text(name), drift);
        } else {
            select_btn->setEnabled(false);
            if (const auto message = preprocessor_message(PreMsg, one_line)) show_file_message(*message, one_line);
        }
    } catch (const std::exception& e) {
        LOG_WARNING("TeachingPage: opening {} failed: {}", name.toStdString(), e.what());
        if (from_program_list) window_.check_jog_view = QStringLiteral("jog_fail");
        select_btn->setEnabled(false);
        show_file_message(opening_failure_message(QString::fromStdString(e.what()), one_line), one_line);
    }
    if (from_program_list) window_.switch_page_after_loading();
    // The default list starts no page switch unless the file opened: do not leave the
    // operator on the loading page.
    if (!from_program_list && loading_shown && !window_.page_switch_pending()) {
        ui_.pageList->setCurrentWidget(ui_.teachingPage);
    }
}

}  // namespace pendant
