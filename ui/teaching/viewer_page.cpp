// ViewerPage: choosing, editing and saving cells of the viewer table.
#include "ui/teaching/viewer_page.h"

#include "common/app_log.h"
#include "common/guarded.h"
#include "device/device.h"
#include "teach/temp_teach_data.h"
#include "ui/teaching/Position.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/keypad.h"
#include "ui/shell/window_frame.h"
#include "ui/teaching/teach_restore.h"
#include "ui/teaching/teaching_page_store.h"
#include "ui/jog/posture_keypads.h"

#include <QAction>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <cmath>

namespace pendant {

namespace {

// These numbers are display columns of the viewer table and also indexes into
// tempTeachData::get_dispLabels(), which ViewerCellSaved uses to find the field to write. Moving a
// column means changing both together, along with the two tests below.
constexpr int kDescription = 2;
constexpr int kDateTime = 4;
constexpr int kPosture = 11;
constexpr int kMultiturn = 12;

// Two runs of six columns hold coordinates. The gap between them, 11 and 12, is kPosture and
// kMultiturn, which have pads and parsing rules of their own.
bool is_coordinate_place(int place) { return (place >= 5 && place <= 10) || (place >= 13 && place <= 18); }
bool is_fixed_place(int place) { return place == 0 || place == 1 || place == 3 || place == 4; }

// Compares by number when both cells have one, so a value stored as an integer equals the same
// value freshly parsed as a double. Otherwise the whole cells are compared.
bool same_value(const teach::TeachCell& stored, const teach::TeachCell& fresh) {
    const auto a = stored.number();
    const auto b = fresh.number();
    if (a && b) return *a == *b;
    return stored == fresh;
}

}  // namespace

// The window is the QObject parent and so deletes this page. The clock is a replaceable member, so
// a caller can supply fixed stamps.
ViewerPage::ViewerPage(WindowFrame& window, std::function<std::string()> teach_file_name)
    : QObject(&window), clock(pendant_clock_stamp), window_(window), teach_file_name_(std::move(teach_file_name)) {
    table_ = window_.widget<QTableWidget>(QStringLiteral("tchFileTblWgt_View"));
    edit_btn_ = window_.widget<QPushButton>(QStringLiteral("viewerEditBtn"));
}

ViewerPage::~ViewerPage() = default;

// Run once: the handlers are lambdas, so a second run would connect each of them again.
void ViewerPage::setup() {
    connect(table_, &QTableWidget::currentCellChanged, this,
            guarded("ViewerCellClicked", [this](int row, int column, int, int) { ViewerCellClicked(row, column); }));
    connect(edit_btn_, &QPushButton::clicked, this,
            guarded("ViewerEditBtnClicked", [this](bool) { ViewerEditBtnClicked(); }));
    // cellChanged also fires when code changes a cell, for example during a fill. ViewerCellSaved
    // therefore acts only while changeJustOneTime is 1.
    connect(table_, &QTableWidget::cellChanged, this,
            guarded("ViewerCellSaved", [this](int row, int column) { ViewerCellSaved(row, column); }));
    // Stays off until ViewerCellClicked sees an editable column become current.
    edit_btn_->setEnabled(false);
    // Between the file name and the edit button.
    add_changes_button(window_, edit_btn_->parentWidget(), QRect(846, 6, 160, 56), "viewerChangesBtn",
                       teach_file_name_);
    window_.widget<QAction>(QStringLiteral("actionViewer"))->setEnabled(false);
    table_->setDragEnabled(false);
    window_.widget<QStackedWidget>(QStringLiteral("viewBox"))
        ->setCurrentWidget(window_.widget<QWidget>(QStringLiteral("view")));
}

// Drops any edit in progress before the table is filled. Otherwise cellChanged signals from the
// fill could be taken for the operator's edit, and edit_item_ could point at an item that has been
// replaced.
void ViewerPage::PosList_fill() {
    edit_item_ = nullptr;
    changeJustOneTime = 0;
    PosList(window_.centralWidget(), window_.td.get(), QString::fromStdString(teach_file_name_()));
}

// The table reports row and column -1 when it loses its current cell, hence the test for a
// negative column.
void ViewerPage::ViewerCellClicked(int row, int column) {
    Crow = row;
    Ccolumn = column;
    edit_btn_->setEnabled(column >= 0 && !is_fixed_place(column));
}

// Notes which record is being edited, arms the save, then opens the pad that suits the column. The
// pad writes into the cell through the input target, and the resulting cellChanged brings
// ViewerCellSaved in to do the saving.
void ViewerPage::ViewerEditBtnClicked() {
    QTableWidgetItem* item = table_->item(Crow, Ccolumn);
    QTableWidgetItem* name = table_->item(Crow, 1);
    if (item == nullptr || name == nullptr || is_fixed_place(Ccolumn)) return;
    changeJustOneTime = 1;
    edit_item_ = item;
    edit_name_ = name->text();
    bool placed = false;
    // toInt leaves `placed` false when the name cell carries no record number. That case, or a
    // negative number, leaves edit_record_ empty, and ViewerCellSaved then refuses to save.
    const int place = name->data(PosList::kRecordRole).toInt(&placed);
    edit_record_ = placed && place >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(place)) : std::nullopt;
    window_.obj_target = ui::InputTarget::table_cell(table_, Crow, Ccolumn);
    const ui::InputTarget& target = window_.obj_target;
    if (is_coordinate_place(Ccolumn)) {
        if (window_.keypad() != nullptr) window_.keypad()->open(target);
    } else if (Ccolumn == kDescription) {
        if (window_.keyboard_qline() != nullptr) window_.keyboard_qline()->open(target);
    } else if (Ccolumn == kPosture) {
        // The lambda holds its own copy of the target, so the text still goes to this cell if
        // window_.obj_target is changed meanwhile.
        KeyPad_Posture(&window_, [target](const QString& text) { target.set_text(text); }).exec();
    } else if (Ccolumn == kMultiturn) {
        KeyPad_Multiturn(&window_, item->text(), [target](const QString& text) { target.set_text(text); }).exec();
    }
    // A pad closed without a change leaves nothing to save.
    if (edit_item_ == item) changeJustOneTime = 0;
    // ViewerCellSaved clears edit_item_ when it takes an edit, so finding it unchanged above means
    // that no write arrived.
    edit_item_ = nullptr;
}

std::optional<teach::TeachCell> ViewerPage::value_from_text(int place, const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    if (is_coordinate_place(place)) {
        const double value = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(value)) return std::nullopt;
        return teach::TeachCell(std::round(value * 1000.0) / 1000.0);
    }
    if (place == kMultiturn) {
        // Read as hexadecimal with or without the prefix: "0x1F" and "1f" both give 31. A bare
        // "0x" leaves no digits and is rejected.
        QString digits = trimmed;
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) digits.remove(0, 2);
        const qlonglong value = digits.toLongLong(&ok, 16);
        if (!ok || digits.isEmpty()) return std::nullopt;
        return teach::TeachCell(static_cast<std::int64_t>(value));
    }
    if (place == kPosture) {
        const qlonglong value = trimmed.toLongLong(&ok);
        if (!ok) return std::nullopt;
        return teach::TeachCell(static_cast<std::int64_t>(value));
    }
    // The description keeps the text as typed, outer spaces included, and may be empty.
    if (place == kDescription) return teach::TeachCell(text.toStdString());
    return std::nullopt;
}

void ViewerPage::ViewerCellSaved(int /*row*/, int /*column*/) {
    if (changeJustOneTime != 1) return;
    // Disarmed before anything else, because writing the new date into the table below fires
    // cellChanged again and would re-enter this function.
    changeJustOneTime = 0;
    QTableWidgetItem* item = edit_item_;
    edit_item_ = nullptr;
    if (item == nullptr) return;
    const int place = item->column();
    const QString text = item->text();

    teach::TeachTable& data = window_.td->get_dataFrame();
    // The record of the row the operator chose; a table filled from other teach data than
    // the current one (the name no longer matches) saves nothing.
    const std::optional<std::size_t> record = edit_record_;
    edit_record_.reset();
    // The range test comes first, so display_name is asked only about a record that exists. The
    // name test then catches a record number that now belongs to a different point.
    if (!record || *record >= data.row_count() ||
        QString::fromStdString(window_.td->display_name(*record)) != edit_name_) {
        LOG_INFO("ViewerCellSaved: the row of \"{}\" no longer shows its record; nothing saved",
                 edit_name_.toStdString());
        return;
    }
    const auto value = value_from_text(place, text);
    if (!value) {
        LOG_INFO("ViewerCellSaved: \"{}\" cannot be read for column {}; nothing saved", text.toStdString(), place);
        return;
    }
    const std::string label(teach::tempTeachData::get_dispLabels().at(static_cast<std::size_t>(place)));
    // An unchanged value ends here, with no version, new stamp or upload. Coordinates are compared
    // after rounding, so typing 12.3461 over a stored 12.346 counts as unchanged.
    if (data.has_column(label) && same_value(data.at(*record, label), *value)) return;

    const std::string file = teach_file_name_();
    // Must come before the first data.set, since it copies the teach data as the "before" side of
    // the recorded change.
    const KeptVersion kept = keep_previous_version(window_, file, "Viewer edit");
    data.set(*record, label, *value);
    // Taken once, so the record and the table cell show the same stamp.
    const std::string stamp = clock();
    data.set(*record, "DateTime", teach::TeachCell(stamp));
    if (QTableWidgetItem* date = table_->item(item->row(), kDateTime)) date->setText(QString::fromStdString(stamp));

    save_and_upload(window_, file, true, "ViewerCellSaved", &kept);
    LOG_INFO("{} is saved at {}", value->display_text(), edit_name_.toStdString());
}

}  // namespace pendant
