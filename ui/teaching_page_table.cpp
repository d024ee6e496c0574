// TeachingPage: the position table, its display orders and choosing a record from it.
#include "ui/teaching_page.h"

#include "teach/target_cells.h"

#include "common/app_log.h"
#include "teach/temp_teach_data.h"
#include "ui/mainwindow.h"
#include "ui/teach_panel.h"
#include "ui/teaching_page_texts.h"

#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

namespace pendant {

// Rebuilds the table from the records: remember the current row, fill the rows in record order,
// then sort them for display. During the fill, table row r and record r are the same, and the tool
// check relies on that. The row number has to be read before clear(), which deletes the items and
// leaves no current one.
void TeachingPage::DispTchFileTblWgt() {
    ui_.tchFileTblWgt->setFocus();
    const int remembered = ui_.tchFileTblWgt->currentItem() != nullptr ? ui_.tchFileTblWgt->currentRow() : -1;
    ui_.tchFileTblWgt->clear();
    // Sorting must be off while cells are set. With it on, the table could move a row after one
    // setItem, and the remaining cells of that record would land in another row.
    ui_.tchFileTblWgt->setSortingEnabled(false);

    const auto& labels = teach::tempTeachData::get_dispLabels();
    const auto& centering = teach::tempTeachData::get_centering();
    QStringList headers;
    for (const std::string_view label : labels)
        headers << QString::fromUtf8(label.data(), static_cast<int>(label.size()));
    headers << QStringLiteral("i");
    const auto rows = window_.td->get_dispDataFrameList();

    ui_.tchFileTblWgt->setColumnCount(static_cast<int>(headers.size()));
    ui_.tchFileTblWgt->setHorizontalHeaderLabels(headers);
    ui_.tchFileTblWgt->verticalHeader()->setVisible(false);
    ui_.tchFileTblWgt->setRowCount(static_cast<int>(rows.size()));
    ui_.tchFileTblWgt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.tchFileTblWgt->setSelectionBehavior(QAbstractItemView::SelectRows);

    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row_place = static_cast<int>(r);
        ui_.tchFileTblWgt->setRowHeight(row_place, kRowHeight);
        // A record may hold fewer cells than there are labels, so the shorter length ends the loop
        // and the remaining columns stay without an item. The centering list is read with the same
        // index and must be as long as the labels.
        for (std::size_t c = 0; c < labels.size() && c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(position_cell_text(labels[c], rows[r][c]));
            if (centering[c]) item->setTextAlignment(Qt::AlignCenter);
            ui_.tchFileTblWgt->setItem(row_place, static_cast<int>(c), item);
        }
        // The record's own place is kept as text in the row and travels with it when the table is
        // sorted. It is the only way back from a displayed row to its record. Its header "i" is
        // appended after the labels, so the column constant has to equal the number of labels.
        auto* place = new QTableWidgetItem(QString::number(r));
        place->setTextAlignment(Qt::AlignCenter);
        ui_.tchFileTblWgt->setItem(row_place, tchFileTblWgt_OriginalIndex, place);
        // A record that cannot be a motion target stands out, and says why when touched.
        if (const auto refusal = teach::target_refusal(window_.td->get_dataFrame().record(r))) {
            // Runs over all columns, the place column included, and passes over cells that a short
            // record left without an item.
            for (int c = 0; c < ui_.tchFileTblWgt->columnCount(); ++c) {
                QTableWidgetItem* item = ui_.tchFileTblWgt->item(row_place, c);
                if (item == nullptr) continue;
                item->setForeground(QColor(0xC0, 0x00, 0x00));
                item->setToolTip(QString::fromStdString(*refusal));
            }
        }
    }
    ui_.tchFileTblWgt->resizeColumnsToContents();
    _changeDisplayOrder();
    // The remembered value is a place on screen, applied after sorting. It is restored only once
    // posclickChk has been set by Teach_position_select.
    if (posclickChk && remembered >= 0) ui_.tchFileTblWgt->selectRow(remembered);
}

// Sorts the rows once by the chosen option. The cells hold text, so the comparison goes by
// characters and not by number; numbers sort properly only when padded to equal width, as "0009"
// before "0010". An index outside 0 to 3, such as -1 for an empty choice, leaves the rows as they
// are.
void TeachingPage::_changeDisplayOrder() {
    const int option = ui_.tchFileShowOpt->currentIndex();
    // The table sorts only here, never from its headers.
    switch (option) {
    case 0: ui_.tchFileTblWgt->sortItems(tchFileTblWgt_SorceIndex, Qt::AscendingOrder); break;
    case 1: ui_.tchFileTblWgt->sortItems(tchFileTblWgt_NameIndex, Qt::AscendingOrder); break;
    // Descending text order puts "Position" above "Joint", because P comes after J.
    case 2: ui_.tchFileTblWgt->sortItems(tchFileTblWgt_TypeIndex, Qt::DescendingOrder); break;
    case 3: ui_.tchFileTblWgt->sortItems(tchFileTblWgt_DateIndex, Qt::DescendingOrder); break;
    default: break;
    }
    ui_.tchFileTblWgt->setSortingEnabled(false);
}

void TeachingPage::Teach_FileShowOpt_changed(int /*index*/) { _changeDisplayOrder(); }

// The flag has to be set before the redraw, which reads it at its end to decide whether the
// remembered row is selected again.
void TeachingPage::Teach_position_select() {
    posclickChk = true;
    DispTchFileTblWgt();
    ui_.tchPosBox->setCurrentWidget(ui_.tchFilePage);
}

// Throws instead of returning an empty text, so a caller cannot mistake a missing row or cell for
// a real value.
QString TeachingPage::current_cell_text(int column) const {
    const int current = ui_.tchFileTblWgt->currentRow();
    QTableWidgetItem* item = current >= 0 ? ui_.tchFileTblWgt->item(current, column) : nullptr;
    if (item == nullptr) throw std::runtime_error("no position row is current");
    return item->text();
}

// Translates the current row into the record's place by reading the hidden link in the "i" column.
// After sorting by name, row 0 may hold the text "7", and the result is then 7. Passing the row
// number itself to setCurIndex would pick another record.
int TeachingPage::current_record_place() const {
    bool ok = false;
    const int place = current_cell_text(tchFileTblWgt_OriginalIndex).toInt(&ok);
    if (!ok || place < 0) throw std::runtime_error("the current row has no record place");
    return place;
}

// A single click makes the record current and publishes its name, but leaves the target fields and
// the tool alone; those wait for the double click. A row lacking its name or place cell is ignored
// after row and col have been noted.
void TeachingPage::Teach_PositionNameClicked(int clicked_row, int clicked_column) {
    row = clicked_row;
    col = clicked_column;
    QTableWidgetItem* name = ui_.tchFileTblWgt->item(clicked_row, tchFileTblWgt_NameIndex);
    QTableWidgetItem* place = ui_.tchFileTblWgt->item(clicked_row, tchFileTblWgt_OriginalIndex);
    if (name == nullptr || place == nullptr) return;
    window_.td->setCurIndex(place->text().toULongLong());
    panel_.Teach_disable_tchfile_pos();
    // Each click stores a newly made constant string instead of changing the earlier one in place.
    FILE_NAME.store(std::make_shared<const std::string>(name->text().toStdString()));
    ui_.tchPosEditBtn->setEnabled(true);
}

// Opens the current record for replacing: make it current, set its tool, pick the coordinate view
// that fits its type, then fill the target fields. The index must be set first, since
// getCurTeachData and Teach_Set_TargetPosition both read through it.
void TeachingPage::Teach_PositionNameDoubleClicked() {
    try {
        window_.posClickedAtLeastOnce = 1;
        const QString name = current_cell_text(tchFileTblWgt_NameIndex);
        const QString type = current_cell_text(tchFileTblWgt_TypeIndex);
        window_.td->setCurIndex(static_cast<std::size_t>(current_record_place()));

        panel_.Teach_enable_tchfile_pos();
        ui_.tchFilePosName->setText(name);
        ui_.label_27->setText(name);
        ui_.label_29->setText(name);

        const teach::TeachRecord& record = window_.td->getCurTeachData();
        const auto tool_cell = record.find("ToolNo");
        // A record without a "ToolNo" cell, or with one that is not an integer, counts as tool 0
        // and so gets no tool without a notice.
        const std::int64_t tool =
            tool_cell != record.end() && tool_cell->second.is_integer() ? tool_cell->second.integer() : 0;
        QLineEdit* tool_field = ui_.Tch_Select_Tool;
        if (tool < 0 || tool > TeachPanel::kTools) {
            // The tool selector offers tools 1 to 8 only: the robot gets no tool, and a replace
            // stores 0, rather than a tool nobody can select.
            tool_field->setText(QStringLiteral("No Tool"));
            panel_.set_no_tool();
            window_.show_error_notice(unselectable_tool_text(name, tool));
        } else if (tool > 0) {
            // This text is more than a label: Replace_select reads the number back out of it.
            // "Tool 3" gives 3 and "No Tool" gives 0.
            tool_field->setText(QStringLiteral("Tool %1").arg(tool));
            panel_.Teach_Tool_Set_Load(static_cast<int>(tool));
        } else {
            tool_field->setText(QStringLiteral("No Tool"));
            panel_.set_no_tool();
        }

        QTabWidget* tabs = ui_.tabWidget_3;
        if (type == QLatin1String("Position")) {
            // Only the opposite coordinate tab is switched. When tab 2 or 3 is open it stays open,
            // and Teach_coordinate_changed handles that case.
            if (tabs->currentIndex() == 1) tabs->setCurrentIndex(0);
            // Both button pairs are set before the call below, because
            // Teach_coordinate_changed(false) takes its choice from the checked buttons.
            ui_.tchReplaceCurrentCoord_1->setChecked(true);
            ui_.tchReplaceCurrentCoord_3->setChecked(true);
            Teach_coordinate_changed(false);
            ui_.tchTargetPosBox->setCurrentWidget(ui_.tchTargetXYPage);
            ui_.tchCurPosBox->setCurrentWidget(ui_.tchCurXYPage);
        } else if (type == QLatin1String("Joint")) {
            if (tabs->currentIndex() == 0) tabs->setCurrentIndex(1);
            ui_.tchReplaceCurrentCoord_2->setChecked(true);
            ui_.tchReplaceCurrentCoord_4->setChecked(true);
            Teach_coordinate_changed(false);
            ui_.tchTargetPosBox->setCurrentWidget(ui_.tchTargetJntPage);
            ui_.tchCurPosBox->setCurrentWidget(ui_.tchCurJntPage);
        }
        ui_.tchPosBox->setCurrentWidget(ui_.tchReplacePage);
        ui_.tchRightBox->setCurrentWidget(ui_.tchRbMotionPage);
        Teach_Set_TargetPosition();
    } catch (const std::exception& e) {
        // Whatever fails above ends here with the same notice, so the actual reason is found only
        // in the log.
        LOG_WARNING("TeachingPage::Teach_PositionNameDoubleClicked: {}", e.what());
        window_.show_error_notice(QStringLiteral("Select Your Position"));
    }
}

}  // namespace pendant
