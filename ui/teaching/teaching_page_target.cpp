// TeachingPage: the target fields, the modified mark, replace and the coordinate view choice.
#include "ui/teaching/teaching_page.h"

#include "common/python_float.h"
#include "common/app_log.h"
#include "teach/temp_teach_data.h"
#include "ui/shell/window_frame.h"
#include "ui/shell/style.h"
#include "ui/teaching/teach_panel.h"
#include "ui/teaching/teach_panel_link.h"
#include "ui/teaching/teaching_page_store.h"
#include "ui/teaching/teaching_page_texts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

namespace pendant {

namespace {

// Paired by index with the fields from joint_target_fields(), so the two orders must match: entry
// 0, Jnt1, fills field 0.
constexpr const char* kJointColumns[] = {"Jnt1", "Jnt2", "Jnt3", "Jnt4", "Jnt5", "Jnt6"};
// Paired the same way with cartesian_target_fields(). The rotations run Rz, Ry, Rx, so sorting
// these names would put angles into the wrong fields.
constexpr const char* kCartesianColumns[] = {"PosX", "PosY", "PosZ", "PosRz", "PosRy", "PosRx"};

double round3(double value) { return std::round(value * 1000.0) / 1000.0; }

// A coordinate of the current record as its target field shows it. A cell that is not a
// finite number leaves the field empty, marked "not a number": no motion can read a target
// from it, and it never reads as 0.
void show_target_cell(QLineEdit& field, const teach::TeachCell& cell) {
    const std::optional<double> value = cell.number();
    // Set for good values too, since Qt shows a placeholder only while the field is empty; the
    // next call with a finite number needs no reset.
    field.setPlaceholderText(QStringLiteral("not a number"));
    field.setText(value && std::isfinite(*value) ? coordinate_text(*value) : QString());
}

}  // namespace

// Fills both coordinate sets, whichever view is chosen, straight from the data table at the
// current index, whereas fill_target_fields reads the current record and fills only the sets asked
// for.
void TeachingPage::Teach_Set_TargetPosition() {
    const teach::TeachTable& table = window_.td->get_dataFrame();
    const std::size_t current = window_.td->getCurIndex();
    const auto number = [&](const char* column) { return table.at(current, column).number().value_or(0.0); };
    const auto cartesian_fields = ui_.cartesian_target_fields();
    const auto joint_fields = ui_.joint_target_fields();
    for (std::size_t k = 0; k < 6; ++k) {
        show_target_cell(*cartesian_fields[k], table.at(current, kCartesianColumns[k]));
        show_target_cell(*joint_fields[k], table.at(current, kJointColumns[k]));
    }
    const teach::TeachCell& posture = table.at(current, "PosPosture");
    const teach::TeachCell& multi = table.at(current, "PosMulti");
    // A posture stored as an integer is shown as it is. Another number is cut toward zero (2.0
    // shows 2), and a cell without a number shows 0, unlike a coordinate, which is left empty.
    ui_.Tch_Target_Posture_1->setText(
        QString::number(posture.is_integer() ? posture.integer() : static_cast<std::int64_t>(number("PosPosture"))));
    ui_.Tch_Target_Mt_1->setText(
        multiturn_text(multi.is_integer() ? multi.integer() : static_cast<std::int64_t>(number("PosMulti"))));
}

void TeachingPage::fill_target_fields(bool cartesian, bool joint) {
    const teach::TeachRecord& record = window_.td->getCurTeachData();
    // Throws when the record lacks the column, so a missing column is not mistaken for a cell
    // without a number. The spelled-out return type keeps this a reference; a deduced one would
    // copy each cell.
    const auto cell = [&](const char* column) -> const teach::TeachCell& {
        const auto found = record.find(column);
        if (found == record.end()) throw std::runtime_error(std::string("the teach record has no column ") + column);
        return found->second;
    };
    if (cartesian) {
        const auto fields = ui_.cartesian_target_fields();
        for (std::size_t k = 0; k < 6; ++k) show_target_cell(*fields[k], cell(kCartesianColumns[k]));
        ui_.Tch_Target_Posture_1->setText(QString::number(cell("PosPosture").integer()));
        ui_.Tch_Target_Mt_1->setText(multiturn_text(cell("PosMulti").integer()));
    }
    if (joint) {
        const auto fields = ui_.joint_target_fields();
        for (std::size_t k = 0; k < 6; ++k) show_target_cell(*fields[k], cell(kJointColumns[k]));
    }
}

// Refills only the coordinate set the radio buttons choose. Cartesian wins if either of its
// buttons is checked, and with no button checked no field changes.
void TeachingPage::updateTeachTargetWidget() {
    const bool cartesian = ui_.tchReplaceCurrentCoord_1->isChecked() || ui_.tchReplaceCurrentCoord_3->isChecked();
    const bool joint =
        !cartesian && (ui_.tchReplaceCurrentCoord_2->isChecked() || ui_.tchReplaceCurrentCoord_4->isChecked());
    fill_target_fields(cartesian, joint);
}

void TeachingPage::rollbackTeachTargetWidget() {
    const bool joint_view = ui_.tchReplaceCurrentCoord_2->isChecked() || ui_.tchReplaceCurrentCoord_4->isChecked();
    const bool cartesian_view =
        !joint_view && (ui_.tchReplaceCurrentCoord_1->isChecked() || ui_.tchReplaceCurrentCoord_3->isChecked());
    fill_target_fields(joint_view, cartesian_view);
}

void TeachingPage::Teach_change_title() {
    QLineEdit* name = ui_.tchFilePosName;
    // At most one star may be present, because Replace_select removes a single character when it
    // clears the mark.
    if (name->text().endsWith(QLatin1Char('*'))) return;
    const QString marked = name->text() + QLatin1Char('*');
    name->setText(marked);
    ui_.label_27->setText(marked);
    ui_.label_29->setText(marked);
}

void TeachingPage::Replace_select() {
    ui::MsgBox* box = window_.msgBox();
    if (box == nullptr ||
        box->Popup_MsgBox_Choice(QStringLiteral("Question"),
                                 QStringLiteral("Are you sure to save Current Position?")) != QMessageBox::Yes) {
        return;
    }
    // Checked before anything changes, as current_record_place further down throws when no row is
    // current.
    if (ui_.tchFileTblWgt->currentRow() < 0 || ui_.tchFileTblWgt->currentItem() == nullptr) {
        window_.show_error_notice(QStringLiteral("Select Your Data"));
        return;
    }
    // The position taught is the one the status poller last read: only a live one is taken.
    if (!window_.motion_status().health.status_live()) {
        LOG_WARNING("Replace_select: refused, the controller status is not live");
        window_.show_error_notice(QString::fromLatin1(kNoLivePositionText));
        return;
    }
    // The tool the controller has (the position was read with it), not a choice it refused or
    // has not answered yet.
    const QString tool_text = ui_.Tch_Select_Tool->text();
    // The field's text goes only to the log; this number is what the record gets.
    const std::int64_t tool = panel_.controller_tool();
    LOG_INFO("strToolNo={},toolNo={}", tool_text.toStdString(), tool);

    // Taken after every refusal above, so a refused replace leaves no version behind, and before
    // replace() changes the data the version has to preserve.
    const KeptVersion kept = keep_previous_version(window_, getfname, "Replace");
    try {
        window_.td->replace(tool);
    } catch (const teach::TeachWriteError& e) {
        // The record holds the taught values but the file could not be written: nothing is sent.
        LOG_WARNING("Replace_select: {}", e.what());
        record_outcome(window_, kept, StoreOutcome::SaveFailed);
        box->Popup_MsgBox_show(QStringLiteral("ERR!"), save_failed_text(QString::fromStdString(e.what())));
        return;
    }
    // The index comes from the row's record-place cell, not from its visible row: with the table
    // sorted by name, row 0 may well be record 7.
    window_.td->setCurIndex(static_cast<std::size_t>(current_record_place()));
    // The chosen view is refilled from the current record first, then both views from the data
    // table, so the fields of the hidden view show the new values as well.
    updateTeachTargetWidget();
    Teach_Set_TargetPosition();

    QLineEdit* name = ui_.tchFilePosName;
    if (name->text().endsWith(QLatin1Char('*'))) {
        const QString plain = name->text().chopped(1);
        name->setText(plain);
        ui_.label_27->setText(plain);
        ui_.label_29->setText(plain);
    }
    // Saved once more after the refill, then sent: the controller gets exactly what was taught.
    // No second Replace until the controller has answered this one.
    QAbstractButton* replace = ui_.tchPosReplaceBtn;
    // The answer may arrive after the button is gone, so the callback holds it through a QPointer,
    // which turns null when the widget is destroyed.
    const StoreOutcome outcome = save_and_upload(window_, getfname, true, "Replace_select", &kept,
                                                 [replace = QPointer<QAbstractButton>(replace)](StoreOutcome) {
                                                     if (replace != nullptr) replace->setEnabled(true);
                                                 });
    // Disabled only for Uploading, the one outcome after which the callback runs and enables the
    // button again; after an immediate failure it would stay disabled.
    if (outcome == StoreOutcome::Uploading) replace->setEnabled(false);
    LOG_INFO("Teach Replace: {}", name->text().toStdString());
}

// Choice 0 is Cartesian and 1 is joint; 2 and 3 leave only speed jogging and count only for the
// first pair. Anything else, such as -1 for no button checked, is just logged. `first_pair` tells
// which pair of radio buttons asked, and only that pair may change the pitch button.
void TeachingPage::apply_coordinate_choice(int choice, bool first_pair) {
    QSlider* slider = ui_.tchPosSpd;
    QLabel* pitch_value = ui_.tchPchValue;
    if (choice == 0 || choice == 1) {
        if (first_pair) {
            // Undoes what choices 2 and 3 do below: the pitch button works again, and pitch mode
            // returns if it was the last one used.
            ui_.tchPchBtn->setEnabled(true);
            if (jog_.last_pitch_mode()) {
                ui_.tchPchBtn->setChecked(true);
                jog_.Teach_spdradiobutton_clicked();
            }
        }
        const bool cartesian = choice == 0;
        if (cartesian) {
            panel_.Teach_Activate_Moveto_RadioBtn();
        } else if (first_pair) {
            panel_.Teach_Deactivate_RadioBtn();
        } else {
            panel_.Teach_Deactivate_RadioBtn_2();
        }
        // Pages and both radio pairs are set together, so the two pairs cannot show different
        // coordinate views.
        ui_.tchCurPosBox->setCurrentWidget(cartesian ? ui_.tchCurXYPage : ui_.tchCurJntPage);
        ui_.tchTargetPosBox->setCurrentWidget(cartesian ? ui_.tchTargetXYPage : ui_.tchTargetJntPage);
        (cartesian ? ui_.tchReplaceCurrentCoord_1 : ui_.tchReplaceCurrentCoord_2)->setChecked(true);
        (cartesian ? ui_.tchReplaceCurrentCoord_3 : ui_.tchReplaceCurrentCoord_4)->setChecked(true);
        jog_.set_cartesian_mode(cartesian);
        if (jog_.pitch_mode()) {
            const double pitch = cartesian ? jog_.pitch_cp() : jog_.pitch_jnt();
            // Slider steps are powers of ten above a base of 0.01 (Cartesian) or 0.001 (joint): a
            // Cartesian pitch of 1.0 gives log10(100) = 2, a joint pitch of 1.0 gives log10(1000)
            // = 3.
            const double value = round3(std::log10(pitch / (cartesian ? 0.01 : 0.001)));
            // The joint range is widened before the value is set, since a slider still limited to
            // 3 would clamp step 4. The Cartesian range is narrowed only after its value is in
            // place.
            if (!cartesian) slider->setRange(1, 4);
            slider->setValue(static_cast<int>(value));
            pitch_value->setText(QString::fromStdString(python_float_repr(pitch)));
            if (cartesian) slider->setRange(1, 3);
            slider->setSingleStep(1);
            slider->setPageStep(1);
        }
    } else if (first_pair && (choice == 2 || choice == 3)) {
        ui_.tchSpdBtn->setChecked(true);
        ui_.tchPchBtn->setEnabled(false);
        jog_.Teach_spdradiobutton_clicked();
    } else {
        LOG_INFO("Not Defined Option");
    }
}

void TeachingPage::Teach_coordinate_changed(bool from_tab) {
    jog_.activateAsyncm();
    QTabWidget* tabs = ui_.tabWidget_3;
    int choice = -1;
    if (from_tab) {
        choice = tabs->currentIndex();
    } else if (ui_.tchReplaceCurrentCoord_1->isChecked()) {
        choice = 0;
    } else if (ui_.tchReplaceCurrentCoord_2->isChecked()) {
        choice = 1;
    }
    apply_coordinate_choice(choice, true);
    // With tab 2 or 3 open, a radio choice has just enabled the pitch button through the first
    // call; this second call disables it again and returns to speed mode.
    if (!from_tab && (tabs->currentIndex() == 2 || tabs->currentIndex() == 3)) apply_coordinate_choice(2, true);
    jog_.Teach_dialradiobutton_clicked();
}

// The second radio pair's counterpart of Teach_coordinate_changed: it looks at no tab and leaves
// the pitch button's enabled state alone.
void TeachingPage::Teach_coordinate_changed_2() {
    int choice = -1;
    if (ui_.tchReplaceCurrentCoord_3->isChecked()) {
        choice = 0;
    } else if (ui_.tchReplaceCurrentCoord_4->isChecked()) {
        choice = 1;
    }
    apply_coordinate_choice(choice, false);
    jog_.Teach_dialradiobutton_clicked();
}

}  // namespace pendant
