// The target record list of the jog engine: adding the target fields as a row, moving rows
// up and down, removing a row's data, clearing the list, and the copy the path check reads.
#include "ui/jog/jog.h"

#include "motion/motion_values.h"

#include <QTableWidgetItem>

#include <cmath>

namespace pendant {
namespace {

QTableWidgetItem* centred(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

}  // namespace

std::array<QString, RECORD_COLUMNS> jog::record_row(int row) const {
    auto* table = widget<QTableWidget>("tchRecordTable");
    std::array<QString, RECORD_COLUMNS> cells;
    for (int c = 0; c < RECORD_COLUMNS; ++c) {
        const QTableWidgetItem* item = table->item(row, c);
        cells[static_cast<std::size_t>(c)] = item != nullptr ? item->text() : QString();
    }
    return cells;
}

void jog::set_record_row(int row, const std::array<QString, RECORD_COLUMNS>& cells) {
    auto* table = widget<QTableWidget>("tchRecordTable");
    for (int c = 0; c < RECORD_COLUMNS; ++c) table->setItem(row, c, centred(cells[static_cast<std::size_t>(c)]));
}

void jog::sync_record_rows() {
    auto* table = widget<QTableWidget>("tchRecordTable");
    std::vector<RecordRow> rows;
    rows.reserve(static_cast<std::size_t>(table->rowCount()));
    for (int r = 0; r < table->rowCount(); ++r) {
        const auto cells = record_row(r);
        RecordRow row;
        for (std::size_t c = 0; c < row.size(); ++c) row[c] = cells[c].toStdString();
        rows.push_back(std::move(row));
    }
    path_.set_rows(std::move(rows));
}

void jog::Teach_add_target_tchReplacePage() {
    const TargetFieldTexts fields = target_fields();
    const bool cartesian = state_.mode == MODE_CPMOVE;
    std::array<QString, RECORD_COLUMNS> cells;
    // Read every coordinate before the row is added, so a field that is not a number adds
    // nothing instead of a half-filled row.
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string& text = cartesian ? fields.cartesian[i] : fields.joints[i];
        double value = 0;
        try {
            value = parse_real(text);
        } catch (const FieldParseError&) {
            value = NAN;
        }
        // "nan" and "inf" read as numbers, but no motion can go there: refused here, where
        // they were typed, not only later by the path check.
        if (!std::isfinite(value)) {
            notice("ERR!", "Target Position Error");
            return;
        }
        cells[static_cast<std::size_t>(RECORD_X_J1_IDX) + i] = QString::fromStdString(fixed3(value));
    }
    auto* table = widget<QTableWidget>("tchRecordTable");
    const int row = table->rowCount();
    const QString name = widget<QLineEdit>("tchFilePosName")->text();
    cells[RECORD_NAME_IDX] =
        name.isEmpty() || name.endsWith(QLatin1Char('*')) ? QStringLiteral("Target%1").arg(row + 1) : name;
    cells[RECORD_TYPE_IDX] = cartesian ? QStringLiteral("Position") : QStringLiteral("Joint");
    if (widget<QRadioButton>("tchLnrBtn_2")->isChecked()) {
        cells[RECORD_PATH_IDX] = QStringLiteral("Linear");
    } else if (widget<QRadioButton>("tchPTPBtn_2")->isChecked()) {
        cells[RECORD_PATH_IDX] = QStringLiteral("PTP");
    }
    cells[RECORD_POSTURE_IDX] = widget<QLineEdit>("Tch_Target_Posture_1")->text();
    cells[RECORD_CC_IDX] = widget<QLineEdit>("Tch_Target_Mt_1")->text();
    table->insertRow(row);
    table->setRowHeight(row, 50);
    set_record_row(row, cells);
}

void jog::Teach_up_target() {
    auto* table = widget<QTableWidget>("tchRecordTable");
    const int r = table->currentRow();
    const int c = table->currentColumn();
    if (r <= 0 || r >= table->rowCount()) return;
    const auto above = record_row(r - 1);
    set_record_row(r - 1, record_row(r));
    set_record_row(r, above);
    table->setCurrentCell(r - 1, c);
}

void jog::Teach_down_target() {
    auto* table = widget<QTableWidget>("tchRecordTable");
    const int r = table->currentRow();
    const int c = table->currentColumn();
    if (r < 0 || r + 1 >= table->rowCount()) return;
    const auto below = record_row(r + 1);
    set_record_row(r + 1, record_row(r));
    set_record_row(r, below);
    table->setCurrentCell(r + 1, c);
}

void jog::Teach_remove_target() {
    auto* table = widget<QTableWidget>("tchRecordTable");
    const int r = table->currentRow();
    if (r < 0 || r >= table->rowCount()) return;
    // Names stay in place: each row from r on takes the data of the row below.
    for (int i = r; i + 1 < table->rowCount(); ++i) {
        const auto below = record_row(i + 1);
        for (int c = RECORD_TYPE_IDX; c < RECORD_COLUMNS; ++c) {
            table->setItem(i, c, centred(below[static_cast<std::size_t>(c)]));
        }
    }
    table->removeRow(table->rowCount() - 1);
    state_.path.path_index = 0;
    state_.path.last_path_index = 0;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (table->rowCount() > 0) table->selectRow(0);
}

void jog::Teach_target_list_clear() {
    auto* table = widget<QTableWidget>("tchRecordTable");
    for (int r = table->rowCount() - 1; r >= 0; --r) table->removeRow(r);
    state_.path.path_index = 0;
    state_.path.last_path_index = 0;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (table->rowCount() > 0) table->selectRow(0);
}

}  // namespace pendant
