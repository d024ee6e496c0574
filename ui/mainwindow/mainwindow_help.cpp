// The help of every page: a "?" button at the foot of the side bar that opens the user guide at
// the page on screen (and at the view it shows).
#include "ui/mainwindow/mainwindow.h"

#include <QPushButton>
#include <QStackedWidget>

#include "ui/help/help.h"
#include "ui/help/help_topics.h"
#include "ui/help/page_help_button.h"
#include "ui/mainwindow/mainwindow_style.h"

namespace pendant {

void MainWindow::install_page_help() {
    // At the foot of the side bar, below its entries: on screen on every page, covering none of
    // them (the top bar is full with the status header).
    QPushButton* button = ui::make_page_help_button(this, "pageHelpBtn", [this] {
        if (help_ != nullptr) help_->open_at(ui::help_page_for(pageList_->currentWidget()));
    });
    const int side = button->width();
    // Clear of the screen's edge and of the side bar's last entry.
    constexpr int kMargin = 12;
    button->move((mainwindow_style::kSideBarWidth - side) / 2, SCREEN_HEIGHT - side - kMargin);
    button->raise();
}

}  // namespace pendant
