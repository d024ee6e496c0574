/*
 * Runs the posture and multi-turn choosers and hands the chosen text to the caller's write_cell
 * function. The multi-turn choice lives in the checked state of the buttons themselves:
 * show_multiturn_buttons sets it from text, choose_multiturn_button changes one joint, and
 * multiturn_of_buttons reads it back. Cancel closes a dialog without calling write_cell.
 */
#include "ui/jog/posture_keypads.h"

#include "motion/motion_values.h"
#include "ui/widgets/dialog_window.h"
#include "ui/widgets/resource_paths.h"

#include <QPushButton>

namespace pendant {
namespace {

constexpr const char kDigits[] = {'F', '0', '1'};

// Joint 3 and digit F give J3_F. choose_multiturn_button reads the joint back from the second
// character, so this format must stay in step with it.
QString button_name(int joint, char digit) { return QStringLiteral("J%1_%2").arg(joint).arg(QLatin1Char(digit)); }

}  // namespace

void show_multiturn_buttons(const ui::Form& form, const QString& text) {
    const auto digits = multiturn_digits(text.toStdString());
    for (int joint = 1; joint <= 6; ++joint) {
        for (char digit : kDigits) {
            auto* button = form.get<QPushButton>(button_name(joint, digit));
            // setChecked has no effect on a button that is not checkable, so this comes first.
            button->setCheckable(true);
            button->setChecked(digits[static_cast<std::size_t>(joint - 1)] == digit);
        }
    }
}

void choose_multiturn_button(const ui::Form& form, const QString& name) {
    // J3_F gives 3. Text that is no number gives 0, which the range check turns away.
    const int joint = name.mid(1, 1).toInt();
    if (joint < 1 || joint > 6) return;
    for (char digit : kDigits) {
        auto* button = form.get<QPushButton>(button_name(joint, digit));
        button->setCheckable(true);
        // A click can toggle a checked button off before this runs. Setting the state by name
        // turns it on again, so the joint keeps its choice.
        button->setChecked(button->objectName() == name);
    }
}

std::optional<QString> multiturn_of_buttons(const ui::Form& form) {
    // A joint with no checked button keeps the zero character, which differs from F, 0 and 1.
    std::array<char, 6> digits{};
    for (int joint = 1; joint <= 6; ++joint) {
        for (char digit : kDigits) {
            if (form.get<QPushButton>(button_name(joint, digit))->isChecked()) {
                digits[static_cast<std::size_t>(joint - 1)] = digit;
            }
        }
    }
    const auto text = multiturn_from_digits(digits);
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

// The click handler writes the cell before it closes the dialog, so the text is in place when exec
// returns.
KeyPad_Posture::KeyPad_Posture(QWidget* parent, std::function<void(const QString&)> write_cell)
    : form_(ui::Form::load(QStringLiteral("setPosture.ui"), parent, ui::forms_dir())),
      dialog_(qobject_cast<QDialog*>(form_.root())) {
    ui::make_pendant_dialog(*dialog_, QPoint(515, 314));
    for (int n = 0; n <= 7; ++n) {
        auto* button = form_.get<QPushButton>(QStringLiteral("Sel_Posture_%1").arg(n));
        QObject::connect(button, &QPushButton::clicked, dialog_, [this, button, write_cell] {
            write_cell(button->text());
            dialog_->close();
        });
    }
    QObject::connect(form_.get<QPushButton>(QStringLiteral("CancelBtn")), &QPushButton::clicked, dialog_,
                     &QDialog::close);
}

KeyPad_Multiturn::KeyPad_Multiturn(QWidget* parent, const QString& cell_text,
                                   std::function<void(const QString&)> write_cell)
    : form_(ui::Form::load(QStringLiteral("setCrossoverCounter_View.ui"), parent, ui::forms_dir())),
      dialog_(qobject_cast<QDialog*>(form_.root())) {
    ui::make_pendant_dialog(*dialog_, QPoint(380, 214));
    // setChecked does not emit clicked, so presetting the buttons never runs the choice handlers.
    show_multiturn_buttons(form_, cell_text);
    for (int joint = 1; joint <= 6; ++joint) {
        for (char digit : kDigits) {
            const QString name = button_name(joint, digit);
            QObject::connect(form_.get<QPushButton>(name), &QPushButton::clicked, dialog_,
                             [this, name] { choose_multiturn_button(form_, name); });
        }
    }
    QObject::connect(form_.get<QPushButton>(QStringLiteral("OKBtn")), &QPushButton::clicked, dialog_,
                     [this, write_cell] {
                         const auto text = multiturn_of_buttons(form_);
                         if (!text) return;  // a joint without a choice: OK waits for one
                         write_cell(*text);
                         dialog_->close();
                     });
    QObject::connect(form_.get<QPushButton>(QStringLiteral("CancelBtn")), &QPushButton::clicked, dialog_,
                     &QDialog::close);
}

}  // namespace pendant
