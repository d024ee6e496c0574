/*
 * Runs two modal pads loaded from .ui forms; each writes to its target only when a choice is
 * accepted, and cancelling leaves the target alone. The multi-turn pad keeps its state in six
 * optional digits: multiturn_digits fills them from the current text, each click replaces one and
 * redraws the buttons, and OK joins them with multiturn_text_of.
 */
#include "ui/viewer_page_pads.h"

#include "common/app_log.h"
#include "ui/dialog_window.h"
#include "ui/form_loader.h"

#include <QDialog>
#include <QPushButton>

namespace pendant::viewer {

namespace {

constexpr QPoint kPosturePos{515, 314};
constexpr QPoint kMultiturnPos{380, 214};
// A plain character list without a terminating zero, so the loops over it see exactly these three
// digits.
constexpr char kDigits[] = {'F', '0', '1'};

QString button_name(int joint, char digit) { return QStringLiteral("J%1_%2").arg(joint).arg(QLatin1Char(digit)); }

}  // namespace

// "0xF00001" gives J1 = '1' from index 7, J6 = 'F' from index 2, and '0' for the joints between.
std::array<std::optional<char>, 6> multiturn_digits(const QString& text) {
    std::array<std::optional<char>, 6> digits{};
    for (int joint = 1; joint <= 6; ++joint) {
        // J1 is the 8th character, J6 the 3rd.
        const int place = 8 - joint;
        // A short text leaves the low joints empty: "0x01" sets only J6 = '0' and J5 = '1'.
        if (place >= text.size()) continue;
        const QChar c = text.at(place);
        for (const char digit : kDigits) {
            if (c == QLatin1Char(digit)) digits[static_cast<std::size_t>(joint - 1)] = digit;
        }
    }
    return digits;
}

std::optional<QString> multiturn_text_of(const std::array<std::optional<char>, 6>& digits) {
    QString text = QStringLiteral("0x");
    // J6 is written first because it stands leftmost, which makes this the inverse of
    // multiturn_digits.
    for (int joint = 6; joint >= 1; --joint) {
        const auto& digit = digits[static_cast<std::size_t>(joint - 1)];
        if (!digit) return std::nullopt;
        text.append(QLatin1Char(*digit));
    }
    return text;
}

void KeyPad_Posture(QWidget* parent, const ui::InputTarget& target) {
    ui::Form form = ui::Form::load(QStringLiteral("setPosture.ui"));
    auto* dialog = qobject_cast<QDialog*>(form.root());
    // The flags are passed on because setParent without them would clear the window flags and
    // embed the dialog in the parent.
    dialog->setParent(parent, dialog->windowFlags());
    ui::make_pendant_dialog(*dialog, kPosturePos);
    for (int n = 0; n <= 7; ++n) {
        auto* button = form.get<QPushButton>(QStringLiteral("Sel_Posture_%1").arg(n));
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, button, target] {
            target.set_text(button->text());
            dialog->accept();
        });
    }
    QObject::connect(form.get<QPushButton>(QStringLiteral("CancelBtn")), &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->exec();
}

void KeyPad_Multiturn(QWidget* parent, const ui::InputTarget& target, const QString& current) {
    ui::Form form = ui::Form::load(QStringLiteral("setCrossoverCounter_View.ui"));
    auto* dialog = qobject_cast<QDialog*>(form.root());
    dialog->setParent(parent, dialog->windowFlags());
    ui::make_pendant_dialog(*dialog, kMultiturnPos);
    auto digits = multiturn_digits(current);
    const auto show_digits = [&form, &digits] {
        for (int joint = 1; joint <= 6; ++joint) {
            for (const char digit : kDigits) {
                auto* button = form.get<QPushButton>(button_name(joint, digit));
                // setChecked has no effect on a button that is not checkable, so this must come
                // first.
                button->setCheckable(true);
                // An empty optional equals no digit, so a joint without a choice shows all three
                // buttons unchecked.
                button->setChecked(digits[static_cast<std::size_t>(joint - 1)] == digit);
            }
        }
    };
    show_digits();
    for (int joint = 1; joint <= 6; ++joint) {
        for (const char digit : kDigits) {
            // The handlers refer to local variables of this function; they stay valid because
            // exec() below blocks until the dialog closes.
            QObject::connect(form.get<QPushButton>(button_name(joint, digit)), &QPushButton::clicked, dialog,
                             [&digits, &show_digits, joint, digit] {
                                 digits[static_cast<std::size_t>(joint - 1)] = digit;
                                 // A click on the button already chosen would uncheck it;
                                 // redrawing from the array checks it again and clears the joint's
                                 // other two.
                                 show_digits();
                             });
        }
    }
    QObject::connect(form.get<QPushButton>(QStringLiteral("OKBtn")), &QPushButton::clicked, dialog, [&digits, dialog, target] {
        // While a joint has no digit there is no text, so the dialog stays open.
        if (const auto text = multiturn_text_of(digits)) {
            target.set_text(*text);
            dialog->accept();
        }
    });
    QObject::connect(form.get<QPushButton>(QStringLiteral("CancelBtn")), &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->exec();
}

}  // namespace pendant::viewer
