// The numeric keypad (keypad.ui): edits a copy of its target's text in its own line and writes
// it into the target on Enter. GUI thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include "ui/widgets/form_loader.h"
#include "ui/widgets/input_target.h"

class QDialog;
class QLineEdit;

namespace pendant::ui {

// Where the main window opens the keypad: beside the tool offset dialog for the tool offset
// fields, so that dialog stays visible, and in the middle for every other field.
inline constexpr QPoint kKeypadPos{420, 193};
inline constexpr QPoint kKeypadToolPos{766, 193};

// The plus/minus rule: a line containing "." is read as a decimal number, anything else as a
// whole number; the value is negated and written back, a decimal in its shortest round-trip
// form (1.50 gives -1.5, 0.0 gives -0.0), a whole number in plain decimal (007 gives -7, -0
// gives 0). A line that is not a number (empty, ".", "-") comes back unchanged.
[[nodiscard]] QString keypad_plus_minus(const QString& line);

class KeyPad : public QObject {
    Q_OBJECT

public:
    explicit KeyPad(QWidget* parent = nullptr);

    // Puts the target's text in the line and remembers the target (no dialog shown yet).
    void prepare(const InputTarget& target);
    // prepare(), then runs the keypad modally at `position` until Enter or Cancel.
    int open(const InputTarget& target, QPoint position = kKeypadPos);

    [[nodiscard]] QDialog* dialog() const { return dialog_; }
    [[nodiscard]] QLineEdit* line() const { return line_; }
    [[nodiscard]] const Form& form() const { return form_; }

public slots:
    void NumClicked(const QString& key);  // digit and dot keys: appended to the line
    void Backspace();
    void Clear();
    void PlusMinus();
    void Enter();   // writes the line into the target and closes
    void Cancel();  // closes; the target keeps its text

private:
    Form form_;
    QDialog* dialog_ = nullptr;
    QLineEdit* line_ = nullptr;
    InputTarget target_;
};

}  // namespace pendant::ui
