#include "ui/jog/posture_dialogs.h"

#include "common/guarded.h"
#include "ui/widgets/dialog_window.h"
#include "ui/widgets/form_loader.h"
#include "ui/jog/posture_keypads.h"
#include "ui/widgets/resource_paths.h"

#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QPushButton>

namespace pendant::ui {
namespace {

// The editor's own use-multi-turn box: bold, with the pendant's check box pictures.
// A box a gloved finger hits: 44 px instead of the 25 px of the other check boxes, with a text
// readable at arm's length.
void style_use_cc_box(QCheckBox& use_cc) {
    QFont font = use_cc.font();
    font.setBold(true);
    font.setPointSize(14);
    use_cc.setFont(font);
    use_cc.setStyleSheet(
        QStringLiteral("QCheckBox { spacing: 10px; }"
                       "QCheckBox::indicator { width: 44px; height: 44px; }"
                       "QCheckBox::indicator:unchecked { border-image: url(%1) 0 0 0 0 stretch stretch; }"
                       "QCheckBox::indicator:checked { border-image: url(%2) 0 0 0 0 stretch stretch; }")
            .arg(image_path(QStringLiteral("Button_general/button_checkBox_off.png")),
                 image_path(QStringLiteral("Button_general/button_checkBox_on.png"))));
}

// Where a chooser of the target field `field_name` opens: at `preferred` unless that covers
// the field, else beside it, so the operator sees the field the choice goes into.
QPoint beside_field(const QWidget* parent, const char* field_name, QSize size, QPoint preferred) {
    const QWidget* field = parent != nullptr ? parent->findChild<QWidget*>(QLatin1String(field_name)) : nullptr;
    const QRect on_screen =
        field != nullptr && field->isVisible() ? QRect(field->mapToGlobal(QPoint(0, 0)), field->size()) : QRect();
    return place_clear_of(size, preferred, on_screen);
}

}  // namespace

std::optional<int> choose_target_posture(QWidget* parent) {
    Form form = Form::load(QStringLiteral("setPosture.ui"), parent, forms_dir());
    auto* dialog = qobject_cast<QDialog*>(form.root());
    make_pendant_dialog(*dialog, beside_field(parent, "Tch_Target_Posture_1", dialog->size(), QPoint(515, 314)));
    std::optional<int> chosen;
    for (int n = 0; n <= 7; ++n) {
        QObject::connect(form.get<QPushButton>(QStringLiteral("Sel_Posture_%1").arg(n)), &QPushButton::clicked, dialog,
                         guarded("Sel_Posture_clicked", [dialog, &chosen, n](bool) {
                             chosen = n;
                             dialog->close();
                         }));
    }
    QObject::connect(form.get<QPushButton>(QStringLiteral("CancelBtn")), &QPushButton::clicked, dialog,
                     &QDialog::close);
    dialog->exec();
    return chosen;
}

std::optional<MultiturnSetting> edit_target_multiturn(QWidget* parent, const MultiturnSetting& current) {
    Form form = Form::load(QStringLiteral("setCrossoverCounter.ui"), parent, forms_dir());
    auto* dialog = qobject_cast<QDialog*>(form.root());
    auto* use_cc = form.get<QCheckBox>(QStringLiteral("Tch_UseCC"));
    std::optional<MultiturnSetting> confirmed;
    for (int joint = 1; joint <= 6; ++joint) {
        for (const char* digit : {"F", "0", "1"}) {
            const QString name = QStringLiteral("J%1_%2").arg(joint).arg(QLatin1String(digit));
            QObject::connect(form.get<QPushButton>(name), &QPushButton::clicked, dialog,
                             guarded("CC_Btn_clicked", [&form, name](bool) { choose_multiturn_button(form, name); }));
        }
    }
    QObject::connect(form.get<QPushButton>(QStringLiteral("OKBtn")), &QPushButton::clicked, dialog,
                     guarded("Apply_CC", [&form, &confirmed, dialog, use_cc](bool) {
                         const std::optional<QString> text = multiturn_of_buttons(form);
                         if (!text) return;  // a joint without a choice: OK does nothing until one is made
                         confirmed = MultiturnSetting{text->toStdString(), use_cc->isChecked()};
                         dialog->close();
                     }));
    QObject::connect(form.get<QPushButton>(QStringLiteral("CancelBtn")), &QPushButton::clicked, dialog,
                     &QDialog::close);

    style_use_cc_box(*use_cc);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The form's height (its keys are tall enough for a gloved finger), beside the field.
    dialog->setGeometry(
        QRect(beside_field(parent, "Tch_Target_Mt_1", dialog->size(), QPoint(380, 214)), dialog->size()));
    use_cc->setChecked(current.use_cc);
    show_multiturn_buttons(form, QString::fromStdString(current.text));
    dialog->setModal(true);
    dialog->exec();
    return confirmed;
}

void JogDialogBoxes::notice(const std::string& title, const std::string& text) {
    if (msgbox_ != nullptr) msgbox_->Popup_MsgBox(QString::fromStdString(title), QString::fromStdString(text));
}

bool JogDialogBoxes::ask(const std::string& title, const std::string& text) {
    if (msgbox_ == nullptr) return false;
    return msgbox_->Popup_MsgBox_Choice(QString::fromStdString(title), QString::fromStdString(text)) ==
           QMessageBox::Yes;
}

}  // namespace pendant::ui
