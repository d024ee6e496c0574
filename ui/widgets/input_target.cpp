/*
 * Lets callers read and write different kinds of field in one way, by storing closures made for
 * the field at hand. The factories fill get_ and set_, and add append_, remove_last_ or on_screen_
 * where a field needs its own handling; the public methods use such a closure if it is set and
 * otherwise fall back on text() and set_text(). The closures capture a QPointer by value, so a
 * target can be copied freely and notices when its widget is gone.
 */
#include "ui/widgets/input_target.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

#include "ui/widgets/input_field_names.h"

namespace pendant::ui {
namespace {

QRect widget_on_screen(const QWidget* widget) {
    // A hidden or deleted widget gives an empty rectangle, never a stale position.
    if (widget == nullptr || !widget->isVisible()) return {};
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

}  // namespace

QRect InputTarget::on_screen() const {
    if (on_screen_) return on_screen_();
    return widget_on_screen(widget_.data());
}

InputTarget InputTarget::line_edit(QLineEdit* edit) {
    InputTarget target;
    if (edit == nullptr) return target;
    target.widget_ = edit;
    target.caption_ = input_field_caption(*edit);
    QPointer<QLineEdit> weak(edit);
    target.get_ = [weak] { return weak ? weak->text() : QString(); };
    target.set_ = [weak](const QString& text) {
        if (!weak) return;
        // Selecting everything makes both branches replace the old text: setting "7" over "12"
        // leaves "7", not "127". The edit's validator and length limit still apply to insert().
        weak->selectAll();
        if (text.isEmpty()) {
            weak->del();
        } else {
            weak->insert(text);
        }
    };
    target.append_ = [weak](const QString& text) {
        if (!weak) return;
        // Moves the cursor to the end and drops any selection; otherwise insert() would overwrite
        // the selection or land in the middle of the text.
        weak->end(false);
        weak->insert(text);
    };
    target.remove_last_ = [weak] {
        if (!weak || weak->text().isEmpty()) return;
        // As in append, the cursor must be at the end with nothing selected, or backspace() would
        // remove something other than the last character.
        weak->end(false);
        weak->backspace();
    };
    return target;
}

InputTarget InputTarget::table_cell(QTableWidget* table, int row, int column) {
    InputTarget target;
    if (table == nullptr) return target;
    target.widget_ = table;
    // A column without a header item leaves the caption empty.
    if (const QTableWidgetItem* header = table->horizontalHeaderItem(column)) target.caption_ = header->text();
    QPointer<QTableWidget> weak(table);
    target.on_screen_ = [weak, row, column]() -> QRect {
        const QTableWidget* shown = weak.data();
        if (shown == nullptr || !shown->isVisible()) return {};
        const QTableWidgetItem* item = shown->item(row, column);
        // A cell that was never filled has no item to measure, so the whole table's rectangle
        // stands in.
        if (item == nullptr) return widget_on_screen(shown);
        const QRect cell = shown->visualItemRect(item);
        // visualItemRect() counts from the viewport, not from the table; mapping from the table
        // would shift the result by the headers and frame.
        return {shown->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
    };
    target.get_ = [weak, row, column] {
        const QTableWidgetItem* item = weak ? weak->item(row, column) : nullptr;
        return item != nullptr ? item->text() : QString();
    };
    target.set_ = [weak, row, column](const QString& text) {
        if (!weak) return;
        if (QTableWidgetItem* item = weak->item(row, column)) {
            item->setText(text);
        } else {
            // The table takes ownership of the new item.
            weak->setItem(row, column, new QTableWidgetItem(text));
        }
    };
    return target;
}

InputTarget InputTarget::widget(QWidget* widget) {
    // Line edits need their own append and remove closures, so they branch off first. The other
    // kinds get only get_ and set_; a null or unsupported widget yields a target for which valid()
    // is false.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return line_edit(edit);
    InputTarget target;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QPointer<QLabel> weak(label);
        target.widget_ = label;
        target.get_ = [weak] { return weak ? weak->text() : QString(); };
        target.set_ = [weak](const QString& text) {
            if (weak) weak->setText(text);
        };
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        QPointer<QPlainTextEdit> weak(plain);
        target.widget_ = plain;
        target.get_ = [weak] { return weak ? weak->toPlainText() : QString(); };
        target.set_ = [weak](const QString& text) {
            if (weak) weak->setPlainText(text);
        };
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        QPointer<QTextEdit> weak(rich);
        target.widget_ = rich;
        target.get_ = [weak] { return weak ? weak->toPlainText() : QString(); };
        target.set_ = [weak](const QString& text) {
            if (weak) weak->setPlainText(text);
        };
    }
    if (target.widget_ != nullptr) target.caption_ = input_field_caption(*widget);
    return target;
}

bool InputTarget::valid() const { return get_ && set_ && !widget_.isNull(); }

QString InputTarget::text() const { return get_ ? get_() : QString(); }

void InputTarget::set_text(const QString& text) const {
    if (set_) set_(text);
}

void InputTarget::append(const QString& text) const {
    if (append_) {
        append_(text);
    } else {
        // Rewrites the whole text for fields without append_: "12" plus "3" is set as "123".
        set_text(this->text() + text);
    }
}

void InputTarget::remove_last() const {
    if (remove_last_) {
        remove_last_();
        return;
    }
    QString current = text();
    // Returning early avoids a needless write, which for an unfilled table cell would create an
    // item.
    if (current.isEmpty()) return;
    current.chop(1);
    set_text(current);
}

}  // namespace pendant::ui
