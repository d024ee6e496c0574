/*
 * Edits a number as plain text in the dialog's line and hands it to an input target only on Enter.
 * Screen buttons and physical keys end in the same slots, so both follow the same editing rules.
 * prepare() must come before Enter(), since it sets the target that Enter() writes to; open()
 * calls it before running the dialog. The sign change is a text-to-text function that needs no
 * widget.
 */
#include "ui/widgets/keypad.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <charconv>
#include <string>
#include <system_error>

#include "common/python_float.h"
#include "ui/widgets/dialog_window.h"

namespace pendant::ui {
namespace {

// Negates a whole number written in decimal digits, digit by digit, so any length works.
QString negate_whole(const QString& trimmed) {
    static const QRegularExpression whole(QStringLiteral("^([+-]?)([0-9]+)$"));
    const QRegularExpressionMatch match = whole.match(trimmed);
    if (!match.hasMatch()) return {};
    // The sign is left out and leading zeros go, but the last digit stays: "-007" becomes "7",
    // "000" becomes "0".
    QString digits = match.captured(2);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    // Zero takes no sign, so "0" stays "0" however often the key is pressed.
    if (digits == QLatin1String("0")) return digits;
    const bool negative = match.captured(1) == QLatin1String("-");
    return negative ? digits : QLatin1Char('-') + digits;
}

QString negate_decimal(const QString& trimmed) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!decimal.match(trimmed).hasMatch()) return {};
    std::string text = trimmed.toStdString();
    if (!text.empty() && text.front() == '+') text.erase(0, 1);  // from_chars takes no '+'
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value outside the range of double, such as 1.0e999, is refused here although the pattern
    // matched; the empty result makes keypad_plus_minus keep the line.
    if (error != std::errc() || end != text.data() + text.size()) return {};
    return QString::fromStdString(python_float_repr(-value));
}

}  // namespace

QString keypad_plus_minus(const QString& line) {
    const QString trimmed = line.trimmed();
    // An exponent without a point, as in "1e5", goes to negate_whole, fails its pattern and stays
    // unchanged; "1.0e5" is negated.
    const QString negated = trimmed.contains(QLatin1Char('.')) ? negate_decimal(trimmed) : negate_whole(trimmed);
    return negated.isEmpty() ? line : negated;
}

KeyPad::KeyPad(QWidget* parent) : QObject(parent), form_(Form::load(QStringLiteral("keypad.ui"), parent)) {
    dialog_ = qobject_cast<QDialog*>(form_.root());
    line_ = form_.get<QLineEdit>(QStringLiteral("q_lineEdit"));
    make_pendant_dialog(*dialog_, kKeypadPos);
    for (int digit = 0; digit <= 9; ++digit) {
        QPushButton* key = form_.get<QPushButton>(QStringLiteral("num_pushButton_%1").arg(digit));
        // digit is captured by value because the loop variable is gone when the key is clicked.
        connect(key, &QPushButton::clicked, this, [this, digit] { NumClicked(QString::number(digit)); });
    }
    connect(form_.get<QPushButton>(QStringLiteral("dot_pushButton")), &QPushButton::clicked, this,
            [this] { NumClicked(QStringLiteral(".")); });
    connect(form_.get<QPushButton>(QStringLiteral("del_pushButton")), &QPushButton::clicked, this, &KeyPad::Backspace);
    connect(form_.get<QPushButton>(QStringLiteral("clear_pushButton")), &QPushButton::clicked, this, &KeyPad::Clear);
    connect(form_.get<QPushButton>(QStringLiteral("pm_pushButton")), &QPushButton::clicked, this, &KeyPad::PlusMinus);
    connect(form_.get<QPushButton>(QStringLiteral("enter_pushButton")), &QPushButton::clicked, this, &KeyPad::Enter);
    connect(form_.get<QPushButton>(QStringLiteral("cancel_pushButton")), &QPushButton::clicked, this, &KeyPad::Cancel);
    take_physical_keys(*dialog_, [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); },
                       {[this](const QString& key) { NumClicked(key); }, [this] { Backspace(); }, [this] { Enter(); },
                        [this] { Clear(); }});
}

void KeyPad::prepare(const InputTarget& target) {
    target_ = target;
    line_->setText(target.text());
    show_field_caption(*dialog_, target.caption());
}

int KeyPad::open(const InputTarget& target, QPoint position) {
    prepare(target);
    return run_input_dialog(*dialog_, position, target.widget_ptr(), target.on_screen());
}

// Appends at the end, wherever the cursor is, and takes a second point: "1.2" can become "1.2.",
// which PlusMinus() then leaves alone.
void KeyPad::NumClicked(const QString& key) { line_->setText(line_->text() + key); }

void KeyPad::Backspace() {
    QString text = line_->text();
    text.chop(1);
    line_->setText(text);
}

void KeyPad::Clear() { line_->clear(); }

void KeyPad::PlusMinus() { line_->setText(keypad_plus_minus(line_->text())); }

void KeyPad::Enter() {
    // The target is written before accept(), so it already has the new text when the dialog
    // closes.
    target_.set_text(line_->text());
    dialog_->accept();
}

void KeyPad::Cancel() { dialog_->reject(); }

}  // namespace pendant::ui
