// Where the operation history shows its lines: the main form's `historyLine` text view, or a
// test double. Called in the GUI thread only.
#pragma once

#include <QString>

#include <memory>

class QPlainTextEdit;
class QTextEdit;

namespace pendant {

class HistoryView {
public:
    virtual ~HistoryView() = default;
    virtual void append_line(const QString& line) = 0;
    virtual void clear() = 0;
};

// Views over the text widgets a form may use for the history box. They do nothing once the
// widget has been deleted.
[[nodiscard]] std::shared_ptr<HistoryView> history_view_for(QPlainTextEdit* widget);
[[nodiscard]] std::shared_ptr<HistoryView> history_view_for(QTextEdit* widget);

}  // namespace pendant
