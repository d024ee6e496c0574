// EventCodeHelp: the help of every event code as a touch list (code and message) beside the
// chosen code's meaning and remedy. The help viewer opens it as a full-screen window.
// Thread rules: GUI thread only.
#pragma once

#include <QWidget>

class QLabel;
class QListWidget;

namespace pendant::ui {

class EventCodeHelp : public QWidget {
    Q_OBJECT

public:
    // A full-screen frameless window with a Close button (hides it) when `as_window`.
    explicit EventCodeHelp(bool as_window, QWidget* parent = nullptr);

    // Selects `code` in the list and shows its help; false when the code has none.
    bool show_code(const QString& code);
    [[nodiscard]] QString shown_text() const;

private:
    QListWidget* list_ = nullptr;
    QLabel* text_ = nullptr;
};

// The look shared by the event pages: white panels, the pendant's blue, touch-sized rows.
[[nodiscard]] QString event_pages_style();

}  // namespace pendant::ui
