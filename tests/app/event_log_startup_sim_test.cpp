// The event log in the whole program: start-up opens it in the working folder, supervision feeds
// it, and the Home toolbar's Events entry shows it while the condition still lasts.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include "app/startup.h"
#include "device/device.h"
#include "device/event_log.h"
#include "device/event_store.h"
#include "tests/support/gui_harness.h"
#include "tests/support/sqlite_lock_holder.h"

namespace pendant::test {
namespace {

// Whether the log `db` holds an event still active within `timeout_ms` (it may be locked or not
// yet written meanwhile).
bool event_active_within(const QString& db, int timeout_ms) {
    return wait_until(
        [&db] {
            try {
                return !events::EventStore(db, events::EventStore::Access::ReadOnly).active().empty();
            } catch (const std::exception&) {
                return false;
            }
        },
        timeout_ms);
}

TEST(EventLogInTheProgram, AnEmergencyStopReachesTheEventsPageAndTheLog) {
    SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim_settings();
    RunTree tree;
    const QString db = QDir(tree.working_folder()).filePath(QString::fromLatin1(events::EventLog::kFileName));
    QString active_strip, shown_page;
    int home_entries = 0;
    bool stop_seen = false;

    StartupOptions options = self_closing_startup_options(settings, tree);
    options.on_main_window = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            // The first record, then a stop that lasts until the end of the run.
            wait_until([&window] { return window.motion_status().health.status_live(); }, 20000);
            sim.request({{"op", "set"}, {"estop", true}});
            stop_seen = event_active_within(db, 10000);
            home_entries = static_cast<int>(entries_of(*window.home_toolbar()).size());
            trigger(QStringLiteral("actionEvents"));
            wait_until([] { return false; }, 300);
            shown_page = window.widget<QStackedWidget>(QStringLiteral("pageList"))->currentWidget()->objectName();
            if (auto* strip = window.findChild<QLabel*>(QStringLiteral("eventsActiveLbl")))
                active_strip = strip->text();
            window.close();
        });
    };
    Startup startup(std::move(options));
    startup.run();
    sim.request({{"op", "set"}, {"estop", false}});

    EXPECT_TRUE(stop_seen);
    EXPECT_EQ(home_entries, 3);  // Login, Help, Events
    EXPECT_EQ(shown_page, QStringLiteral("eventsPage"));
    EXPECT_TRUE(active_strip.startsWith(QStringLiteral("ACTIVE: EMS Emergency Stop"))) << active_strip.toStdString();
    // Written before the program ended; a stop still held then stays open until the next start.
    events::EventStore store(db, events::EventStore::Access::ReadOnly);
    events::EventFilter stops;
    stops.kind = events::EventKind::EmergencyStop;
    const auto rows = store.list(stops, 10);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_FALSE(rows[0].end_ms.has_value());
}

// Events are stamped by the pendant clock, the one clock of the history and the teach records:
// with the pendant clock set years away from the host's, an emergency stop is stored at the
// pendant clock's time.
TEST(EventLogInTheProgram, EventsAreStampedByThePendantClock) {
    SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim_settings();
    RunTree tree;
    const QString db = QDir(tree.working_folder()).filePath(QString::fromLatin1(events::EventLog::kFileName));
    QString clock_before, clock_after;
    bool stop_seen = false;

    StartupOptions options = self_closing_startup_options(settings, tree);
    options.on_main_window = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            wait_until([&window] { return window.motion_status().health.status_live(); }, 20000);
            EXPECT_TRUE(device().RTC1307_TimeWrite(2031, 7, 4, 13, 14, 15));
            clock_before = pendant_clock_text();
            sim.request({{"op", "set"}, {"estop", true}});
            stop_seen = event_active_within(db, 10000);
            clock_after = pendant_clock_text();
            const QDateTime now = QDateTime::currentDateTime();
            device().RTC1307_TimeWrite(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                                       now.time().minute(), now.time().second());
            window.close();
        });
    };
    Startup startup(std::move(options));
    startup.run();
    sim.request({{"op", "set"}, {"estop", false}});

    ASSERT_TRUE(stop_seen);
    events::EventStore store(db, events::EventStore::Access::ReadOnly);
    events::EventFilter stops;
    stops.kind = events::EventKind::EmergencyStop;
    const auto rows = store.list(stops, 10);
    ASSERT_EQ(rows.size(), 1U);
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(rows[0].start_ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_TRUE(clock_before <= stamp && stamp <= clock_after)
        << stamp.toStdString() << " not within " << clock_before.toStdString() << " .. " << clock_after.toStdString();
}

// Another process holds the event database locked when the pendant starts: the Home toolbar's
// Events entry and the Events page say that events are not being kept, an emergency stop raised
// meanwhile waits, and once the lock is gone it is in the log and the notices are gone.
TEST(EventLogInTheProgram, ALockedDatabaseAtStartIsShownAndLosesNoEvent) {
    SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim_settings();
    RunTree tree;
    const QString db = QDir(tree.working_folder()).filePath(QString::fromLatin1(events::EventLog::kFileName));
    SqliteLockHolder holder;
    ASSERT_TRUE(holder.lock(db));
    QString entry_while_locked, page_notice, entry_after;
    bool notice_seen = false, stop_written = false;

    StartupOptions options = self_closing_startup_options(settings, tree);
    options.on_main_window = [&](MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            wait_until([&window] { return window.motion_status().health.status_live(); }, 20000);
            QAction* events_entry = window.findChild<QAction*>(QStringLiteral("actionEvents"));
            notice_seen = events_entry != nullptr &&
                          wait_until([events_entry] { return events_entry->text() != QLatin1String("Events"); }, 20000);
            if (events_entry != nullptr) entry_while_locked = events_entry->text();
            sim.request({{"op", "set"}, {"estop", true}});
            trigger(QStringLiteral("actionEvents"));
            wait_until([] { return false; }, 300);
            if (auto* notice = window.findChild<QLabel*>(QStringLiteral("eventsNotKeptLbl"))) {
                if (notice->isVisible()) page_notice = notice->text();
            }
            holder.release();
            stop_written = event_active_within(db, 20000);
            wait_until(
                [events_entry] { return events_entry != nullptr && events_entry->text() == QLatin1String("Events"); },
                5000);
            if (events_entry != nullptr) entry_after = events_entry->text();
            window.close();
        });
    };
    Startup startup(std::move(options));
    startup.run();
    sim.request({{"op", "set"}, {"estop", false}});

    EXPECT_TRUE(notice_seen);
    EXPECT_EQ(entry_while_locked, QStringLiteral("Events\nnot kept"));
    EXPECT_TRUE(page_notice.startsWith(QStringLiteral("Events are not being kept"))) << page_notice.toStdString();
    EXPECT_TRUE(stop_written) << "the emergency stop raised while the log was locked is in the log";
    EXPECT_EQ(entry_after, QStringLiteral("Events"));
}

}  // namespace
}  // namespace pendant::test
