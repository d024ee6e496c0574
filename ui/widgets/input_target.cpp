#include "ui/widgets/input_target.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

namespace pendant::ui {

InputTarget InputTarget::line_edit(QLineEdit* edit) {
    InputTarget target;
    if (edit == nullptr) return target;
    target.widget_ = edit;
    QPointer<QLineEdit> weak(edit);
    target.get_ = [weak] { return weak ? weak->text() : QString(); };
    target.set_ = [weak](const QString& text) {
        if (!weak) return;
        weak->selectAll();
        if (text.isEmpty()) {
            weak->del();
        } else {
            weak->insert(text);
        }
    };
    target.append_ = [weak](const QString& text) {
        if (!weak) return;
        weak->end(false);
        weak->insert(text);
    };
    target.remove_last_ = [weak] {
        if (!weak || weak->text().isEmpty()) return;
        weak->end(false);
        weak->backspace();
    };
    return target;
}

InputTarget InputTarget::table_cell(QTableWidget* table, int row, int column) {
    InputTarget target;
    if (table == nullptr) return target;
    target.widget_ = table;
    QPointer<QTableWidget> weak(table);
    target.get_ = [weak, row, column] {
        const QTableWidgetItem* item = weak ? weak->item(row, column) : nullptr;
        return item != nullptr ? item->text() : QString();
    };
    target.set_ = [weak, row, column](const QString& text) {
        if (!weak) return;
        if (QTableWidgetItem* item = weak->item(row, column)) {
            item->setText(text);
        } else {
            weak->setItem(row, column, new QTableWidgetItem(text));
        }
    };
    return target;
}

InputTarget InputTarget::widget(QWidget* widget) {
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
        set_text(this->text() + text);
    }
}

void InputTarget::remove_last() const {
    if (remove_last_) {
        remove_last_();
        return;
    }
    QString current = text();
    if (current.isEmpty()) return;
    current.chop(1);
    set_text(current);
}

}  // namespace pendant::ui
