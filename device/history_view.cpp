/*
 * Adapts two kinds of Qt text widget to the one interface the history writes to; the overload of
 * history_view_for() picks the adapter from the widget's type. Neither adapter owns its widget.
 */
#include "history_view.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

namespace pendant {
namespace {

class PlainTextView final : public HistoryView {
public:
    explicit PlainTextView(QPlainTextEdit* widget) : widget_(widget) {}
    void append_line(const QString& line) override {
        if (widget_) widget_->appendPlainText(line);
    }
    void clear() override {
        if (widget_) widget_->clear();
    }

private:
    // QPointer turns null when the widget is destroyed, which is what the checks before each use
    // rely on.
    QPointer<QPlainTextEdit> widget_;
};

class RichTextView final : public HistoryView {
public:
    explicit RichTextView(QTextEdit* widget) : widget_(widget) {}
    void append_line(const QString& line) override {
        if (!widget_) return;
        // Entry texts are shown as they are, never read as HTML.
        QTextCursor cursor(widget_->document());
        // A cursor of its own adds the text at the end of the document without replacing a
        // selection the user has made.
        cursor.movePosition(QTextCursor::End);
        // The first line goes into the empty document's existing block; a new block there would
        // leave a blank line on top.
        if (!widget_->document()->isEmpty()) cursor.insertBlock();
        cursor.insertText(line);
        widget_->ensureCursorVisible();
    }
    void clear() override {
        if (widget_) widget_->clear();
    }

private:
    QPointer<QTextEdit> widget_;
};

}  // namespace

std::shared_ptr<HistoryView> history_view_for(QPlainTextEdit* widget) {
    return std::make_shared<PlainTextView>(widget);
}

std::shared_ptr<HistoryView> history_view_for(QTextEdit* widget) { return std::make_shared<RichTextView>(widget); }

}  // namespace pendant
