// TeachingPage: the target fields, the modified mark, replace and the coordinate view choice.
#include "ui/teaching_page.h"

#include "common/python_float.h"
#include "common/app_log.h"
#include "teach/temp_teach_data.h"
#include "ui/mainwindow.h"
#include "ui/style.h"
#include "ui/teach_panel.h"
#include "ui/teach_panel_link.h"
#include "ui/teaching_page_store.h"
#include "ui/teaching_page_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

namespace pendant {

namespace {

// These lists run in parallel with the column lists below: entry k of one belongs to entry k of
// the other. The rotations stand as Rz, Ry, Rx, and fill_target_fields uses the same k for
// pose.coords, so reordering one list alone would put values in the wrong fields.
constexpr const char* kCartesianFields[] = {"Tch_Target_X", "Tch_Target_Y", "Tch_Target_Z",
                                            "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
constexpr const char* kJointFields[] = {"Tch_Target_J1", "Tch_Target_J2", "Tch_Target_J3",
                                        "Tch_Target_J4", "Tch_Target_J5", "Tch_Target_J6"};
constexpr const char* kJointColumns[] = {"Jnt1", "Jnt2", "Jnt3", "Jnt4", "Jnt5", "Jnt6"};
constexpr const char* kCartesianColumns[] = {"PosX", "PosY", "PosZ", "PosRz", "PosRy", "PosRx"};

// Rounds to three decimals. The slider position comes from a logarithm and is then cut to an int;
// without rounding, a result such as 1.9999999999999998 would become 1 instead of 2.
double round3(double value) { return std::round(value * 1000.0) / 1000.0; }

}  // namespace

// Writes both the Cartesian and the joint fields straight from the current record's cells,
// whichever view is shown. A cell that holds no number appears as 0.
void TeachingPage::Teach_Set_TargetPosition() {
    const teach::TeachTable& table = window_.td->get_dataFrame();
    const std::size_t current = window_.td->getCurIndex();
    const auto number = [&](const char* column) { return table.at(current, column).number().value_or(0.0); };
    for (std::size_t k = 0; k < 6; ++k) {
        window_.widget<QLineEdit>(QLatin1String(kCartesianFields[k]))->setText(coordinate_text(number(kCartesianColumns[k])));
        window_.widget<QLineEdit>(QLatin1String(kJointFields[k]))->setText(coordinate_text(number(kJointColumns[k])));
    }
    const teach::TeachCell& posture = table.at(current, "PosPosture");
    const teach::TeachCell& multi = table.at(current, "PosMulti");
    // An integer cell is used as it is, while a cell holding a real number loses its fraction: 5.0
    // shows as 5. The multi-turn value below is treated the same way.
    window_.widget<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))
        ->setText(QString::number(posture.is_integer() ? posture.integer() : static_cast<std::int64_t>(number("PosPosture"))));
    window_.widget<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))
        ->setText(multiturn_text(multi.is_integer() ? multi.integer() : static_cast<std::int64_t>(number("PosMulti"))));
}

// Fills only the groups asked for, from the converted pose or joint list of the current record and
// not from single cells as Teach_Set_TargetPosition does. Posture and multi-turn belong to the
// Cartesian group, so a joint fill leaves them unchanged.
void TeachingPage::fill_target_fields(bool cartesian, bool joint) {
    if (cartesian) {
        const teach::CartesianPose pose = window_.td->getCurTD_PositionList();
        for (std::size_t k = 0; k < 6; ++k) {
            window_.widget<QLineEdit>(QLatin1String(kCartesianFields[k]))->setText(coordinate_text(pose.coords[k]));
        }
        window_.widget<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))->setText(QString::number(pose.posture));
        window_.widget<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))->setText(multiturn_text(pose.multi_turn));
    }
    if (joint) {
        const teach::JointAngles joints = window_.td->getCurTD_JointList();
        for (std::size_t k = 0; k < 6; ++k) {
            window_.widget<QLineEdit>(QLatin1String(kJointFields[k]))->setText(coordinate_text(joints[k]));
        }
    }
}

namespace {

bool checked(MainWindow& window, const char* name) { return window.widget<QRadioButton>(QLatin1String(name))->isChecked(); }

}  // namespace

// The four buttons form two pairs for the same choice, so either pair can name the view. Cartesian
// wins if the pairs disagree, and with no button checked nothing is filled.
void TeachingPage::updateTeachTargetWidget() {
    const bool cartesian = checked(window_, "tchReplaceCurrentCoord_1") || checked(window_, "tchReplaceCurrentCoord_3");
    const bool joint = !cartesian && (checked(window_, "tchReplaceCurrentCoord_2") || checked(window_, "tchReplaceCurrentCoord_4"));
    fill_target_fields(cartesian, joint);
}

void TeachingPage::rollbackTeachTargetWidget() {
    const bool joint_view = checked(window_, "tchReplaceCurrentCoord_2") || checked(window_, "tchReplaceCurrentCoord_4");
    const bool cartesian_view =
        !joint_view && (checked(window_, "tchReplaceCurrentCoord_1") || checked(window_, "tchReplaceCurrentCoord_3"));
    // The parameters are Cartesian first, then joint, so this refills the group that is not
    // chosen: with a joint button checked, the Cartesian fields are written from the current
    // record, and the other way round.
    fill_target_fields(joint_view, cartesian_view);
}

// Marks the shown name as modified with one trailing star, "P1" becoming "P1*", on the field and
// both labels. The early return keeps repeated edits from adding more stars, which matters because
// Replace_select takes off exactly one.
void TeachingPage::Teach_change_title() {
    auto* name = window_.widget<QLineEdit>(QStringLiteral("tchFilePosName"));
    if (name->text().endsWith(QLatin1Char('*'))) return;
    const QString marked = name->text() + QLatin1Char('*');
    name->setText(marked);
    window_.widget<QLabel>(QStringLiteral("label_27"))->setText(marked);
    window_.widget<QLabel>(QStringLiteral("label_29"))->setText(marked);
}

// Stores the current position in the chosen record after a confirmation. The steps run in a fixed
// order: write the record, make it current again, refill the fields, drop the modified mark, then
// save and upload. A missing message box counts as a refusal.
void TeachingPage::Replace_select() {
    ui::MsgBox* box = window_.msgBox();
    if (box == nullptr || box->Popup_MsgBox_Choice(QStringLiteral("Question"),
                                                   QStringLiteral("Are you sure to save Current Position?")) !=
                              QMessageBox::Yes) {
        return;
    }
    // Checked before anything is stored, because current_record_place further down throws when no
    // row is current.
    if (table_->currentRow() < 0 || table_->currentItem() == nullptr) {
        window_.show_error_notice(QStringLiteral("Select Your Data"));
        return;
    }
    const QString tool_text = window_.widget<QLineEdit>(QStringLiteral("Tch_Select_Tool"))->text();
    // The tool is taken from the field's text, so what is stored is what the user sees there; a
    // text without digits stores 0.
    const std::int64_t tool = tool_number_from_text(tool_text);
    LOG_INFO("strToolNo={},toolNo={}", tool_text.toStdString(), tool);

    try {
        window_.td->replace(tool);
    } catch (const teach::TeachWriteError& e) {
        // The record holds the taught values but the file could not be written: nothing is sent.
        LOG_WARNING("Replace_select: {}", e.what());
        box->Popup_MsgBox_show(QStringLiteral("ERR!"), save_failed_text(QString::fromStdString(e.what())));
        return;
    }
    // The row's own record is made current again before the refill, so the fields show this record
    // whatever index was current after the replace.
    window_.td->setCurIndex(static_cast<std::size_t>(current_record_place()));
    updateTeachTargetWidget();
    // Writes both groups, so the fields of the view not on show also follow the replaced record.
    Teach_Set_TargetPosition();

    auto* name = window_.widget<QLineEdit>(QStringLiteral("tchFilePosName"));
    if (name->text().endsWith(QLatin1Char('*'))) {
        const QString plain = name->text().chopped(1);
        name->setText(plain);
        window_.widget<QLabel>(QStringLiteral("label_27"))->setText(plain);
        window_.widget<QLabel>(QStringLiteral("label_29"))->setText(plain);
    }
    // Saved once more after the refill, then sent: the controller gets exactly what was taught.
    save_and_upload(window_, getfname, true, "Replace_select");
    LOG_INFO("Teach Replace: {}", name->text().toStdString());
}

// Brings the page and the jog state to one coordinate choice: 0 is Cartesian and 1 is joint.
// Choices 2 and 3 count only for the first button pair and force speed mode; other values are
// logged and change nothing. first_pair also decides whether the pitch button is touched.
void TeachingPage::apply_coordinate_choice(int choice, bool first_pair) {
    const auto radio = [this](const char* name) { return window_.widget<QRadioButton>(QLatin1String(name)); };
    const auto show = [this](const char* stack, const char* page) {
        window_.widget<QStackedWidget>(QLatin1String(stack))->setCurrentWidget(window_.widget<QWidget>(QLatin1String(page)));
    };
    auto* slider = window_.widget<QSlider>(QStringLiteral("tchPosSpd"));
    auto* pitch_value = window_.widget<QLabel>(QStringLiteral("tchPchValue"));
    if (choice == 0 || choice == 1) {
        if (first_pair) {
            // Choices 2 and 3 switch this button off, so coming back to 0 or 1 has to switch it on
            // again and restore pitch mode if it was the last one used.
            radio("tchPchBtn")->setEnabled(true);
            if (jog_.last_pitch_mode()) {
                radio("tchPchBtn")->setChecked(true);
                // Called by hand because setChecked does not emit clicked, so the jog state would
                // otherwise not learn of the change.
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
        show("tchCurPosBox", cartesian ? "tchCurXYPage" : "tchCurJntPage");
        show("tchTargetPosBox", cartesian ? "tchTargetXYPage" : "tchTargetJntPage");
        // Both pairs are checked together so that the two views of the choice stay in step,
        // whichever pair the user pressed.
        radio(cartesian ? "tchReplaceCurrentCoord_1" : "tchReplaceCurrentCoord_2")->setChecked(true);
        radio(cartesian ? "tchReplaceCurrentCoord_3" : "tchReplaceCurrentCoord_4")->setChecked(true);
        jog_.set_cartesian_mode(cartesian);
        if (jog_.pitch_mode()) {
            const double pitch = cartesian ? jog_.pitch_cp() : jog_.pitch_jnt();
            // The slider counts powers of ten above a base, so the pitch must be above zero.
            // Cartesian pitches 0.1, 1 and 10 over 0.01 give 1, 2 and 3; joint pitches 0.01 to 10
            // over 0.001 give 1 to 4.
            const double value = round3(std::log10(pitch / (cartesian ? 0.01 : 0.001)));
            // The joint range is widened before the value is set, as the slider would otherwise
            // clamp 4 to 3. The Cartesian range is narrowed only after the value is set, so a
            // slider standing at 4 goes straight to its new place and is not first clamped to 3.
            if (!cartesian) slider->setRange(1, 4);
            slider->setValue(static_cast<int>(value));
            pitch_value->setText(QString::fromStdString(python_float_repr(pitch)));
            if (cartesian) slider->setRange(1, 3);
            slider->setSingleStep(1);
            slider->setPageStep(1);
        }
    } else if (first_pair && (choice == 2 || choice == 3)) {
        radio("tchSpdBtn")->setChecked(true);
        radio("tchPchBtn")->setEnabled(false);
        jog_.Teach_spdradiobutton_clicked();
    } else {
        LOG_INFO("Not Defined Option");
    }
}

// Takes the choice from the tab index when a tab change caused the call, otherwise from the first
// button pair. With neither button checked it stays -1, which is only logged.
void TeachingPage::Teach_coordinate_changed(bool from_tab) {
    jog_.activateAsyncm();
    auto* tabs = window_.widget<QTabWidget>(QStringLiteral("tabWidget_3"));
    int choice = -1;
    if (from_tab) {
        choice = tabs->currentIndex();
    } else if (checked(window_, "tchReplaceCurrentCoord_1")) {
        choice = 0;
    } else if (checked(window_, "tchReplaceCurrentCoord_2")) {
        choice = 1;
    }
    apply_coordinate_choice(choice, true);
    // The call above has just enabled the pitch button for choice 0 or 1. While tab 2 or 3 is
    // open, this second pass turns it off again and returns to speed mode, but keeps the
    // coordinate view just chosen.
    if (!from_tab && (tabs->currentIndex() == 2 || tabs->currentIndex() == 3)) apply_coordinate_choice(2, true);
    jog_.Teach_dialradiobutton_clicked();
}

// The same for the second button pair. It neither looks at the tabs nor changes the pitch button,
// since first_pair is false.
void TeachingPage::Teach_coordinate_changed_2() {
    int choice = -1;
    if (checked(window_, "tchReplaceCurrentCoord_3")) {
        choice = 0;
    } else if (checked(window_, "tchReplaceCurrentCoord_4")) {
        choice = 1;
    }
    apply_coordinate_choice(choice, false);
    jog_.Teach_dialradiobutton_clicked();
}

}  // namespace pendant
