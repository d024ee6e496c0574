// Posture and multi-turn editing of the teaching page's target fields, and the history line
// of the use-multi-turn check box.
#include "motion/jog.h"

#include "motion/motion_values.h"
#include "motion/posture_keypads.h"
#include "ui/dialog_window.h"
#include "ui/resource_paths.h"

#include <QFont>

namespace pendant {

// The chooser runs modally. The choice takes effect at once through Sel_Posture_clicked, with no
// separate OK; Cancel only closes the dialog, so the target field keeps its value.
void jog::open_posture_selector() {
    ui::Form form = ui::Form::load(QStringLiteral("setPosture.ui"), main_window_, ui::forms_dir());
    auto* dialog = qobject_cast<QDialog*>(form.root());
    ui::make_pendant_dialog(*dialog, QPoint(515, 314));
    // Set before exec() so that Sel_Posture_clicked can close the dialog from inside its event
    // loop, and cleared once exec() returns so that no later call reaches a finished dialog.
    posture_dialog_ = dialog;
    for (int n = 0; n <= 7; ++n) {
        // n is captured by value because the click arrives after this loop has ended. The dialog
        // as context object ends the connection together with the dialog.
        connect(form.get<QPushButton>(QStringLiteral("Sel_Posture_%1").arg(n)), &QPushButton::clicked, dialog,
                [this, n] { guarded("Sel_Posture_clicked", [this, n] { Sel_Posture_clicked(n); }); });
    }
    connect(form.get<QPushButton>(QStringLiteral("CancelBtn")), &QPushButton::clicked, dialog, &QDialog::close);
    dialog->exec();
    posture_dialog_ = nullptr;
}

void jog::Sel_Posture_clicked(int n) {
    widget<QLineEdit>("Tch_Target_Posture_1")->setText(QString::number(n));
    if (posture_dialog_ != nullptr) posture_dialog_->close();
    set_jog_History(QStringLiteral("posture"), QStringLiteral("Changed to"), QString::number(n));
}

// Connects the buttons first, since Show_CC runs the dialog and returns only after it has closed.
// cc_dialog_ is valid for just that time; the other editor methods return at once when it is null.
void jog::open_multiturn_editor() {
    ui::Form form = ui::Form::load(QStringLiteral("setCrossoverCounter.ui"), main_window_, ui::forms_dir());
    auto* dialog = qobject_cast<QDialog*>(form.root());
    cc_dialog_ = dialog;
    for (int joint = 1; joint <= 6; ++joint) {
        for (const char* digit : {"F", "0", "1"}) {
            // Names run from J1_F to J6_1; the name is all that CC_Btn_clicked needs to find the
            // joint and the digit.
            const QString name = QStringLiteral("J%1_%2").arg(joint).arg(QLatin1String(digit));
            connect(form.get<QPushButton>(name), &QPushButton::clicked, dialog,
                    [this, name] { guarded("CC_Btn_clicked", [this, name] { CC_Btn_clicked(name); }); });
        }
    }
    connect(form.get<QPushButton>(QStringLiteral("OKBtn")), &QPushButton::clicked, dialog,
            [this] { guarded("Apply_CC", [this] { Apply_CC(); }); });
    connect(form.get<QPushButton>(QStringLiteral("CancelBtn")), &QPushButton::clicked, dialog, &QDialog::close);
    Show_CC();
    cc_dialog_ = nullptr;
}

void jog::Show_CC() {
    if (cc_dialog_ == nullptr) return;
    auto* use_cc = cc_dialog_->findChild<QCheckBox*>(QStringLiteral("Tch_UseCC"));
    QFont font = use_cc->font();
    font.setBold(true);
    font.setPointSize(10);
    use_cc->setFont(font);
    use_cc->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: 25px; height: 25px; }"
                       "QCheckBox::indicator:unchecked { image: url(%1); }"
                       "QCheckBox::indicator:checked { image: url(%2); }")
            .arg(ui::image_path(QStringLiteral("Button_general/button_checkBox_off.png")),
                 ui::image_path(QStringLiteral("Button_general/button_checkBox_on.png"))));
    // Qt hides a widget when its window flags change, so this comes before exec() shows the
    // dialog.
    cc_dialog_->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cc_dialog_->setGeometry(380, 214, 521, 373);
    use_cc->setChecked(widget<QCheckBox>("Tch_UseCC")->isChecked());
    for (QPushButton* button : cc_dialog_->findChildren<QPushButton*>()) {
        // Four characters starting with J match the digit buttons, such as J3_F, but not OKBtn or
        // CancelBtn. They must be checkable before the loop below, as setChecked has no effect on
        // other buttons.
        if (button->objectName().size() == 4 && button->objectName().startsWith(QLatin1Char('J'))) {
            button->setCheckable(true);
        }
    }
    const auto digits = multiturn_digits(widget<QLineEdit>("Tch_Target_Mt_1")->text().toStdString());
    for (int joint = 1; joint <= 6; ++joint) {
        for (char digit : {'F', '0', '1'}) {
            auto* button =
                cc_dialog_->findChild<QPushButton*>(QStringLiteral("J%1_%2").arg(joint).arg(QLatin1Char(digit)));
            // Index 0 belongs to J1. At most one of a joint's three buttons ends up checked, the
            // one whose digit equals the field's.
            if (button != nullptr) button->setChecked(digits[static_cast<std::size_t>(joint - 1)] == digit);
        }
    }
    cc_dialog_->setModal(true);
    cc_dialog_->exec();
}

// Makes the three buttons of one joint exclusive: a click on J3_F checks it and unchecks J3_0 and
// J3_1, leaving the other joints alone.
void jog::CC_Btn_clicked(const QString& name) {
    if (cc_dialog_ == nullptr) return;
    const QString joint = name.left(3);  // "J3_"
    for (const char* digit : {"F", "0", "1"}) {
        auto* button = cc_dialog_->findChild<QPushButton*>(joint + QLatin1String(digit));
        if (button == nullptr) continue;
        button->setCheckable(true);
        // A checkable button toggles before clicked is emitted, so a second click on the chosen
        // digit would clear it; setting it again keeps the choice.
        button->setChecked(button->objectName() == name);
    }
}

void jog::Apply_CC() {
    if (cc_dialog_ == nullptr) return;
    // A joint with no checked button keeps the zero character, which marks it as not chosen.
    std::array<char, 6> digits{};
    for (int joint = 1; joint <= 6; ++joint) {
        for (char digit : {'F', '0', '1'}) {
            auto* button =
                cc_dialog_->findChild<QPushButton*>(QStringLiteral("J%1_%2").arg(joint).arg(QLatin1Char(digit)));
            if (button != nullptr && button->isChecked()) digits[static_cast<std::size_t>(joint - 1)] = digit;
        }
    }
    const auto text = multiturn_from_digits(digits);
    if (!text) return;  // a joint without a choice: OK does nothing until one is made
    // Page fields are written only from here on, after the digits proved complete, so the check
    // box and the text change together or not at all.
    widget<QCheckBox>("Tch_UseCC")->setChecked(cc_dialog_->findChild<QCheckBox*>(QStringLiteral("Tch_UseCC"))->isChecked());
    const QString value = QString::fromStdString(*text);
    widget<QLineEdit>("Tch_Target_Mt_1")->setText(value);
    // Ends the exec() in Show_CC, but that call returns only after this handler has finished, so
    // the history line is still written first.
    cc_dialog_->close();
    set_jog_History(QStringLiteral("crossover counter"), QStringLiteral("Changed to"), value);
}

void jog::Teach_UseCC_changed() {
    const bool enabled = widget<QCheckBox>("Tch_UseCC")->isChecked();
    set_jog_History(QStringLiteral("crossover counter"), enabled ? QStringLiteral("is enabled") : QStringLiteral("is disabled"),
                    QString());
}

}  // namespace pendant
