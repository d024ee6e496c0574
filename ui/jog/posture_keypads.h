// The posture and multi-turn choosers: the posture buttons 0 to 7 and the eighteen multi-turn
// buttons (F, 0, 1 per joint) of the teaching page's target fields and of the viewer's cells.
// GUI thread only.
#pragma once

#include "ui/widgets/form_loader.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

namespace pendant {

// Checks the buttons of a loaded multi-turn form after `text` (all unchecked first).
void show_multiturn_buttons(const ui::Form& form, const QString& text);
// The choice of button `name` ("J3_F"): it is checked, the other two of its joint unchecked.
void choose_multiturn_button(const ui::Form& form, const QString& name);
// The text of the checked buttons, or std::nullopt while a joint has no choice.
[[nodiscard]] std::optional<QString> multiturn_of_buttons(const ui::Form& form);

// The viewer's posture chooser: a click writes the button's caption into the cell.
class KeyPad_Posture {
public:
    KeyPad_Posture(QWidget* parent, std::function<void(const QString&)> write_cell);
    int exec() { return dialog_->exec(); }
    [[nodiscard]] QDialog* dialog() const { return dialog_; }

private:
    ui::Form form_;
    QDialog* dialog_;
};

// The viewer's multi-turn chooser, opened on the cell's present text.
class KeyPad_Multiturn {
public:
    KeyPad_Multiturn(QWidget* parent, const QString& cell_text, std::function<void(const QString&)> write_cell);
    int exec() { return dialog_->exec(); }
    [[nodiscard]] QDialog* dialog() const { return dialog_; }
    [[nodiscard]] const ui::Form& form() const { return form_; }

private:
    ui::Form form_;
    QDialog* dialog_;
};

}  // namespace pendant
