/*
 * Fills the viewer table with one row per record of the teach data and shows the file name above
 * it. The constructor looks up the widgets and fills the table at once; DispTchFileTblWgt_View can
 * be called again to rebuild it from the same data. The table is sortable, so each row's name cell
 * remembers which record it came from.
 */
#include "ui/teaching/Position.h"

#include "teach/temp_teach_data.h"
#include "ui/widgets/form_loader.h"
#include "ui/teaching/teaching_page_texts.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace pendant {

namespace {

constexpr std::size_t kNamePlace = 1;

// Counts columns from 0 and takes two blocks of six, 5 to 10 and 13 to 18, whose numbers are
// right-aligned so that they line up.
bool is_coordinate_place(std::size_t place) { return (place >= 5 && place <= 10) || (place >= 13 && place <= 18); }

// Never returns null: a null form and a missing widget both throw FormError.
template <class T>
T* find_in(QWidget* form, const char* name) {
    auto* found = form != nullptr ? form->findChild<T*>(QLatin1String(name)) : nullptr;
    if (found == nullptr)
        throw ui::FormError(std::string("viewer: widget \"") + name + "\" is missing from the main form");
    return found;
}

}  // namespace

PosList::PosList(QWidget* form, teach::tempTeachData* td, const QString& file_name) : td_(td), file_name_(file_name) {
    // Without teach data the widget pointers stay null, which is why DispTchFileTblWgt_View makes
    // the same check.
    if (td_ == nullptr) return;
    table_ = find_in<QTableWidget>(form, "tchFileTblWgt_View");
    file_edit_ = find_in<QLineEdit>(form, "tchFileNameEdit");
    // Looked up without find_in because this field is optional; a form without it still works.
    viewer_file_edit_ = form->findChild<QLineEdit*>(QStringLiteral("viewerFileNameEdit"));
    DispTchFileTblWgt_View();
}

void PosList::DispTchFileTblWgt_View() {
    if (td_ == nullptr) return;
    // With sorting on, setting a cell in the sorted column could move the row at once, and its
    // remaining cells would land in another record's row.
    table_->setSortingEnabled(false);
    table_->clear();
    const auto& labels = teach::tempTeachData::get_dispLabels();
    const auto& centering = teach::tempTeachData::get_centering();
    QStringList headers;
    for (const std::string_view label : labels)
        headers << QString::fromUtf8(label.data(), static_cast<int>(label.size()));
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drops the rows of an earlier fill, so a repeated call does not list the records twice.
    table_->setRowCount(0);

    const auto rows = td_->get_dispDataFrameList();
    for (const auto& values : rows) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        table_->setRowHeight(row, kRowHeight);
        // A record with fewer values than labels leaves its last cells empty, and surplus values
        // are ignored.
        for (std::size_t c = 0; c < labels.size() && c < values.size(); ++c) {
            auto* item = new QTableWidgetItem(viewer_cell_text(labels[c], values[c]));
            if (is_coordinate_place(c)) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } else if (centering[c]) {
                item->setTextAlignment(Qt::AlignCenter);
            }
            // Rows are added in data order, so `row` is still the record's index here: the third
            // record stores 2 and keeps it wherever sorting moves it.
            if (c == kNamePlace) item->setData(kRecordRole, row);
            table_->setItem(row, static_cast<int>(c), item);
        }
    }
    table_->resizeColumnsToContents();
    // Turning sorting on sorts at once: by "idx", ascending, until the operator picks a header.
    table_->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    table_->setSortingEnabled(true);

    const QString look = QStringLiteral(
        "font-family: \"esamanru\"; font-weight: bold; font-size: 14pt; "
        "color: #000000; background: transparent; border: none;");
    file_edit_->setText(file_name_);
    file_edit_->setStyleSheet(look);
    // The viewer page carries its own copy of the name beside its title.
    if (viewer_file_edit_ != nullptr) {
        viewer_file_edit_->setText(file_name_);
        viewer_file_edit_->setStyleSheet(look);
    }
}

}  // namespace pendant
