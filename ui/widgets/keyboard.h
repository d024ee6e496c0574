// The on-screen keyboards: Keyboard types straight into its target, Keyboard_qline edits a copy
// in its own line and hands it over on Enter, Memo_Keyboard edits a copy of the memo. They share
// Keyboard_init: the key wiring and the caps and symbol layers, which persist across openings
// because each keyboard is created once. GUI thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QVector>

#include "ui/widgets/form_loader.h"
#include "ui/widgets/input_target.h"

class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pendant::ui {

inline constexpr QPoint kKeyboardPos{35, 390};
inline constexpr QPoint kKeyboardQlinePos{35, 350};
inline constexpr QPoint kMemoKeyboardPos{135, 40};

// The label a letter key shows on the symbol layer ("&&" for "&": a lone "&" in a button label
// marks a shortcut). `letter` is 'a' to 'z'.
[[nodiscard]] QString symbol_label(char letter);

class Keyboard_init : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] int Caps_num() const { return caps_num_; }
    [[nodiscard]] int Symbols_num() const { return symbols_num_; }
    [[nodiscard]] QDialog* dialog() const { return dialog_; }
    [[nodiscard]] const Form& form() const { return form_; }

    // The text a key types: its label, with the label "&&" typing one "&".
    [[nodiscard]] static QString key_text(const QPushButton& key);

public slots:
    void Capslock_toggle(bool state);
    void Symbols_toggle(bool state);

    virtual void KeyClicked(const QString& key) = 0;
    virtual void Space() = 0;
    virtual void Backspace() = 0;
    virtual void Enter() = 0;

protected:
    Keyboard_init(const QString& form_file, QPoint position, QWidget* parent);
    // Connects the number, letter, dot and comma keys to KeyClicked, and the space, backspace,
    // caps and symbols keys to their handlers.
    void Keyboard_array();
    [[nodiscard]] QPushButton* button(const char* name) const;

    Form form_;
    QDialog* dialog_ = nullptr;

private:
    void show_letters();

    QVector<QPushButton*> letters_;  // 'a' to 'z'
    QPushButton* symbols_key_ = nullptr;
    int caps_num_ = 0;
    int symbols_num_ = 0;
};

// Types straight into the target: the target holds what was typed at once.
class Keyboard : public Keyboard_init {
    Q_OBJECT

public:
    explicit Keyboard(QWidget* parent = nullptr);
    void prepare(const InputTarget& target);
    int open(const InputTarget& target, QPoint position = kKeyboardPos);

public slots:
    void KeyClicked(const QString& key) override;
    void Space() override;
    void Backspace() override;
    void Enter() override;  // closes; the target already holds what was typed
    void ESC();             // closes; what was typed stays in the target

private:
    InputTarget target_;
};

// Edits a copy of the target's text in its own line; Enter hands it over, ESC drops it.
class Keyboard_qline : public Keyboard_init {
    Q_OBJECT

public:
    explicit Keyboard_qline(QWidget* parent = nullptr);
    void prepare(const InputTarget& target);
    int open(const InputTarget& target, QPoint position = kKeyboardQlinePos);
    [[nodiscard]] QLineEdit* line() const { return line_; }

public slots:
    void KeyClicked(const QString& key) override;
    void Space() override;
    void Backspace() override;
    void Enter() override;  // writes the line into the target, empties the line, closes
    void ESC();             // empties the line, closes; the target is unchanged

private:
    QLineEdit* line_ = nullptr;
    InputTarget target_;
};

// Edits a copy of the memo; OK copies it into the main form's memo, Cancel drops it.
class Memo_Keyboard : public Keyboard_init {
    Q_OBJECT

public:
    // `memo` is the main form's memoEdit, which OK writes.
    explicit Memo_Keyboard(QPlainTextEdit* memo, QWidget* parent = nullptr);
    void prepare(const QString& memo_text);
    int open(const QString& memo_text, QPoint position = kMemoKeyboardPos);
    [[nodiscard]] QPlainTextEdit* text_edit() const { return edit_; }

public slots:
    void KeyClicked(const QString& key) override;
    void Space() override;
    void Backspace() override;
    void Enter() override;  // line break
    void Okay();            // copies the text into the memo and closes
    void Cancel();          // closes; the memo is unchanged

private:
    void append(const QString& text);

    QPlainTextEdit* edit_ = nullptr;
    InputTarget memo_;
};

}  // namespace pendant::ui
