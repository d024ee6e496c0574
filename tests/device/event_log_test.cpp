/*
 * Checks the event log end to end: events go in through EventLog and are read back from the same
 * database file through a separate read-only EventStore, so the tests see what was really written.
 * Reports wait in a queue, so a flush, a stop or the end of the log has to come before the
 * reading. Where durations or ranges are checked, time comes from a clock the test moves. Further
 * tests lock the file, kill a writer process, and compare the CSV export and the help texts with
 * their sources.
 */
#include "device/event_export.h"
#include "device/event_help.h"
#include "device/event_log.h"
#include "device/event_store.h"
#include "link/err.h"
#include "tests/support/sqlite_lock_holder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>

namespace {

using namespace pendant::events;
using pendant::test::TempDir;

// A clock the test moves by hand.
struct ManualClock {
    // Atomic, so a log may read the time on another thread while the test moves it.
    std::atomic<qint64> ms{1'700'000'000'000};
    EventLog::Clock fn() {
        // The function keeps a pointer to this clock, so the clock must outlive the log; the tests
        // declare it before the log for that reason.
        return [this] { return ms.load(); };
    }
};

TEST(EventLog, LastingConditionBecomesOneEventWithItsDurationAndContext) {
    TempDir dir;
    ManualClock clock;
    EventLog log(
        dir.file("events.db"), 1000,
        [] {
            return EventContext{"teachingPage", "engineer"};
        },
        clock.fn());
    log.begin(EventKind::EmergencyStop, code::kEmergencyStop, "Emergency Stop");
    clock.ms += 2000;
    log.end(EventKind::EmergencyStop, code::kEmergencyStop);
    log.end(EventKind::EmergencyStop, code::kEmergencyStop);  // a second end finds nothing open
    log.note(EventKind::Refusal, "3-12", "Unreachable point error", "cpmove 1 2 3");
    log.flush();

    EventStore store(dir.file("events.db"), EventStore::Access::ReadOnly);
    const auto rows = store.list({}, 10);
    ASSERT_EQ(rows.size(), 2U);
    // Rows come newest first: the stop began 2000 ms before the refusal, so it is the second row.
    // Exactly two rows also show that the repeated end added nothing.
    const EventRecord& stop = rows[1];
    EXPECT_EQ(stop.kind, EventKind::EmergencyStop);
    ASSERT_TRUE(stop.end_ms.has_value());
    EXPECT_EQ(*stop.end_ms - stop.start_ms, 2000);
    EXPECT_EQ(stop.page, "teachingPage");
    EXPECT_EQ(stop.operator_name, "engineer");
    EXPECT_EQ(rows[0].command, "cpmove 1 2 3");
    // A note is a moment, not a condition: it is stored already ended, with its end equal to its
    // start, and so does not count as active.
    EXPECT_EQ(rows[0].end_ms, rows[0].start_ms);
    EXPECT_TRUE(store.active().empty());
}

// The inner block plays the earlier run: its log goes away with C11 still open. The second log
// closes it at its own start time, 5000 ms later, so the recorded duration includes the time
// between the runs.
TEST(EventLog, ConditionsLeftOpenByALastRunAreEndedAtTheNextStart) {
    TempDir dir;
    ManualClock clock;
    {
        EventLog log(dir.file("events.db"), 1000, {}, clock.fn());
        log.begin(EventKind::Alarm, "C11", "(Joint) Current over");
        log.flush();
        EventStore store(dir.file("events.db"), EventStore::Access::ReadOnly);
        EXPECT_EQ(store.active().size(), 1U);
    }
    clock.ms += 5000;
    EventLog log(dir.file("events.db"), 1000, {}, clock.fn());
    log.flush();
    EventStore store(dir.file("events.db"), EventStore::Access::ReadOnly);
    EXPECT_TRUE(store.active().empty());
    EXPECT_EQ(*store.list({}, 1)[0].end_ms - store.list({}, 1)[0].start_ms, 5000);
}

TEST(EventLog, KeepsOnlyTheNewestEventsUpToItsBound) {
    TempDir dir;
    ManualClock clock;
    EventLog log(dir.file("events.db"), 50, {}, clock.fn());
    for (int i = 0; i < 120; ++i) {
        // A new time for each event makes "newest" unambiguous when the log prunes and when the
        // store lists.
        clock.ms += 1;
        log.note(EventKind::Login, code::kLogin, QString::number(i));
        if (i % 7 == 0) log.flush();  // several batches, each pruning
    }
    log.flush();
    EventStore store(dir.file("events.db"), EventStore::Access::ReadOnly);
    EXPECT_EQ(store.count({}), 50);
    const auto newest = store.list({}, 50);
    EXPECT_EQ(newest.front().text, "119");
    // Of the events 0 to 119 the bound of 50 keeps 70 to 119.
    EXPECT_EQ(newest.back().text, "70");
    // The counts per code follow the drop.
    const auto counts = store.counts({});
    ASSERT_EQ(counts.size(), 1U);
    EXPECT_EQ(counts[0].count, 50);
}

// Counts over whole hours come from the hourly table, the edges from the events themselves;
// both must agree with counting event by event.
TEST(EventLog, CountsOverHoursAndTheirEdgesAgreeWithTheEvents) {
    TempDir dir;
    ManualClock clock;
    clock.ms = 1'700'000'000'000;
    EventLog log(dir.file("events.db"), 10000, {}, clock.fn());
    for (int i = 0; i < 300; ++i) {
        // With the 1000 ms below, each round takes 98 s, so 300 rounds span 29,400 s, a little
        // over eight hours.
        clock.ms += 97'000;  // about eight hours in all, crossing hour boundaries at odd points
        log.begin(EventKind::Alarm, i % 3 == 0 ? "E05" : "C13", "alarm");
        clock.ms += 1000;
        log.end(EventKind::Alarm, i % 3 == 0 ? "E05" : "C13");
    }
    log.flush();
    EventStore store(dir.file("events.db"), EventStore::Access::ReadOnly);
    const qint64 first = 1'700'000'000'000;
    // The start lies 800 s past a full hour, so no range begins on an hour boundary except the
    // last. The third range stays inside one hour and has only edges: it holds the E05 events of
    // rounds 0 and 3, starting 97 s and 391 s in, which makes a count of 2 and 2000 ms. The last
    // range takes in everything, with an upper end to which nothing can be added without overflow.
    const std::pair<qint64, qint64> ranges[] = {{first, first + 8 * 3600'000LL},
                                                {first + 1234'567LL, first + 5 * 3600'000LL + 89},
                                                {first + 60'000LL, first + 600'000LL},
                                                {0, INT64_MAX}};
    for (const auto& [from, to] : ranges) {
        EventFilter f;
        f.from_ms = from;
        f.to_ms = to;
        qint64 e05 = 0, total = 0;
        store.for_each(f, [&](const EventRecord& e) {
            if (e.code == "E05") {
                ++e05;
                // The end can be read without a check because every alarm was ended before the
                // flush.
                total += *e.end_ms - e.start_ms;
            }
        });
        // Zero stands for a code that counts() does not list, which matches a range without E05
        // events.
        qint64 counted = 0, counted_ms = 0;
        for (const auto& c : store.counts(f)) {
            if (c.code == "E05") {
                counted = c.count;
                counted_ms = c.total_ms;
            }
        }
        EXPECT_EQ(counted, e05) << from << ".." << to;
        EXPECT_EQ(counted_ms, total) << from << ".." << to;
    }
}

TEST(EventLog, StopWritesWhatWasQueuedAndDropsLaterReports) {
    TempDir dir;
    // The bound is far above 3000, so pruning cannot be mistaken for a lost event.
    EventLog log(dir.file("events.db"), 100000);
    for (int i = 0; i < 3000; ++i) log.note(EventKind::Login, code::kLogin, QString::number(i));
    // No flush comes first: stop itself has to write the whole queue before it returns, since the
    // store is opened while the log object still exists.
    log.stop();
    log.note(EventKind::Login, code::kLogout, "after stop");
    EXPECT_EQ(log.dropped(), 1);
    EventStore store(dir.file("events.db"), EventStore::Access::ReadOnly);
    EXPECT_EQ(store.count({}), 3000);
}

// A database another process holds locked, at start (a new file) or later (a log in use),
// loses no event: the writer says why it is not keeping them, keeps them waiting in its queue,
// tries again, and writes them all once the lock is gone; the flush does not hang meanwhile.
TEST(EventLog, ALockedDatabaseKeepsTheEventsWaitingAndWritesThemWhenFree) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "locked while in use" : "locked at start");
        TempDir dir;
        const QString db = dir.file("events.db");
        if (existing) {
            // This log is neither flushed nor stopped; its destruction at the end of the block
            // must write "before", or the final count would be 2 instead of 3.
            EventLog first(db, 1000);
            first.note(EventKind::Login, code::kLogin, "before");
        }
        pendant::test::SqliteLockHolder holder;
        ASSERT_TRUE(holder.lock(db));
        EventLog log(db, 1000);
        log.begin(EventKind::EmergencyStop, code::kEmergencyStop, "Emergency Stop");
        log.note(EventKind::Login, code::kLogin, "while locked");
        // One deadline serves both waiting loops. If it passes, the loops end and the checks after
        // them fail, so the test cannot wait forever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (log.not_kept_text().isEmpty() && std::chrono::steady_clock::now() < deadline) {
            QThread::msleep(50);
        }
        EXPECT_TRUE(log.not_kept_text().startsWith(QStringLiteral("Events are not being kept")))
            << log.not_kept_text().toStdString();
        EXPECT_TRUE(log.not_kept_text().contains(QStringLiteral("locked"))) << log.not_kept_text().toStdString();
        log.flush();  // answered although nothing can be written
        // Events waiting for the lock to go are not counted as dropped.
        EXPECT_EQ(log.dropped(), 0);

        holder.release();
        while (!log.not_kept_text().isEmpty() && std::chrono::steady_clock::now() < deadline) {
            QThread::msleep(50);
        }
        EXPECT_EQ(log.not_kept_text(), QString());
        log.flush();
        EventStore store(db, EventStore::Access::ReadOnly);
        // The two events reported under the lock, plus "before" when the database already existed.
        EXPECT_EQ(store.count({}), existing ? 3 : 2);
        const auto active = store.active();
        ASSERT_EQ(active.size(), 1U);
        EXPECT_EQ(active[0].code, QString::fromLatin1(code::kEmergencyStop));
        EXPECT_EQ(log.dropped(), 0);
    }
}

// A writer killed in the middle of its transactions leaves a sound database holding whole
// events only (each event carries its number in every field).
TEST(EventLog, SurvivesTheWriterBeingKilledMidTransaction) {
    TempDir dir;
    // All rounds share one file, so the second and third writers must also open and continue what
    // a killed one left behind.
    const QString db = dir.file("events.db");
    for (int round = 0; round < 3; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(EVENT_LOG_CRASH_WRITER), {db});
        ASSERT_TRUE(writer.waitForStarted(5000));
        // Waits of 400, 550 and 700 ms make the kill land at different points of the writing.
        // SIGKILL cannot be caught, so the writer gets no chance to flush or close.
        QThread::msleep(400 + 150 * round);
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        // The process must be gone before the next writer or the final reader opens the database.
        ASSERT_TRUE(writer.waitForFinished(5000));
    }
    EventStore store(db, EventStore::Access::ReadOnly);
    EXPECT_EQ(store.integrity_check(), "ok");
    qint64 rows = 0;
    // An ASSERT in here leaves only the lambda, for that one event; the visit itself goes on.
    store.for_each({}, [&rows](const EventRecord& e) {
        ++rows;
        ASSERT_EQ(e.text, "event " + e.code);
        ASSERT_EQ(e.command, "command " + e.code);
        ASSERT_EQ(e.page, "page");
        ASSERT_EQ(e.operator_name, "operator");
        ASSERT_TRUE(e.end_ms.has_value());
    });
    // Without a single row the checks above would have passed without testing anything.
    EXPECT_GT(rows, 0);
}

// Gives each test a database of seven events. Counted from start, the E05 alarms begin at 0, 1000
// and 2000 ms, the refusals at 3000 and 4000, C11 at 4000 and the login at 5000. The log is gone
// before the test body runs, which leaves C11 open; starting another log on this file would end
// it.
class EventStoreQueries : public ::testing::Test {
protected:
    void SetUp() override {
        ManualClock clock;
        EventLog log(dir.file("events.db"), 1000, {}, clock.fn());
        // Three E05 one second apart, one C11 still active, two refusals, a login.
        for (int i = 0; i < 3; ++i) {
            log.begin(EventKind::Alarm, "E05", "Robot program was in an unexecutable mode.");
            clock.ms += 1000;
            log.end(EventKind::Alarm, "E05");
        }
        log.note(EventKind::Refusal, "3-12", "Unreachable point error", "cpmove");
        clock.ms += 1000;
        log.note(EventKind::Refusal, "3-12", "Unreachable point error", "ptpmove");
        log.begin(EventKind::Alarm, "C11", "(Joint) Current over");
        clock.ms += 1000;
        log.note(EventKind::Login, code::kLogin, "Login engineer");
        log.flush();
        // Must equal the first value of ManualClock, because the range filters are built from it.
        start = 1'700'000'000'000;
    }
    TempDir dir;
    qint64 start = 0;
};

TEST_F(EventStoreQueries, FilterByKindAndRangeCountsAndPages) {
    EventStore store(dir.file("events.db"), EventStore::Access::ReadOnly);
    EventFilter alarms;
    alarms.kind = EventKind::Alarm;
    EXPECT_EQ(store.count(alarms), 4);

    const auto counts = store.counts(alarms);
    ASSERT_EQ(counts.size(), 2U);
    EXPECT_EQ(counts[0].code, "E05");
    EXPECT_EQ(counts[0].count, 3);
    EXPECT_EQ(counts[0].total_ms, 3000);
    EXPECT_EQ(counts[1].code, "C11");

    EventFilter late;
    late.from_ms = start + 3000;
    // The lower bound is inclusive and compares start times: the third E05 ends at exactly 3000
    // but began at 2000, so it is left out.
    EXPECT_EQ(store.count(late), 4);  // the refusals, C11 and the login
    late.to_ms = start + 3000;
    // The upper bound is inclusive too: with both at 3000, the first refusal remains.
    EXPECT_EQ(store.count(late), 1);

    // Pages of two, newest first, together give every event once.
    std::vector<QString> seen;
    // The cursor needs the id as well as the time. The second refusal and C11 share the start
    // 4000, and the first page ends between them; a cursor of time alone would skip or repeat one.
    std::optional<ListCursor> after;
    for (;;) {
        const auto page = store.list({}, 2, after);
        if (page.empty()) break;
        for (const auto& e : page) seen.push_back(e.code + "@" + QString::number(e.id));
        after = ListCursor{page.back().start_ms, page.back().id};
    }
    // A repeated event would raise this number and a skipped one would lower it.
    EXPECT_EQ(seen.size(), 7U);
    EXPECT_EQ(seen.front().left(5), "LOGIN");

    const auto active = store.active();
    ASSERT_EQ(active.size(), 1U);
    EXPECT_EQ(active[0].code, "C11");
}

// A comma, a quote or a line break calls for quoting, and inner quotes are doubled. Trailing
// blanks survive, and an empty value stays empty rather than becoming a pair of quotes.
TEST(EventCsv, QuotesOnlyWhatNeedsIt) {
    const std::pair<QString, QString> cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"Emergency Stop \n(or Enable Switch disabled) ", "\"Emergency Stop \n(or Enable Switch disabled) \""},
        {"", ""},
    };
    for (const auto& [value, quoted] : cases) EXPECT_EQ(csv_field(value), quoted) << value.toStdString();
}

TEST_F(EventStoreQueries, CsvHasItsColumnsAndExportNeedsAStick) {
    EventStore store(dir.file("events.db"), EventStore::Access::ReadOnly);
    EventFilter refusals;
    refusals.kind = EventKind::Refusal;
    const QByteArray csv = events_csv(store, refusals);
    const QList<QByteArray> lines = csv.split('\n');
    EXPECT_EQ(lines[0], "start,end,duration_s,kind,code,text,page,operator,command\r");
    // The export runs oldest first, unlike list(). Page and operator are empty because the
    // fixture's log has no context function.
    EXPECT_TRUE(lines[1].endsWith(",0.000,refused motion,3-12,Unreachable point error,,,cpmove\r"))
        << lines[1].toStdString();
    EXPECT_EQ(lines.size(), 4);  // header, two events, the empty rest after the last CRLF

    const QString media = dir.file("media");
    ASSERT_TRUE(QDir().mkpath(media));
    try {
        (void)export_events(store, refusals, media, "S123", QDateTime::currentDateTime());
        FAIL() << "exported without a stick";
    } catch (const ExportRefused& e) {
        EXPECT_STREQ(e.what(), kNoStickText);
    }
    // Any directory below the media directory serves as the stick here; the empty media directory
    // before it was refused.
    ASSERT_TRUE(QDir().mkpath(media + "/STICK"));
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    const ExportDone done = export_events(store, refusals, media, "K7/30 01", at);
    // The slash and the blank of the serial become underscores, so the slash cannot act as a path
    // separator in the file name.
    EXPECT_EQ(done.file, media + "/STICK/events_K7_30_01_20260304_050607.csv");
    EXPECT_EQ(done.events, 2);
    QFile file(done.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), csv);
}

TEST(EventHelp, EveryControllerCodeAndPendantConditionHasHelp) {
    for (const auto& e : pendant::_errcode) {
        const auto help = code_help(command_error_code(e.category, e.code));
        ASSERT_TRUE(help) << e.category << "-" << e.code;
        EXPECT_FALSE(help->meaning.isEmpty());
        EXPECT_FALSE(help->action.isEmpty());
        // Titles must match the controller's message table character for character.
        EXPECT_EQ(help->title.toStdString(), std::string(e.message));
    }
    for (const auto& e : pendant::_syserr_msg) {
        const auto help = code_help(system_error_code(e.status, e.code));
        ASSERT_TRUE(help) << e.status << "/" << e.code;
        EXPECT_EQ(help->title.toStdString(), std::string(e.message));
    }
    // These codes stand in no table that could be walked, so a new pendant code has to be added
    // here by hand to be covered.
    for (const char* own : {code::kEmergencyStop, code::kServoOn, code::kServoOff, code::kSingular, code::kSpeedLimit,
                            code::kAngleLimit, code::kLinkLost, code::kStatusLost, code::kWatcherEnded, code::kLogin,
                            code::kLoginFailed, code::kLogout, code::kNotSent}) {
        EXPECT_TRUE(code_help(QString::fromLatin1(own))) << own;
    }
    EXPECT_FALSE(code_help("E77"));
    // An unknown code has no help entry, yet the text form still gives the operator something to
    // read.
    EXPECT_TRUE(code_help_text("E77").contains("no help"));
}

}  // namespace
