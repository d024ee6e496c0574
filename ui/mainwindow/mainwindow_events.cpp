// The Events page of the main window: built when the pendant keeps an event log, reached from
// the Home toolbar beside Login and Help.
#include "ui/mainwindow/mainwindow.h"

#include <QAction>
#include <QStackedWidget>
#include <QTimer>

#include "device/device.h"
#include "device/history.h"
#include "ui/events/events_page.h"
#include "ui/help/help.h"
#include "ui/mainwindow/mainwindow_style.h"
#include "ui/shell/style.h"

namespace pendant {

void MainWindow::install_events_page() {
    if (setup_.event_log_file.isEmpty()) return;
    EventsPageSetup page;
    page.database = setup_.event_log_file;
    page.media_folder = setup_.settings.update.media_folder;
    page.serial = [this] { return history_ ? history_->controllerData() : QString(); };
    page.notice = [this](const QString& title, const QString& text) {
        if (msg_box_ != nullptr) msg_box_->Popup_MsgBox_show(title, text);
    };
    page.open_code_help = [this](const QString& code) {
        if (help_ != nullptr) help_->open_codes(code);
    };
    // The ranges ("last hour") count back from the clock that stamps the events.
    page.now = [] { return pendant_clock_ms(); };
    eventsPage_ = new EventsPage(std::move(page), pageList_);
    pageList_->addWidget(eventsPage_);

    actionEvents_ = new QAction(QStringLiteral("Events"), this);
    actionEvents_->setObjectName(QStringLiteral("actionEvents"));
    actionEvents_->setIcon(mainwindow_style::menu_icon(QStringLiteral("home_events")));

    if (setup_.event_log_problem) {
        // A log that keeps nothing is said where the events are looked for, for as long as it
        // lasts: on the Home toolbar's entry and on the page.
        auto* watch = new QTimer(this);
        watch->setInterval(kEventLogWatchMs);
        connect(watch, &QTimer::timeout, this, [this] {
            const QString problem = setup_.event_log_problem();
            const QString entry = problem.isEmpty() ? QStringLiteral("Events") : QStringLiteral("Events\nnot kept");
            if (actionEvents_->text() != entry) actionEvents_->setText(entry);
            actionEvents_->setToolTip(problem);
            eventsPage_->show_not_kept(problem);
        });
        watch->start();
    }
}

void MainWindow::Action_eventsPage() {
    if (!navigation_ready_ || eventsPage_ == nullptr) return;
    reset_toolbarStyle();
    set_selected(actionEvents_, true);
    show_page(eventsPage_);
}

}  // namespace pendant
