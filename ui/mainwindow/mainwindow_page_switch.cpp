#include "ui/mainwindow/mainwindow_page_switch.h"

#include <QAction>
#include <QStackedWidget>

#include "ui/mainwindow/mainwindow.h"

namespace pendant {

DeferredPageSwitch::DeferredPageSwitch(MainWindow& window) : window_(window) {
    timer_.setInterval(INTERVAL_MS);
    connect(&timer_, &QTimer::timeout, this, &DeferredPageSwitch::MoveStart);
}

void DeferredPageSwitch::LoadingSet() { timer_.start(); }

void DeferredPageSwitch::MoveStart() {
    timer_.stop();
    MainWindow& w = window_;
    if (!w.navigation_ready_) return;
    const QString& state = w.check_jog_view;
    if (state == QLatin1String("jog")) {
        if (w.setup_.hooks.redraw_position_table) w.setup_.hooks.redraw_position_table();
        w.actionViewer_->setEnabled(true);
        w.show_page(w.teachingPage_);
        w.tchPosBox_->setCurrentWidget(w.tchFilePage_);
    } else if (state == QLatin1String("jog_fail")) {
        w.actionViewer_->setEnabled(false);
        w.show_page(w.teachingPage_);
    } else if (state == QLatin1String("view")) {
        if (w.setup_.hooks.fill_viewer_table) w.setup_.hooks.fill_viewer_table();
        w.show_page(w.viewerPage_);
    } else if (state == QLatin1String("view_fail")) {
        // The last teach file failed to open, so the viewer has nothing to show: rather than
        // leave the loading page up, go back to the teaching page as its Jog entry would.
        w.reset_toolbarStyle();
        w.set_selected(w.actionTch_, true);
        w.actionViewer_->setEnabled(false);
        w.show_page(w.teachingPage_);
    }
}

}  // namespace pendant
