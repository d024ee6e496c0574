// The Events page in the whole program follows the controller live: a singularity alarm the
// simulator raises appears on the shown page as active, and its end turns into its duration,
// without Refresh; the page's "?" opens the user guide at the Events page.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

#include "app/startup.h"
#include "device/event_record.h"
#include "tests/support/gui_harness.h"
#include "ui/help/help.h"

namespace pendant::test {
namespace {

// Starts the whole program and lets a 50 ms timer on its main window walk through three stages:
// open the page and raise the alarm, wait for its row to read active, then end it and wait for the
// row to change. Each tick checks its condition and returns, so the page keeps updating in
// between. What the stages see is stored in the test's locals and checked after the run has
// returned.
QString cell(QTableView* table, int row, int column) { return table->model()->index(row, column).data().toString(); }

TEST(EventsPageLive, ASimulatorAlarmAppearsAndItsEndFollowsWithoutRefresh) {
    SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim_settings();
    RunTree tree;
    QString shown_page, while_on, after_off, strip_on, strip_off, stuck_at;
    int help_page = 0;

    StartupOptions options = self_closing_startup_options(settings, tree);
    options.on_main_window = [&](MainWindow& window) {
        // Steps driven by the window's own event loop: the page's timer must run as it does in
        // the field, not inside a waiting test.
        auto* step = new QTimer(&window);
        // Has no QObject parent to delete it, so finish() does, after stopping the timer that
        // reads it.
        auto* clock = new QElapsedTimer;
        clock->start();
        int stage = 0;
        // step, clock and stage are copied because this callback's locals are gone when the timer
        // fires; `mutable` lets the copied stage advance from tick to tick. The references reach
        // the test's own locals, which outlive the run.
        QObject::connect(step, &QTimer::timeout, &window, [&, step, clock, stage]() mutable {
            auto* table = window.findChild<QTableView*>(QStringLiteral("eventsTable"));
            auto* strip = window.findChild<QLabel*>(QStringLiteral("eventsActiveLbl"));
            const auto finish = [&](const char* where) {
                stuck_at = QString::fromLatin1(where);
                step->stop();
                delete clock;
                window.close();
            };
            // The 30 seconds cover all stages together, and the text names the one that did not
            // finish.
            if (clock->elapsed() > 30000) return finish(stage == 0 ? "start" : stage == 1 ? "alarm on" : "alarm off");
            if (table == nullptr || strip == nullptr) return finish("no events page");
            switch (stage) {
            case 0:
                // A plain return means trying again at the next tick. The alarm is raised only
                // once the status is live.
                if (!window.isVisible() || !window.motion_status().health.status_live()) return;
                trigger(QStringLiteral("actionEvents"));
                shown_page = window.widget<QStackedWidget>(QStringLiteral("pageList"))->currentWidget()->objectName();
                sim.request({{"op", "set"}, {"alarms", QJsonObject{{"singular", 1}}}});
                stage = 1;
                return;
            case 1:
                // The alarm is expected in the top row: column 3 holds its code, column 1 reads
                // "active" or, later, its duration.
                if (cell(table, 0, 3) != QLatin1String(events::code::kSingular)) return;
                while_on = cell(table, 0, 1);
                strip_on = strip->text();
                // The picture is saved only when the environment names a folder; the checks do not
                // depend on it.
                if (const QString folder = qEnvironmentVariable("PENDANT_SCREENS_DIR"); !folder.isEmpty()) {
                    window.grab().save(QDir(folder).filePath(QStringLiteral("events_page_live.png")));
                }
                sim.request({{"op", "set"}, {"alarms", QJsonObject{{"singular", 0}}}});
                stage = 2;
                return;
            default:
                if (cell(table, 0, 1) == QLatin1String("active")) return;
                after_off = cell(table, 0, 1);
                strip_off = strip->text();
                if (auto* help_button = window.findChild<QPushButton*>(QStringLiteral("pageHelpBtn"))) {
                    help_button->click();
                    // Without the button or the help window help_page stays 0, and the check for
                    // 17 fails.
                    if (window.help() != nullptr) help_page = window.help()->NOW_PAGE();
                }
                return finish("");
            }
        });
        step->start(50);
    };
    Startup startup(std::move(options));
    startup.run();
    sim.request({{"op", "set"}, {"alarms", QJsonObject{{"singular", QJsonValue::Null}}}});

    // Empty means that no stage got stuck, but also that no tick ever finished; the checks below
    // tell the two apart.
    EXPECT_EQ(stuck_at, QString());
    EXPECT_EQ(shown_page, QStringLiteral("eventsPage"));
    EXPECT_EQ(while_on, QStringLiteral("active"));
    EXPECT_TRUE(strip_on.startsWith(QStringLiteral("ACTIVE: SINGULAR"))) << strip_on.toStdString();
    EXPECT_TRUE(after_off.endsWith(QStringLiteral(" s"))) << after_off.toStdString();
    EXPECT_EQ(strip_off, QStringLiteral("No active alarms"));
    EXPECT_EQ(help_page, 17);
}

}  // namespace
}  // namespace pendant::test
