/*
 * Runs the dialog that turns the taught position selected on the main form into a new row of the
 * target table. AT_Open makes that position the current record of the teach data, fills in the
 * labels and presets the radio buttons. The radio handlers keep the move type in step with the
 * target type, because a joint target goes with PTP. OK reads the same current record again, so it
 * must not change while the dialog is open; the row takes its kind from the radio buttons and its
 * numbers from the record.
 */
#include "ui/jog/add_target.h"

#include "motion/jog_constants.h"
#include "motion/motion_values.h"
#include "teach/target_cells.h"
#include "teach/temp_teach_data.h"
#include "ui/shell/style.h"
#include "ui/widgets/dialog_window.h"
#include "ui/widgets/resource_paths.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidgetItem>

#include <cmath>
#include <optional>
#include <utility>

namespace pendant {
namespace {

// The order, with Rz before Rx, is shared with kCartesianLabels and with the columns of the target
// table, so all three have to change together.
constexpr const char* kCartesianColumns[] = {"PosX", "PosY", "PosZ", "PosRz", "PosRy", "PosRx"};
constexpr const char* kJointColumns[] = {"Jnt1", "Jnt2", "Jnt3", "Jnt4", "Jnt5", "Jnt6"};
constexpr const char* kCartesianLabels[] = {"AT_Target_X",  "AT_Target_Y",  "AT_Target_Z",
                                            "AT_Target_Rz", "AT_Target_Ry", "AT_Target_Rx"};
// The cell's text is the record's index in the teach data, which is used instead of the table's
// own row number.
constexpr int kOriginalIndexColumn = 19;  // column "i" of the position table

// Strict reading for values that go into a target: a missing column or a cell without a number
// throws and names the column.
double number_of(const teach::TeachRecord& record, const char* column) {
    const auto found = record.find(column);
    if (found == record.end()) throw std::runtime_error(std::string("the teach record has no column ") + column);
    const auto value = found->second.number();
    if (!value) throw std::runtime_error(std::string("the teach record's ") + column + " is not a number");
    return *value;
}

// The cast cuts off the fraction towards zero, so 2.9 becomes 2.
std::int64_t whole_of(const teach::TeachRecord& record, const char* column) {
    return static_cast<std::int64_t>(number_of(record, column));
}

// A coordinate as the dialog shows it: its value, or the cell itself when it is not a
// finite number (such a record cannot be added).
QString coordinate_label(const teach::TeachRecord& record, const char* column) {
    // Does not throw for a missing column, unlike number_of, so the dialog can still show an
    // incomplete record; the column then reads "-".
    const auto found = record.find(column);
    if (found == record.end()) return QStringLiteral("-");
    const std::optional<double> value = found->second.number();
    if (value && std::isfinite(*value)) return QString::fromStdString(fixed3(*value));
    return QString::fromStdString(found->second.display_text());
}

// The item has no owner until setItem hands it to the table.
QTableWidgetItem* centred(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

}  // namespace

// An empty forms_folder means the usual forms folder. The form's top widget has to be a QDialog,
// or the cast gives null.
Add_Target_Dialog::Add_Target_Dialog(QWidget* main_form, teach::tempTeachData& td, const QString& display_name,
                                     QWidget* parent, const QString& forms_folder)
    : main_form_(main_form),
      td_(td),
      form_(ui::Form::load(QStringLiteral("Add_Target.ui"), parent,
                           forms_folder.isEmpty() ? ui::forms_dir() : forms_folder)),
      dialog_(qobject_cast<QDialog*>(form_.root())) {
    dialog_->resize(414, 620);
    ui::make_pendant_dialog(*dialog_, QPoint(433, 90));
    // Throws when no position is selected, so construction ends here and no dialog is left to
    // show.
    AT_Open(display_name);
    QObject::connect(form_.get<QPushButton>(QStringLiteral("AT_Btn_OK")), &QPushButton::clicked, dialog_,
                     [this] { AT_Btn_OK_clicked(); });
    QObject::connect(form_.get<QPushButton>(QStringLiteral("AT_Btn_Cancel")), &QPushButton::clicked, dialog_,
                     [this] { AT_Btn_Cancel_clicked(); });
    QObject::connect(form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Pos")), &QRadioButton::clicked, dialog_,
                     [this] { AT_Radiobtn_Pos_clicked(); });
    QObject::connect(form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Jnt")), &QRadioButton::clicked, dialog_,
                     [this] { AT_Radiobtn_Jnt_clicked(); });
}

void Add_Target_Dialog::AT_Open(const QString& display_name) {
    form_.get<QLabel>(QStringLiteral("AT_PosName"))->setText(display_name);
    auto* table = main_form_->findChild<QTableWidget*>(QStringLiteral("tchFileTblWgt"));
    const int row = table == nullptr ? -1 : table->currentRow();
    const QTableWidgetItem* place = row < 0 ? nullptr : table->item(row, kOriginalIndexColumn);
    // Null covers three cases: the form has no position table, no row is current, or the row has
    // no cell in the index column.
    if (place == nullptr) throw NoCurrentPositionRow("select a row of the position table first");
    td_.setCurIndex(static_cast<std::size_t>(place->text().toULongLong()));
    const teach::TeachRecord& record = td_.getCurTeachData();

    auto* pos = form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Pos"));
    auto* jnt = form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Jnt"));
    auto* linear = form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Linear"));
    auto* ptp = form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_PTP"));
    // Each pair is one choice of two, independent of the other pair wherever the form puts
    // the four buttons: a tap on one button of a pair clears the other, and a tap on the
    // chosen one keeps it chosen.
    for (const auto& [first, second] : {std::pair{pos, jnt}, std::pair{linear, ptp}}) {
        // A button group is exclusive by default, and Qt then ignores setChecked(false) on the
        // chosen button. The choice moves only when the other button is checked, which the calls
        // below and in the radio handlers rely on.
        auto* pair = new QButtonGroup(dialog_);
        pair->addButton(first);
        pair->addButton(second);
    }
    // 1 is a position record and 2 a joint record. Type 1 leaves the move type as the form has it,
    // and any other value leaves all four buttons alone.
    const std::int64_t type = whole_of(record, "DataType");
    if (type == 1) {
        pos->setChecked(true);
        jnt->setChecked(false);
    } else if (type == 2) {
        pos->setChecked(false);
        jnt->setChecked(true);
        linear->setChecked(false);
        ptp->setChecked(true);
        // Comes after PTP is checked, because the group clears Linear only while Linear is still
        // checkable.
        linear->setCheckable(false);
    }
    // Both sets are shown whatever the record's type, since the user may still change it. For i =
    // 3, AT_Target_Rz shows PosRz and AT_Target_J4 shows Jnt4.
    for (std::size_t i = 0; i < 6; ++i) {
        form_.get<QLabel>(QString::fromLatin1(kCartesianLabels[i]))
            ->setText(coordinate_label(record, kCartesianColumns[i]));
        form_.get<QLabel>(QStringLiteral("AT_Target_J%1").arg(i + 1))
            ->setText(coordinate_label(record, kJointColumns[i]));
    }
    apply_looks();
}

void Add_Target_Dialog::apply_looks() {
    const QString buttons = QStringLiteral(
        "QPushButton { background-color: #203864; color: white; font: bold 20pt \"esamanru\"; border-radius: 5px; }"
        "QPushButton:pressed { background-color: #4472C4; }");
    form_.get<QPushButton>(QStringLiteral("AT_Btn_OK"))->setStyleSheet(buttons);
    form_.get<QPushButton>(QStringLiteral("AT_Btn_Cancel"))->setStyleSheet(buttons);
    const auto image = [](const char* name) {
        return QStringLiteral("url(%1)").arg(
            ui::image_path(QStringLiteral("QRadioButton/%1.png").arg(QLatin1String(name))));
    };
    // The six paths go into one arg call, which replaces all the places in a single pass; with
    // chained calls, a percent sign and digit inside a path could be taken for a place.
    const QString radio = QStringLiteral(
                              // As tall as a gloved finger needs and as wide as the form makes them, so that
                              // "Position" and "Linear" are read whole.
                              "QRadioButton { font: bold 14pt \"esamanru\"; min-height: 48px; max-height: 48px; }"
                              "QRadioButton:hover { background-color: #4472C4; }"
                              "QRadioButton::indicator { width: 25px; height: 25px; }"
                              "QRadioButton::indicator:unchecked { image: %1; }"
                              "QRadioButton::indicator:unchecked:hover { image: %2; }"
                              "QRadioButton::indicator:unchecked:pressed { image: %3; }"
                              "QRadioButton::indicator:checked { image: %4; }"
                              "QRadioButton::indicator:checked:hover { image: %5; }"
                              "QRadioButton::indicator:checked:pressed { image: %6; }")
                              .arg(image("QRadiobutton_unchecked"), image("QRadiobutton_unchecked_hover"),
                                   image("QRadiobutton_unchecked_pressed"), image("QRadiobutton_checked"),
                                   image("QRadiobutton_checked_hover"), image("QRadiobutton_checked_pressed"));
    for (const char* name : {"AT_Radiobtn_Pos", "AT_Radiobtn_Jnt", "AT_Radiobtn_Linear", "AT_Radiobtn_PTP"}) {
        form_.get<QRadioButton>(QString::fromLatin1(name))->setStyleSheet(radio);
    }
}

// Makes PTP the move type for a joint target and blocks Linear. last_radiobtn_path notes the
// choice found on entry, 0 for Linear and 1 for PTP, for AT_Radiobtn_Pos_clicked to use.
void Add_Target_Dialog::AT_Radiobtn_Jnt_clicked() {
    auto* linear = form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Linear"));
    auto* ptp = form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_PTP"));
    form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Jnt"))->setChecked(true);
    form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Pos"))->setChecked(false);
    if (linear->isChecked()) last_radiobtn_path = 0;
    if (ptp->isChecked()) last_radiobtn_path = 1;
    // PTP has to be checked first: while Linear is the chosen one, the group would not let it be
    // cleared. Linear is made uncheckable last, for the same reason as in AT_Open.
    ptp->setChecked(true);
    linear->setChecked(false);
    linear->setCheckable(false);
}

void Add_Target_Dialog::AT_Radiobtn_Pos_clicked() {
    auto* linear = form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Linear"));
    auto* ptp = form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_PTP"));
    form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Pos"))->setChecked(true);
    form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Jnt"))->setChecked(false);
    // Must come before setChecked, which does nothing on a button that is not checkable.
    linear->setCheckable(true);
    // With 0, checking Linear clears PTP through the group; with 1, the first call changes nothing
    // and checking PTP clears Linear.
    linear->setChecked(last_radiobtn_path == 0);
    ptp->setChecked(last_radiobtn_path == 1);
}

// Adds one row at the end of the target table and closes. A refused record brings up the reason
// and closes the dialog as well, with the table unchanged.
void Add_Target_Dialog::AT_Btn_OK_clicked() {
    auto* table = main_form_->findChild<QTableWidget*>(QStringLiteral("tchRecordTable"));
    if (table == nullptr) throw std::runtime_error("the main form has no tchRecordTable");
    const teach::TeachRecord& record = td_.getCurTeachData();
    // Refused before the row exists: a record that cannot be a target adds nothing.
    if (const auto refusal = teach::target_refusal(record)) {
        ui::MsgBox(dialog_).Popup_MsgBox(QStringLiteral("ERR!"), QString::fromStdString(*refusal));
        dialog_->close();
        return;
    }
    // The items set below need existing cells. The table is only widened, so extra columns stay.
    if (table->columnCount() < RECORD_COLUMNS) table->setColumnCount(RECORD_COLUMNS);
    // The row count before the insert is the index of the new last row: with 4 rows, the new one
    // is row 4.
    const int row = table->rowCount();
    table->insertRow(row);
    table->setRowHeight(row, 50);
    const auto name = record.find("PositionName");
    const auto array = record.find("Array");
    // Stands in for the index when the record has no Array column, so _fn_PositionName still gets
    // a cell holding a number.
    const teach::TeachCell no_index{std::int64_t{-1}};
    table->setItem(row, RECORD_NAME_IDX,
                   centred(QString::fromStdString(teach::tempTeachData::_fn_PositionName(
                       name != record.end() ? name->second : teach::TeachCell(""),
                       array != record.end() ? array->second : no_index))));
    // With neither button checked, the row gets no path cell.
    if (form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Linear"))->isChecked()) {
        table->setItem(row, RECORD_PATH_IDX, centred(QStringLiteral("Linear")));
    } else if (form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_PTP"))->isChecked()) {
        table->setItem(row, RECORD_PATH_IDX, centred(QStringLiteral("PTP")));
    }
    const bool position = form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Pos"))->isChecked();
    const bool joint = form_.get<QRadioButton>(QStringLiteral("AT_Radiobtn_Jnt"))->isChecked();
    // The radio choice decides here, not the record's DataType: a record taught as a position can
    // be added as a joint target from its Jnt columns.
    if (position || joint) {
        table->setItem(row, RECORD_TYPE_IDX, centred(position ? QStringLiteral("Position") : QStringLiteral("Joint")));
        for (std::size_t i = 0; i < 6; ++i) {
            // The six value columns serve both types. For i = 3, the cell at RECORD_X_J1_IDX + 3
            // holds PosRz for a position or Jnt4 for a joint target, through fixed3 like the
            // labels.
            const double value = number_of(record, position ? kCartesianColumns[i] : kJointColumns[i]);
            table->setItem(row, RECORD_X_J1_IDX + static_cast<int>(i), centred(QString::fromStdString(fixed3(value))));
        }
        // Posture and multiturn come from the Pos columns for a joint target too, so the record
        // needs both as numbers whichever type is chosen.
        table->setItem(row, RECORD_POSTURE_IDX, centred(QString::number(whole_of(record, "PosPosture"))));
        table->setItem(row, RECORD_CC_IDX,
                       centred(QString::fromStdString(multiturn_text(whole_of(record, "PosMulti")))));
    }
    dialog_->close();
}

// Adds no row, but the teach data's current index stays on the record that AT_Open selected.
void Add_Target_Dialog::AT_Btn_Cancel_clicked() { dialog_->close(); }

}  // namespace pendant
