// TeachingPage: which record is chosen, kept by its name across reloads and forgotten when a
// new teach file opens, so a target or a Replace never reaches a record the operator did not pick.
#include "ui/teaching/teaching_page.h"

#include "common/app_log.h"
#include "teach/teach_labels.h"
#include "teach/temp_teach_data.h"
#include "ui/shell/window_frame.h"
#include "ui/teaching/teach_panel.h"
#include "ui/teaching/teaching_page_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace pendant {

// The choice is read back from the table itself, so it holds under whichever display order is
// shown. Nothing is returned when there is no current item, when the name cell is missing or when
// the place cell holds no number.
std::optional<TeachingPage::ChosenRecord> TeachingPage::chosen_record() const {
    const QTableWidget& table = *ui_.tchFileTblWgt;
    const int current = table.currentItem() != nullptr ? table.currentRow() : -1;
    if (current < 0) return std::nullopt;
    const QTableWidgetItem* name = table.item(current, tchFileTblWgt_NameIndex);
    const QTableWidgetItem* place = table.item(current, tchFileTblWgt_OriginalIndex);
    bool ok = false;
    // The row number is not the place: a record shown in row 2 whose original-index cell reads "7"
    // gives place 7. A missing cell leaves `ok` false and ends like unreadable text.
    const qulonglong at = place != nullptr ? place->text().toULongLong(&ok) : 0;
    if (name == nullptr || !ok) return std::nullopt;
    return ChosenRecord{name->text(), static_cast<std::size_t>(at)};
}

std::optional<std::size_t> TeachingPage::find_record(const ChosenRecord& chosen) const {
    const teach::TeachTable& data = window_.td->get_dataFrame();
    // Compared as the table shows the names, so the row found is the row the operator saw.
    const auto named = [&](std::size_t r) {
        return position_cell_text(teach::DSPLBLPositionName, teach::TeachCell(window_.td->display_name(r))) ==
               chosen.name;
    };
    // The old place is tried first because names can repeat: with records A, B, A and a choice of
    // A at place 2, the answer stays 2, while a search from the top would give 0. The bounds test
    // must come first, since the new data may be shorter.
    if (chosen.place < data.row_count() && named(chosen.place)) return chosen.place;
    for (std::size_t r = 0; r < data.row_count(); ++r) {
        if (named(r)) return r;
    }
    return std::nullopt;
}

void TeachingPage::choose_again(const ChosenRecord& chosen) {
    const std::optional<std::size_t> found = find_record(chosen);
    if (!found) {
        LOG_INFO("TeachingPage: record \"{}\" is gone; nothing is chosen", chosen.name.toStdString());
        forget_chosen_record();
        return;
    }
    // The teach data's index is set even if no table row shows this place; the loop then ends
    // without moving the table's selection.
    window_.td->setCurIndex(*found);
    QTableWidget& table = *ui_.tchFileTblWgt;
    const QString place = QString::number(*found);
    for (int r = 0; r < table.rowCount(); ++r) {
        const QTableWidgetItem* item = table.item(r, tchFileTblWgt_OriginalIndex);
        if (item != nullptr && item->text() == place) {
            table.setCurrentCell(r, tchFileTblWgt_NameIndex);
            return;
        }
    }
}

void TeachingPage::forget_chosen_record() {
    QTableWidget& table = *ui_.tchFileTblWgt;
    table.setCurrentItem(nullptr);
    table.clearSelection();
    // With nothing chosen the index rests on record 0, provided there is one. The cleared flag
    // below, not the index, is what says that no record is chosen.
    if (window_.td && window_.td->get_dataFrame().row_count() > 0) window_.td->setCurIndex(0);
    window_.posClickedAtLeastOnce = 0;
    FILE_NAME.store(std::make_shared<const std::string>());
    ui_.tchPosEditBtn->setEnabled(false);
    panel_.Teach_disable_tchfile_pos();
    ui_.label_27->setText(QLatin1String(kPosNamePlaceholder));
    ui_.label_29->setText(QLatin1String(kPosNamePlaceholder));
    for (const auto& fields : {ui_.cartesian_target_fields(), ui_.joint_target_fields()}) {
        for (QLineEdit* field : fields) field->clear();
    }
    ui_.Tch_Target_Posture_1->clear();
    ui_.Tch_Target_Mt_1->clear();
}

// The index is set before the table and fields are refilled, so they are filled from the record's
// new place. When the record is gone, forget_chosen_record clears posClickedAtLeastOnce, so the
// last step is skipped and the target fields stay empty.
void TeachingPage::teach_data_reloaded(const std::optional<ChosenRecord>& chosen) {
    if (chosen) {
        if (const auto found = find_record(*chosen)) {
            window_.td->setCurIndex(*found);
        } else {
            forget_chosen_record();
        }
    }
    if (window_.fileClickedAtLeastOnce == 1) DispTchFileTblWgt();
    if (window_.posClickedAtLeastOnce == 1) Teach_Set_TargetPosition();
}

}  // namespace pendant
