// The help of every page: a "?" button at the foot of the side bars (and on the settings page,
// which has none) that opens the user guide at the page on screen (and at the view it shows).
#include "ui/mainwindow/mainwindow.h"

#include <QPushButton>
#include <QLabel>
#include <QStackedWidget>
#include <QToolBar>

#include "ui/help/help.h"
#include "ui/help/help_topics.h"
#include "ui/help/page_help_button.h"

namespace pendant {

void MainWindow::install_page_help() {
    const auto open_here = [this] {
        if (help_ != nullptr) help_->open_at(ui::help_page_for(pageList_->currentWidget()));
    };
    // At the foot of each side bar, below its entries: on screen on every page that has one,
    // covering nothing (the top bar is full with the status header).
    for (QToolBar* side : {home_toolbar_, teaching_toolbar_}) {
        auto* push_down = new QWidget(side);
        push_down->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        side->addWidget(push_down);
        side->addWidget(
            ui::make_page_help_button(side, side == home_toolbar_ ? "pageHelpBtn" : "pageHelpBtnTeaching", open_here));
    }
    // The settings page has no side bar: in the free corner of its clock panel.
    auto* clock = widget<QLabel>(QStringLiteral("dateTimeEdit"));
    QWidget* panel = clock->parentWidget();
    QPushButton* in_panel = ui::make_page_help_button(panel, "pageHelpBtnSetting", open_here);
    in_panel->move(clock->x(), panel->height() - in_panel->height() - 12);
}

}  // namespace pendant
