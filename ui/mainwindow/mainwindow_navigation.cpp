// Navigation of the main window: the menu entries, the side toolbars and the page shown.
#include "ui/mainwindow/mainwindow.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>

#include "common/app_log.h"
#include "ui/mainwindow/mainwindow_page_switch.h"
#include "ui/mainwindow/mainwindow_style.h"
#include "ui/shell/style.h"

namespace pendant {

namespace style = mainwindow_style;

namespace {

// Actions without a stem, such as the viewer entry, return an empty string, which tells
// set_selected to leave their icon alone.
QString icon_stem(const QString& action_name) {
    if (action_name == QLatin1String("actionHome")) return QStringLiteral("home");
    if (action_name == QLatin1String("actionTeaching")) return QStringLiteral("teaching");
    if (action_name == QLatin1String("actionSetting")) return QStringLiteral("setting");
    if (action_name == QLatin1String("actionTch")) return QStringLiteral("teaching_jog");
    if (action_name == QLatin1String("actionIO")) return QStringLiteral("teaching_IO");
    if (action_name == QLatin1String("actionEvents")) return QStringLiteral("home_events");
    return {};
}

}  // namespace

void MainWindow::set_selected(QAction* action, bool selected) {
    action->setChecked(selected);
    const QString stem = icon_stem(action->objectName());
    // The selected picture has the same stem with "_sel" added: "home" becomes "home_sel".
    if (!stem.isEmpty()) action->setIcon(style::menu_icon(selected ? stem + QStringLiteral("_sel") : stem));
}

void MainWindow::show_page(QWidget* page) {
    if (pageList_ != nullptr && page != nullptr) pageList_->setCurrentWidget(page);
}

QWidget* MainWindow::current_page() const { return pageList_ != nullptr ? pageList_->currentWidget() : nullptr; }

bool MainWindow::get_AdvanceMode() const { return tchAdvanceModeBtn_ != nullptr && tchAdvanceModeBtn_->isChecked(); }

// Hides the side bar of the section being left, so it must run while TOOLBAR_INDEX still holds the
// old value: 0 for Home, 1 for teaching. The settings value 3 matches neither, as that section has
// no bar to hide.
void MainWindow::check_toolbar() {
    if (!navigation_ready_) return;
    if (TOOLBAR_INDEX == 0) {
        home_toolbar_->hide();
    } else if (TOOLBAR_INDEX == 1) {
        teaching_toolbar_->hide();
    }
}

// Clears the selection of all three menu entries, so callers mark the new one afterwards. Only the
// pictures follow the login state here; whether the entries can be pressed is not touched.
void MainWindow::reset_menuStyle() {
    if (menu_ == nullptr) return;
    menu_->setStyleSheet(style::menu_bar_style());
    for (QAction* action : {actionHome_, actionTeaching_, actionSetting_}) action->setChecked(false);
    actionHome_->setIcon(style::menu_icon(QStringLiteral("home")));
    const bool logged_in = session().login_check.load() == 1;
    actionTeaching_->setIcon(
        style::menu_icon(logged_in ? QStringLiteral("teaching") : QStringLiteral("teaching_disable")));
    actionSetting_->setIcon(
        style::menu_icon(logged_in ? QStringLiteral("setting") : QStringLiteral("setting_disable")));
}

void MainWindow::reset_toolbarStyle() {
    if (!navigation_ready_) return;
    for (QToolBar* side : {home_toolbar_, teaching_toolbar_}) side->setStyleSheet(style::side_toolbar_style());
    for (QAction* action : {actionLogin_, actionHelp_, actionTch_, actionIO_, actionViewer_}) action->setChecked(false);
    actionTch_->setIcon(style::menu_icon(QStringLiteral("teaching_jog")));
    actionIO_->setIcon(style::menu_icon(QStringLiteral("teaching_IO")));
    // Null when no event log is configured, unlike the other entries of the two bars.
    if (actionEvents_ != nullptr) {
        actionEvents_->setChecked(false);
        actionEvents_->setIcon(style::menu_icon(QStringLiteral("home_events")));
    }
}

void MainWindow::Action_home() {
    if (!navigation_ready_) return;
    // While flag is true, Action_teaching picks the tchPosBox_ view from the mode and
    // Action_IOPage does not enable the viewer entry. Action_viewerPage clears it.
    flag = true;
    actionViewer_->setEnabled(false);
    tchPosSelectBtn_->setEnabled(false);
    // Has to come before TOOLBAR_INDEX is set below. Pressing Home while on Home hides the bar
    // here and shows it again further down.
    check_toolbar();
    reset_menuStyle();
    reset_toolbarStyle();
    set_selected(actionHome_, true);
    TOOLBAR_INDEX = 0;
    show_page(mainPage_);
    home_toolbar_->show();
    fileClickedAtLeastOnce = 0;
}

void MainWindow::Action_teaching() {
    if (!navigation_ready_) return;
    check_toolbar();
    reset_menuStyle();
    set_selected(actionTeaching_, true);
    TOOLBAR_INDEX = 1;
    teaching_toolbar_->show();
    // Runs before the view is chosen below, because with an empty check_jog_view it selects
    // tchPosPage_ itself; in normal mode the next statement then replaces that with page_.
    Action_tchPage();
    // Advanced: the default teach data; normal: the robot programs, as the mode buttons show.
    if (flag) tchPosBox_->setCurrentWidget(mode == QLatin1String("advanced") ? tchPosPage_ : page_);
}

// check_jog_view decides the path. After a failure the teaching page stays up with the viewer
// entry off, and an empty state shows the default positions. Any other state, such as "view" on
// the way back from the viewer, becomes "jog" and goes through the loading page.
void MainWindow::Action_tchPage() {
    if (!navigation_ready_) return;
    reset_toolbarStyle();
    set_selected(actionTch_, true);
    show_page(teachingPage_);
    if (check_jog_view == QLatin1String("jog_fail") || check_jog_view == QLatin1String("view_fail")) {
        actionViewer_->setEnabled(false);
    } else if (check_jog_view.isEmpty()) {
        tchPosBox_->setCurrentWidget(tchPosPage_);
    } else {
        check_jog_view = QStringLiteral("jog");
        show_page(loadingPage_);
        // Only starts the timer. DeferredPageSwitch::MoveStart later reads check_jog_view, so the
        // state must be set by then; for "jog" it redraws the table and replaces the loading page
        // with the teaching page.
        page_switch_->LoadingSet();
        actionViewer_->setEnabled(true);
        // MoveStart does not enable this entry again; opening the IO or viewer page does.
        actionTch_->setEnabled(false);
    }
    // Both hooks are optional, and calling an empty std::function would throw.
    if (fileClickedAtLeastOnce == 1 && setup_.hooks.redraw_position_table) setup_.hooks.redraw_position_table();
    if (posClickedAtLeastOnce == 1 && setup_.hooks.refresh_target_position) setup_.hooks.refresh_target_position();
}

void MainWindow::Action_IOPage() {
    if (!navigation_ready_) return;
    reset_toolbarStyle();
    set_selected(actionIO_, true);
    show_page(IOPage_);
    actionTch_->setEnabled(true);
    // With flag set the entry is left as it is, so the one disabled by Home or settings stays
    // disabled.
    if (!flag) actionViewer_->setEnabled(true);
}

void MainWindow::Action_viewerPage() {
    if (!navigation_ready_) return;
    flag = false;
    fileClickedAtLeastOnce = 0;
    reset_toolbarStyle();
    actionViewer_->setChecked(true);
    // Keeps success or failure while changing the target: "jog" becomes "view" and "jog_fail"
    // becomes "view_fail". MoveStart then shows the viewer for the first and returns to the
    // teaching page for the second.
    if (check_jog_view == QLatin1String("jog")) {
        check_jog_view = QStringLiteral("view");
    } else if (check_jog_view == QLatin1String("jog_fail")) {
        check_jog_view = QStringLiteral("view_fail");
    }
    show_page(loadingPage_);
    page_switch_->LoadingSet();
    actionViewer_->setEnabled(false);
    actionTch_->setEnabled(true);
}

void MainWindow::Action_setting() {
    if (!navigation_ready_) return;
    flag = true;
    actionViewer_->setEnabled(false);
    tchPosSelectBtn_->setEnabled(false);
    check_toolbar();
    reset_menuStyle();
    set_selected(actionSetting_, true);
    // A value check_toolbar does not match, so leaving settings hides no side bar.
    TOOLBAR_INDEX = 3;
    show_page(settingPage_);
    fileClickedAtLeastOnce = 0;
}

// Remembers the page on screen for loading_stop, so the two calls must pair: a second start before
// the stop would remember the loading page itself. The menu is disabled meanwhile so that the
// operator cannot navigate away.
void MainWindow::loading_start() {
    if (!navigation_ready_) return;
    last_page_ = current_page();
    show_page(loadingPage_);
    menu_->setEnabled(false);
}

void MainWindow::loading_stop() {
    if (!navigation_ready_) return;
    // last_page_ is a QPointer and turns null if the page was destroyed during loading; the page
    // shown is then left alone, but the menu is still enabled again.
    if (last_page_) show_page(last_page_);
    menu_->setEnabled(true);
}

}  // namespace pendant
