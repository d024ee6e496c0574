/*
 * Shows the help for event codes in two equal halves, a touch list of codes and the text for one
 * of them. The constructor fills the list once from the device help table, and each row carries
 * its bare code as item data. When the current row changes, a handler reads that code and puts its
 * help text in the label. A caller that has a code goes through the same list, and the label is
 * set directly only when no row matches.
 */
#include "ui/help/event_code_help.h"

#include "device/event_help.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>

namespace pendant::ui {

// The # selectors match object names, so renaming a title or help label with setObjectName
// silently drops its look. Set on a page, the sheet also reaches the page's child widgets.
QString event_pages_style() {
    return QStringLiteral(
        "QWidget { font-family: \"esamanru\"; font-size: 13pt; }"
        "QLabel#eventsTitleLbl, QLabel#codeHelpTitleLbl { font-size: 20pt; font-weight: bold; color: #2E5599; }"
        "QPushButton { background: #3672DF; color: #FFFFFF; font-weight: bold; border-radius: 8px;"
        " min-height: 52px; padding: 0 14px; }"
        "QPushButton:checked { background: #203864; color: #FFC107; }"
        "QPushButton:pressed { background: #78C3FF; }"
        "QPushButton:disabled { background: #8C8C8C; }"
        "QTableView, QTableWidget, QListWidget { background: #FFFFFF; border: 2px solid #2E5599;"
        " gridline-color: #D6D6D6; selection-background-color: #78C3FF; selection-color: #000000; }"
        "QHeaderView::section { background: #2E5599; color: #FFFFFF; font-weight: bold; padding: 4px;"
        " border: none; }"
        "QListWidget::item { min-height: 48px; }"
        "QScrollBar:vertical { width: 30px; } QScrollBar:horizontal { height: 30px; }"
        "QLabel#eventsHelpText, QLabel#codeHelpText { background: #FFFFFF; border: 2px solid #2E5599;"
        " padding: 10px; }");
}

EventCodeHelp::EventCodeHelp(bool as_window, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("eventCodeHelp"));
    setStyleSheet(event_pages_style());
    auto* outer = new QVBoxLayout(this);
    if (as_window) {
        // Qt::Window makes this a top-level window even with a parent, so the geometry below is in
        // screen coordinates.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(0, 0, 1280, 800);
        setAutoFillBackground(true);
        auto* top = new QHBoxLayout;
        auto* title = new QLabel(QStringLiteral("Event codes: what they mean and what to do"), this);
        title->setObjectName(QStringLiteral("codeHelpTitleLbl"));
        auto* close = new QPushButton(QStringLiteral("Close"), this);
        close->setObjectName(QStringLiteral("codeHelpCloseBtn"));
        close->setFixedWidth(160);
        // Hiding keeps the widget and its chosen row, so it can be shown again without refilling
        // the list.
        connect(close, &QPushButton::clicked, this, &QWidget::hide);
        top->addWidget(title, 1);
        top->addWidget(close);
        outer->addLayout(top);
    }
    auto* body = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("codeHelpList"));
    QScroller::grabGesture(list_->viewport(), QScroller::LeftMouseButtonGesture);
    for (const events::CodeHelp& help : events::all_code_help()) {
        // Passing list_ as parent appends the item and gives the list ownership. simplified()
        // turns line breaks in a title into single spaces, which keeps the row to one line.
        auto* item = new QListWidgetItem(help.code + QStringLiteral("   ") + help.title.simplified(), list_);
        item->setData(Qt::UserRole, help.code);
    }
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("codeHelpText"));
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    body->addWidget(list_, 1);
    body->addWidget(text_, 1);
    outer->addLayout(body, 1);
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // The item is null when the list no longer has a current row; the last text then stays.
        if (item != nullptr) text_->setText(events::code_help_text(item->data(Qt::UserRole).toString()));
    });
    // Must come after the connect: moving from no row to row 0 fires the handler, which fills the
    // label for the first time.
    list_->setCurrentRow(0);
}

bool EventCodeHelp::show_code(const QString& code) {
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(Qt::UserRole).toString() == code) {
            list_->setCurrentRow(row);
            list_->scrollToItem(list_->item(row));
            return true;
        }
    }
    // The list keeps its selection here, so the highlighted row and the text can belong to
    // different codes.
    text_->setText(events::code_help_text(code));
    return false;
}

QString EventCodeHelp::shown_text() const { return text_->text(); }

}  // namespace pendant::ui
