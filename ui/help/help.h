// The help viewer (Help.ui): a full-screen, non-modal user guide of 19 pages with previous/next
// buttons and a table of contents, and beside them the help of every event code; every screen
// can open it at its own page. GUI thread only.
#pragma once

#include <QObject>

#include "ui/widgets/form_loader.h"

class QAction;
class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace pendant::ui {

class EventCodeHelp;

class Help : public QObject {
    Q_OBJECT

public:
    static constexpr int ALL_PAGE = 19;

    // `help_action` is the Help entry that close_helpGui unchecks (may be null).
    explicit Help(QAction* help_action = nullptr, QWidget* parent = nullptr);

    [[nodiscard]] int NOW_PAGE() const { return now_page_; }
    [[nodiscard]] QWidget* window() const { return form_.root(); }
    [[nodiscard]] const Form& form() const { return form_; }
    // First page of each table-of-contents group, in group order.
    [[nodiscard]] static int group_first_page(int group);

public slots:
    void open_help();
    // Shows the guide at `page` (a screen's own help); `over_dialog` when a modal dialog asks,
    // so the guide takes the taps above it.
    void open_at(int page, bool over_dialog = false);
    void go_beforePage();
    void go_afterPage();
    void go_selectedPage(QTreeWidgetItem* item, int column);
    void show_page(int n);
    void close_helpGui();
    void pageStyleSet();
    // Opens the event code help over the viewer, at `code` when given.
    void open_codes(const QString& code = QString());

private:
    Form form_;
    QAction* help_action_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* now_label_ = nullptr;
    int now_page_ = 1;
    EventCodeHelp* codes_ = nullptr;  // made on first use
};

}  // namespace pendant::ui
