// Posture and multi-turn editing of the teaching page's target fields, and the history line
// of the use-multi-turn check box. The choosers themselves are the widget side's (JogDialogs).
#include "ui/jog/jog.h"

namespace pendant {

void jog::open_posture_selector() {
    if (const std::optional<int> posture = dialogs_.choose_posture()) Sel_Posture_clicked(*posture);
}

void jog::Sel_Posture_clicked(int n) {
    widget<QLineEdit>("Tch_Target_Posture_1")->setText(QString::number(n));
    set_jog_History(QStringLiteral("posture"), QStringLiteral("Changed to"), QString::number(n));
}

void jog::open_multiturn_editor() {
    const MultiturnSetting current{widget<QLineEdit>("Tch_Target_Mt_1")->text().toStdString(),
                                   widget<QCheckBox>("Tch_UseCC")->isChecked()};
    if (const std::optional<MultiturnSetting> chosen = dialogs_.edit_multiturn(current)) Apply_CC(*chosen);
}

void jog::Apply_CC(const MultiturnSetting& setting) {
    // The check box first: its own history line comes before the multi-turn one.
    widget<QCheckBox>("Tch_UseCC")->setChecked(setting.use_cc);
    const QString value = QString::fromStdString(setting.text);
    widget<QLineEdit>("Tch_Target_Mt_1")->setText(value);
    set_jog_History(QStringLiteral("crossover counter"), QStringLiteral("Changed to"), value);
}

void jog::Teach_UseCC_changed() {
    const bool enabled = widget<QCheckBox>("Tch_UseCC")->isChecked();
    set_jog_History(QStringLiteral("crossover counter"),
                    enabled ? QStringLiteral("is enabled") : QStringLiteral("is disabled"), QString());
}

}  // namespace pendant
