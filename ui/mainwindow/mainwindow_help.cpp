// The help of every page: a "?" button in the top menu, beside Home, Teaching and Setting, that
// opens the user guide at the page on screen (and at the view it shows).
#include "ui/mainwindow/mainwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "ui/help/help.h"
#include "ui/help/help_topics.h"
#include "ui/help/page_help_button.h"

namespace pendant {

void MainWindow::install_page_help() {
    // In the menu's blank stretch: on screen on every page, covering none of them.
    auto* row = new QHBoxLayout(blank_label_);
    row->setContentsMargins(0, 0, 16, 0);
    row->addStretch(1);
    QPushButton* button = ui::make_page_help_button(blank_label_, "pageHelpBtn", [this] {
        if (help_ != nullptr) help_->open_at(ui::help_page_for(pageList_->currentWidget()));
    });
    row->addWidget(button, 0, Qt::AlignVCenter);
}

}  // namespace pendant
