// TeachPanel: move-mode radio rules, field looks and the panel's initial state.
#include "ui/teach_panel.h"

#include "common/app_log.h"
#include "ui/mainwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

namespace pendant {

namespace {

// Carries the font along with the colour because setStyleSheet replaces a widget's whole sheet; a
// colour alone would drop the rest of the look.
QString field_look(const char* colour) {
    return QStringLiteral("font-family: \"esamanru\"; font-weight: bold; font-size: 14pt; color: %1; "
                          "background: transparent; border: none;")
        .arg(QLatin1String(colour));
}

}  // namespace

// Sets the captions, column widths and pages the panel starts with. A widget missing from the form
// makes widget() throw, and the steps after it are not run.
void TeachPanel::apply_looks() {
    // Reference moves: the caption sits under the big icon.
    const std::pair<const char*, const char*> captions[] = {
        {"tchMoveToHome", "Home\nPosition"},
        {"tchMoveToEncReset", "Encoder\nReset Position"},
        {"tchMoveToHandAlign", "Hand\nAlignment"},
    };
    for (const auto& [name, caption] : captions) {
        window_.widget<QPushButton>(QLatin1String(name))->setText(QStringLiteral("\n\n\n") + QLatin1String(caption));
    }
    auto* records = window_.widget<QTableWidget>(QStringLiteral("tchRecordTable"));
    const int widths[] = {100, 75, 60, 80, 80, 80, 80, 80, 80, 60, 100};
    // Bounded by the table and by the 11 widths, so a form with fewer columns is accepted: with
    // five columns, only 100, 75, 60, 80 and 80 are used.
    for (int column = 0; column < records->columnCount() && column < 11; ++column) {
        records->setColumnWidth(column, widths[column]);
    }
    // These pages are chosen by index, so reordering them in the form changes what is shown first.
    window_.widget<QTabWidget>(QStringLiteral("tabWidget_3"))->setCurrentIndex(1);
    window_.widget<QStackedWidget>(QStringLiteral("Tch_IO_Control"))->setCurrentIndex(0);
    window_.widget<QStackedWidget>(QStringLiteral("tchPosBox"))->setCurrentIndex(1);
    window_.widget<QLabel>(QStringLiteral("tchPchValue"))->setStyleSheet(field_look("#000000"));
}

void TeachPanel::Teach_Activate_Spd_RadioBtn() {
    window_.widget<QLabel>(QStringLiteral("tchPchValue"))->setStyleSheet(field_look("#000000"));
}

void TeachPanel::Teach_Activate_Pch_RadioBtn() {
    window_.widget<QLabel>(QStringLiteral("tchPchValue"))->setStyleSheet(field_look("#000000"));
    LOG_INFO("pch clicked");
}

// Undoes the Teach_Deactivate methods: linear moves become selectable again and the remembered
// mode is checked in both button pairs, whichever pair it was read from.
void TeachPanel::Teach_Activate_Moveto_RadioBtn() {
    for (const char* name : {"tchLnrBtn", "tchLnrBtn_2"}) {
        auto* linear = window_.widget<QRadioButton>(QLatin1String(name));
        // Must come before the setChecked call below, since Qt ignores setChecked on a button that
        // is not checkable.
        linear->setCheckable(true);
        linear->setEnabled(true);
    }
    const char* restored[] = {"tchPTPBtn", "tchPTPBtn_2"};
    // last_radiobtn is 0 for linear; other values restore point-to-point.
    if (last_radiobtn == 0) {
        restored[0] = "tchLnrBtn";
        restored[1] = "tchLnrBtn_2";
    }
    for (const char* name : restored) window_.widget<QRadioButton>(QLatin1String(name))->setChecked(true);
}

namespace {

// Forces point-to-point in both button pairs and locks the linear buttons. It overwrites the
// current choice, so callers record that first.
void allow_point_to_point_only(MainWindow& window) {
    for (const char* name : {"tchLnrBtn", "tchLnrBtn_2"}) {
        auto* linear = window.widget<QRadioButton>(QLatin1String(name));
        // An exclusive radio button cannot be unchecked directly while it is checked.
        linear->setAutoExclusive(false);
        linear->setChecked(false);
        // Exclusivity is turned back on so that checking one button of a group clears the other
        // again once linear is allowed.
        linear->setAutoExclusive(true);
        linear->setCheckable(false);
        linear->setEnabled(false);
    }
    for (const char* name : {"tchPTPBtn", "tchPTPBtn_2"}) window.widget<QRadioButton>(QLatin1String(name))->setChecked(true);
}

}  // namespace

// Remembers the mode shown by the first button pair, for Teach_Activate_Moveto_RadioBtn to
// restore, then locks both pairs. With neither button checked, the earlier remembered mode stays.
void TeachPanel::Teach_Deactivate_RadioBtn() {
    if (window_.widget<QRadioButton>(QStringLiteral("tchLnrBtn"))->isChecked()) {
        last_radiobtn = 0;
    } else if (window_.widget<QRadioButton>(QStringLiteral("tchPTPBtn"))->isChecked()) {
        last_radiobtn = 1;
    }
    allow_point_to_point_only(window_);
}

// Same as Teach_Deactivate_RadioBtn, but the mode is read from the second pair; both share
// last_radiobtn.
void TeachPanel::Teach_Deactivate_RadioBtn_2() {
    if (window_.widget<QRadioButton>(QStringLiteral("tchLnrBtn_2"))->isChecked()) {
        last_radiobtn = 0;
    } else if (window_.widget<QRadioButton>(QStringLiteral("tchPTPBtn_2"))->isChecked()) {
        last_radiobtn = 1;
    }
    allow_point_to_point_only(window_);
}

// Only unlocks and recolours the field: the text that Teach_disable_tchfile_pos put there stays
// until something else replaces it.
void TeachPanel::Teach_enable_tchfile_pos() {
    auto* name = window_.widget<QLineEdit>(QStringLiteral("tchFilePosName"));
    name->setEnabled(true);
    name->setStyleSheet(field_look("#000000"));
}

// Replaces whatever name was in the field with the grey prompt, so a caller that still needs the
// name must read it first.
void TeachPanel::Teach_disable_tchfile_pos() {
    auto* name = window_.widget<QLineEdit>(QStringLiteral("tchFilePosName"));
    name->setEnabled(false);
    name->setText(QStringLiteral("Position Data Name*"));
    name->setStyleSheet(field_look("#A6A6A6"));
}

void TeachPanel::Teach_enable_tchfile_file() {
    window_.widget<QLineEdit>(QStringLiteral("tchFileNameEdit"))->setStyleSheet(field_look("#000000"));
}

}  // namespace pendant
