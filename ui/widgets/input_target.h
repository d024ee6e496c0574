// The field an open keypad or keyboard writes into (the main window's obj_target): a line edit,
// a label, a multi-line text or a table cell. A value type; it holds the widget weakly, so a
// target whose widget is gone reads as empty and ignores writes. GUI thread only.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace pendant::ui {

class InputTarget {
public:
    InputTarget() = default;  // no target: reads empty, ignores writes

    // A line edit: writes go through the line edit's editing functions, so they count as the
    // operator's edits (textEdited is emitted), exactly as typing on a keyboard would.
    static InputTarget line_edit(QLineEdit* edit);
    // A cell of a table; writing it changes the cell (cellChanged is emitted).
    static InputTarget table_cell(QTableWidget* table, int row, int column);
    // Any text widget: QLineEdit, QLabel, QPlainTextEdit or QTextEdit.
    static InputTarget widget(QWidget* widget);

    [[nodiscard]] bool valid() const;
    [[nodiscard]] QString text() const;
    void set_text(const QString& text) const;  // replaces the whole text
    void append(const QString& text) const;    // adds at the end
    void remove_last() const;                  // removes the last character, if any
    [[nodiscard]] QWidget* widget_ptr() const { return widget_; }
    // The field's name as the open keypad or keyboard shows it ("" when it has none).
    [[nodiscard]] const QString& caption() const { return caption_; }
    // Where the field (or the cell) is on the screen; empty when it is not shown.
    [[nodiscard]] QRect on_screen() const;

private:
    QPointer<QWidget> widget_;
    std::function<QString()> get_;
    std::function<void(const QString&)> set_;
    std::function<void(const QString&)> append_;
    std::function<void()> remove_last_;
    QString caption_;
    std::function<QRect()> on_screen_;
};

}  // namespace pendant::ui
