/*
 * Drives three on-screen keyboards that share one base. Keyboard_init loads the form, collects the
 * letter keys and routes physical keys to the same virtual handlers as the buttons; each subclass
 * constructor then calls Keyboard_array and connects its own closing keys. A press passes the
 * label currently on the key to KeyClicked, which writes either to the target at once or to a
 * working copy that is handed over later. open() calls prepare() first, so the dialog starts with
 * the right target or text.
 */
#include "ui/widgets/keyboard.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <array>

#include "ui/widgets/dialog_window.h"

namespace pendant::ui {
namespace {

// Symbol layer, letter a to z.
constexpr std::array<const char*, 26> kSymbols = {
    "~", ">", "\\", "+", "#", "-", "=", ":",  "*", ";", "\"", "'", "/",  // a..m
    "?", "(", ")",  "!", "$", "`", "%", "&&", "<", "@", "_",  "^", "|",  // n..z
};

}  // namespace

// 'c' gives index 2, the backslash. A character outside 'a' to 'z' makes at() throw
// std::out_of_range: 'A' gives -32, which becomes a huge index.
QString symbol_label(char letter) { return QString::fromLatin1(kSymbols.at(static_cast<std::size_t>(letter - 'a'))); }

QString Keyboard_init::key_text(const QPushButton& key) {
    const QString label = key.text();
    return label == QLatin1String("&&") ? QStringLiteral("&") : label;
}

Keyboard_init::Keyboard_init(const QString& form_file, QPoint position, QWidget* parent)
    : QObject(parent), form_(Form::load(form_file, parent)) {
    dialog_ = qobject_cast<QDialog*>(form_.root());
    make_pendant_dialog(*dialog_, position);
    // The order matters: letters_[i] must be the key for 'a' + i, because both layers label the
    // keys by index.
    for (char c = 'a'; c <= 'z'; ++c) {
        letters_.push_back(form_.get<QPushButton>(QStringLiteral("keyboard_pushButton_") + QLatin1Char(c)));
    }
    symbols_key_ = button("keyboard_pushButton_symbols");
    show_letters();
    // The handlers are virtual: they are looked up at the key press, after construction.
    take_physical_keys(*dialog_, [](QChar) { return true; },
                       {[this](const QString& key) { key == QLatin1String(" ") ? Space() : KeyClicked(key); },
                        [this] { Backspace(); },
                        [this] { Enter(); },
                        {}});
}

QPushButton* Keyboard_init::button(const char* name) const { return form_.get<QPushButton>(QString::fromLatin1(name)); }

// Call this once per keyboard: a second call would connect the keys again, and each press would
// type twice.
void Keyboard_init::Keyboard_array() {
    // Works on a copy, so that digits, dot and comma stay out of letters_; the layers relabel
    // everything in that list.
    QVector<QPushButton*> keys = letters_;
    for (int digit = 0; digit <= 9; ++digit) {
        keys.push_back(form_.get<QPushButton>(QStringLiteral("keyboard_pushButton_%1").arg(digit)));
    }
    keys.push_back(button("keyboard_pushButton_dot"));
    keys.push_back(button("keyboard_pushButton_comma"));
    for (QPushButton* key : keys) {
        // The label is read at the press: the caps and symbol layers change it.
        connect(key, &QPushButton::clicked, this, [this, key] { KeyClicked(key_text(*key)); });
    }
    connect(button("keyboard_pushButton_space"), &QPushButton::clicked, this, [this] { Space(); });
    connect(button("keyboard_pushButton_bs"), &QPushButton::clicked, this, [this] { Backspace(); });
    QPushButton* caps = button("keyboard_pushButton_caps");
    // clicked() reports the checked state only for a checkable button; otherwise Capslock_toggle
    // would receive false at each press.
    caps->setCheckable(true);
    symbols_key_->setCheckable(true);
    connect(caps, &QPushButton::clicked, this, &Keyboard_init::Capslock_toggle);
    // Unlike clicked, toggled also fires when code calls setChecked(), so the layer follows the
    // key's state in that case too.
    connect(symbols_key_, &QPushButton::toggled, this, &Keyboard_init::Symbols_toggle);
}

void Keyboard_init::show_letters() {
    for (int i = 0; i < letters_.size(); ++i) {
        const QChar letter = QLatin1Char(static_cast<char>('a' + i));
        letters_[i]->setText(caps_num_ == 1 ? letter.toUpper() : letter);
    }
}

void Keyboard_init::Capslock_toggle(bool state) {
    caps_num_ = state ? 1 : 0;
    // Caps pressed on the symbol layer is only remembered; show_letters applies it when the
    // letters come back.
    if (symbols_num_ == 0) show_letters();  // symbols have no case
}

void Keyboard_init::Symbols_toggle(bool state) {
    // The key's caption follows `state`, while the letter keys flip with symbols_num_ on each
    // call. The two stay in step because toggled fires only when the state really changes.
    symbols_key_->setText(state ? QStringLiteral("abc") : QStringLiteral("!?@#$"));
    if (symbols_num_ == 0) {
        for (int i = 0; i < letters_.size(); ++i) letters_[i]->setText(symbol_label(static_cast<char>('a' + i)));
        symbols_num_ = 1;
    } else {
        symbols_num_ = 0;
        show_letters();
    }
}

// ---- Keyboard ----

Keyboard::Keyboard(QWidget* parent) : Keyboard_init(QStringLiteral("keyboard.ui"), kKeyboardPos, parent) {
    Keyboard_array();
    connect(button("keyboard_pushButton_enter"), &QPushButton::clicked, this, &Keyboard::Enter);
    connect(button("keyboard_pushButton_ESC"), &QPushButton::clicked, this, &Keyboard::ESC);
}

// Takes its own copy of the target, so the caller's object need not outlive the dialog.
void Keyboard::prepare(const InputTarget& target) {
    target_ = target;
    show_field_caption(*dialog_, target.caption());
}

int Keyboard::open(const InputTarget& target, QPoint position) {
    prepare(target);
    // The field's place is read at opening time, since it may have moved or scrolled since the
    // last use.
    return run_input_dialog(*dialog_, position, target.widget_ptr(), target.on_screen());
}

void Keyboard::KeyClicked(const QString& key) { target_.append(key); }
void Keyboard::Space() { target_.append(QStringLiteral(" ")); }
void Keyboard::Backspace() { target_.remove_last(); }
// Enter and ESC differ only in the dialog result, because each key has already reached the target.
void Keyboard::Enter() { dialog_->accept(); }
void Keyboard::ESC() { dialog_->reject(); }

// ---- Keyboard_qline ----

Keyboard_qline::Keyboard_qline(QWidget* parent)
    : Keyboard_init(QStringLiteral("keyboard_qline.ui"), kKeyboardQlinePos, parent) {
    line_ = form_.get<QLineEdit>(QStringLiteral("keyboard_qline"));
    Keyboard_array();
    connect(button("keyboard_pushButton_enter"), &QPushButton::clicked, this, &Keyboard_qline::Enter);
    connect(button("keyboard_pushButton_ESC"), &QPushButton::clicked, this, &Keyboard_qline::ESC);
    // A physical Escape on the dialog drops the copy like the ESC key.
    connect(dialog_, &QDialog::rejected, line_, &QLineEdit::clear);
}

void Keyboard_qline::prepare(const InputTarget& target) {
    target_ = target;
    // Editing starts from the target's present text: with "12" there, pressing 3 shows "123" in
    // the line while the target keeps "12" until Enter.
    line_->setText(target.text());
    show_field_caption(*dialog_, target.caption());
}

int Keyboard_qline::open(const InputTarget& target, QPoint position) {
    prepare(target);
    return run_input_dialog(*dialog_, position, target.widget_ptr(), target.on_screen());
}

// Adds at the end wherever the line's cursor stands.
void Keyboard_qline::KeyClicked(const QString& key) { line_->setText(line_->text() + key); }
void Keyboard_qline::Space() { KeyClicked(QStringLiteral(" ")); }

void Keyboard_qline::Backspace() {
    QString text = line_->text();
    // chop() does nothing on an empty text, so no test is needed.
    text.chop(1);
    line_->setText(text);
}

void Keyboard_qline::Enter() {
    // The target must be written before the line is cleared, or it would receive an empty text; it
    // is also complete before the dialog reports acceptance.
    target_.set_text(line_->text());
    line_->clear();
    dialog_->accept();
}

void Keyboard_qline::ESC() {
    line_->clear();
    dialog_->reject();
}

// ---- Memo_Keyboard ----

Memo_Keyboard::Memo_Keyboard(QPlainTextEdit* memo, QWidget* parent)
    : Keyboard_init(QStringLiteral("keyboard_memo.ui"), kMemoKeyboardPos, parent), memo_(InputTarget::widget(memo)) {
    // This memoEdit is the keyboard form's own editor, holding the working copy; memo_ refers to
    // the widget passed to the constructor, which changes only on OK.
    edit_ = form_.get<QPlainTextEdit>(QStringLiteral("memoEdit"));
    dialog_->setWindowTitle(QStringLiteral("Keyboard - Memo"));
    Keyboard_array();
    connect(button("keyboard_pushButton_enter"), &QPushButton::clicked, this, &Memo_Keyboard::Enter);
    connect(button("keyboard_pushButton_OK"), &QPushButton::clicked, this, &Memo_Keyboard::Okay);
    connect(button("keyboard_pushButton_Cancel"), &QPushButton::clicked, this, &Memo_Keyboard::Cancel);
}

// The starting text comes from the caller and is not read from memo_. It replaces whatever an
// earlier opening left behind.
void Memo_Keyboard::prepare(const QString& memo_text) { edit_->setPlainText(memo_text); }

int Memo_Keyboard::open(const QString& memo_text, QPoint position) {
    prepare(memo_text);
    return run_input_dialog(*dialog_, position, memo_.widget_ptr());
}

void Memo_Keyboard::append(const QString& text) {
    // Moving to the end also drops a selection, so the new text neither replaces a marked part nor
    // lands in the middle.
    edit_->moveCursor(QTextCursor::End);
    edit_->insertPlainText(text);
}

void Memo_Keyboard::KeyClicked(const QString& key) { append(key); }
void Memo_Keyboard::Space() { append(QStringLiteral(" ")); }

void Memo_Keyboard::Backspace() {
    edit_->moveCursor(QTextCursor::End);
    // textCursor() returns a copy, but the deletion acts on the shared document and so shows in
    // the editor. In an empty text it has no effect.
    edit_->textCursor().deletePreviousChar();
}

// Here Enter is part of the text and leaves the dialog open; OK and Cancel close it.
void Memo_Keyboard::Enter() { append(QStringLiteral("\n")); }

void Memo_Keyboard::Okay() {
    // The memo is written before accept(), so code that runs once the dialog is accepted already
    // finds the new text.
    memo_.set_text(edit_->toPlainText());
    dialog_->accept();
}

// The dropped text stays in edit_ until the next prepare() overwrites it.
void Memo_Keyboard::Cancel() { dialog_->reject(); }

}  // namespace pendant::ui
