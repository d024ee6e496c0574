// TeachPanel: move-mode radio rules, field looks and the panel's initial state.
#include "ui/teaching/teach_panel.h"

#include "common/app_log.h"
#include "ui/shell/window_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

namespace pendant {

namespace {

QString field_look(const char* colour) {
    return QStringLiteral(
               "font-family: \"esamanru\"; font-weight: bold; font-size: 14pt; color: %1; "
               "background: transparent; border: none;")
        .arg(QLatin1String(colour));
}

}  // namespace

TeachPanelWidgets TeachPanelWidgets::look_up(const WindowFrame& window) {
    TeachPanelWidgets w;
#define PENDANT_LOOK_UP(member) PENDANT_LOOK_UP_WIDGET(window, w, member)
    PENDANT_LOOK_UP(tchMoveToHome);
    PENDANT_LOOK_UP(tchMoveToEncReset);
    PENDANT_LOOK_UP(tchMoveToHandAlign);
    PENDANT_LOOK_UP(tchRecordTable);
    PENDANT_LOOK_UP(tabWidget_3);
    PENDANT_LOOK_UP(Tch_IO_Control);
    PENDANT_LOOK_UP(tchPosBox);
    PENDANT_LOOK_UP(tchPchValue);
    PENDANT_LOOK_UP(tchLnrBtn);
    PENDANT_LOOK_UP(tchLnrBtn_2);
    PENDANT_LOOK_UP(tchPTPBtn);
    PENDANT_LOOK_UP(tchPTPBtn_2);
    PENDANT_LOOK_UP(tchFilePosName);
    PENDANT_LOOK_UP(tchFileNameEdit);
    PENDANT_LOOK_UP(Tch_Select_Tool);
#undef PENDANT_LOOK_UP
    return w;
}

void TeachPanel::apply_looks() {
    // Reference moves: the caption sits under the big icon.
    const std::pair<QPushButton*, const char*> captions[] = {
        {ui_.tchMoveToHome, "Home\nPosition"},
        {ui_.tchMoveToEncReset, "Encoder\nReset Position"},
        {ui_.tchMoveToHandAlign, "Hand\nAlignment"},
    };
    for (const auto& [button, caption] : captions) {
        button->setText(QStringLiteral("\n\n\n") + QLatin1String(caption));
    }
    QTableWidget* records = ui_.tchRecordTable;
    const int widths[] = {100, 75, 60, 80, 80, 80, 80, 80, 80, 60, 100};
    for (int column = 0; column < records->columnCount() && column < 11; ++column) {
        records->setColumnWidth(column, widths[column]);
    }
    ui_.tabWidget_3->setCurrentIndex(1);
    ui_.Tch_IO_Control->setCurrentIndex(0);
    ui_.tchPosBox->setCurrentIndex(1);
    ui_.tchPchValue->setStyleSheet(field_look("#000000"));
}

void TeachPanel::Teach_Activate_Spd_RadioBtn() { ui_.tchPchValue->setStyleSheet(field_look("#000000")); }

void TeachPanel::Teach_Activate_Pch_RadioBtn() {
    ui_.tchPchValue->setStyleSheet(field_look("#000000"));
    LOG_INFO("pch clicked");
}

void TeachPanel::Teach_Activate_Moveto_RadioBtn() {
    for (QRadioButton* linear : {ui_.tchLnrBtn, ui_.tchLnrBtn_2}) {
        linear->setCheckable(true);
        linear->setEnabled(true);
    }
    QRadioButton* restored[] = {ui_.tchPTPBtn, ui_.tchPTPBtn_2};
    if (last_radiobtn == 0) {
        restored[0] = ui_.tchLnrBtn;
        restored[1] = ui_.tchLnrBtn_2;
    }
    for (QRadioButton* button : restored) button->setChecked(true);
}

namespace {

void allow_point_to_point_only(const TeachPanelWidgets& widgets) {
    for (QRadioButton* linear : {widgets.tchLnrBtn, widgets.tchLnrBtn_2}) {
        // An exclusive radio button cannot be unchecked directly while it is checked.
        linear->setAutoExclusive(false);
        linear->setChecked(false);
        linear->setAutoExclusive(true);
        linear->setCheckable(false);
        linear->setEnabled(false);
    }
    for (QRadioButton* point_to_point : {widgets.tchPTPBtn, widgets.tchPTPBtn_2}) point_to_point->setChecked(true);
}

}  // namespace

void TeachPanel::Teach_Deactivate_RadioBtn() {
    if (ui_.tchLnrBtn->isChecked()) {
        last_radiobtn = 0;
    } else if (ui_.tchPTPBtn->isChecked()) {
        last_radiobtn = 1;
    }
    allow_point_to_point_only(ui_);
}

void TeachPanel::Teach_Deactivate_RadioBtn_2() {
    if (ui_.tchLnrBtn_2->isChecked()) {
        last_radiobtn = 0;
    } else if (ui_.tchPTPBtn_2->isChecked()) {
        last_radiobtn = 1;
    }
    allow_point_to_point_only(ui_);
}

void TeachPanel::Teach_enable_tchfile_pos() {
    QLineEdit* name = ui_.tchFilePosName;
    name->setEnabled(true);
    name->setStyleSheet(field_look("#000000"));
}

void TeachPanel::Teach_disable_tchfile_pos() {
    QLineEdit* name = ui_.tchFilePosName;
    name->setEnabled(false);
    name->setText(QStringLiteral("Position Data Name*"));
    name->setStyleSheet(field_look("#A6A6A6"));
}

void TeachPanel::Teach_enable_tchfile_file() { ui_.tchFileNameEdit->setStyleSheet(field_look("#000000")); }

}  // namespace pendant
