/*
 * Keeps events in two SQLite tables that must agree: one row per event in events, and their count
 * and summed duration per hour, kind and code in event_hours. insert(), end_events() and prune()
 * change both in separate statements, so a caller needs begin() and commit() around them, and
 * rollback() after an error, to keep the two in step. An open event is counted at once but adds
 * its duration only when it ends. Listings read events, while counts() takes whole hours from
 * event_hours and just the edges from events.
 */
#include "device/event_store.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <QHash>
#include <QPair>

#include <algorithm>
#include <atomic>

namespace pendant::events {

namespace {

// Qt keeps connections by name for the whole process, and a second one of the same name would
// replace the first. The counter is atomic because stores are opened in several threads.
std::atomic<int> connection_count{0};

// record_of() reads these columns by position, so a change of order here needs the same change
// there.
constexpr const char* kColumns = "id, start_ms, end_ms, kind, code, text, page, operator, command";

const char* const kSchema[] = {
    // AUTOINCREMENT: ids are never reused after the oldest are dropped, so "newest" stays "highest".
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " start_ms INTEGER NOT NULL,"
    " end_ms INTEGER,"
    " kind TEXT NOT NULL,"
    " code TEXT NOT NULL,"
    " text TEXT NOT NULL,"
    " page TEXT NOT NULL DEFAULT '',"
    " operator TEXT NOT NULL DEFAULT '',"
    " command TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX IF NOT EXISTS events_start ON events(start_ms)",
    "CREATE INDEX IF NOT EXISTS events_kind_start ON events(kind, start_ms)",
    "CREATE INDEX IF NOT EXISTS events_code_start ON events(code, kind, start_ms)",
    "CREATE INDEX IF NOT EXISTS events_open ON events(kind, code) WHERE end_ms IS NULL",
    // Events and summed durations per hour and code, kept with every change of the events, so
    // the counts of a month need a few hundred rows instead of a scan of every event.
    "CREATE TABLE IF NOT EXISTS event_hours ("
    " hour INTEGER NOT NULL, kind TEXT NOT NULL, code TEXT NOT NULL,"
    " count INTEGER NOT NULL, total_ms INTEGER NOT NULL,"
    " PRIMARY KEY (hour, kind, code)) WITHOUT ROWID",
};

constexpr qint64 kHourMs = 3600 * 1000;
// Later than any real event; keeps hour arithmetic away from the integer limit.
constexpr qint64 kFarFuture = 253402300799999;  // 9999-12-31 23:59:59.999 UTC

// The query must already stand on a row. A NULL end_ms is left empty, meaning the event is open;
// converting it directly would give 0, an end at the epoch. An unknown kind name is read as Alarm.
EventRecord record_of(const QSqlQuery& q) {
    EventRecord e;
    e.id = q.value(0).toLongLong();
    e.start_ms = q.value(1).toLongLong();
    if (!q.value(2).isNull()) e.end_ms = q.value(2).toLongLong();
    e.kind = parse_kind(q.value(3).toString()).value_or(EventKind::Alarm);
    e.code = q.value(4).toString();
    e.text = q.value(5).toString();
    e.page = q.value(6).toString();
    e.operator_name = q.value(7).toString();
    e.command = q.value(8).toString();
    return e;
}

// " AND ..." clauses of a filter, bound by name.
QString filter_clause(const EventFilter& filter) {
    QString clause = QStringLiteral(" start_ms >= :from AND start_ms <= :to");
    if (filter.kind) clause += QStringLiteral(" AND kind = :kind");
    return clause;
}

void bind_filter(QSqlQuery& q, const EventFilter& filter) {
    q.bindValue(QStringLiteral(":from"), filter.from_ms);
    q.bindValue(QStringLiteral(":to"), filter.to_ms);
    // Must test the same condition as filter_clause(), so that the :kind placeholder and its value
    // come and go together.
    if (filter.kind) q.bindValue(QStringLiteral(":kind"), kind_name(*filter.kind));
}

// A null QString would be bound as SQL NULL; the text columns hold "" for nothing.
QString text_of(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

}  // namespace

EventStore::EventStore(const QString& path, Access access)
    : path_(path), connection_(QStringLiteral("events-%1").arg(connection_count.fetch_add(1))) {
    {
        // The handle has a block of its own because removeDatabase() must not run while a
        // QSqlDatabase still refers to the connection. The early exits below assign an empty
        // handle for the same reason.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(connection_);
            throw EventStoreError("the SQLite driver of Qt SQL is missing: install libqt5sql5-sqlite");
        }
        db.setDatabaseName(path);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
        if (access == Access::ReadOnly) options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        if (access == Access::ReadOnly && !QFileInfo::exists(path)) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection_);
            throw EventStoreError("event log " + path.toStdString() + " does not exist");
        }
        if (!db.open()) {
            const std::string why = db.lastError().text().toStdString();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection_);
            throw EventStoreError("event log " + path.toStdString() + " cannot be opened: " + why);
        }
    }
    // The destructor does not run when the constructor throws, so the open connection has to be
    // closed and removed here.
    try {
        if (access == Access::ReadWrite) {
            // WAL mode is stored in the file, so read-only connections find it set. The sync
            // setting below belongs to the connection and has to be given at each open.
            exec(QStringLiteral("PRAGMA journal_mode=WAL"), "switching to WAL mode");
            // Every commit reaches the disk before it counts: a power cut loses at most the batch
            // being written, never a committed one, and never leaves half an event.
            exec(QStringLiteral("PRAGMA synchronous=FULL"), "setting full sync");
            for (const char* statement : kSchema) exec(QString::fromLatin1(statement), "creating the tables");
            count_hours_once();
        }
    } catch (...) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
        throw;
    }
}

void EventStore::count_hours_once() {
    // A log written before the hourly counts existed gets them once.
    QSqlQuery q =
        prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM events) AND NOT EXISTS (SELECT 1 FROM event_hours)"));
    exec(q, "checking the hourly counts");
    const bool missing = q.next() && q.value(0).toBool();
    q.finish();
    if (!missing) return;
    // Open events give a NULL difference, which TOTAL skips. For a group of only open events it
    // returns 0.0, where SUM would return NULL and break the NOT NULL rule of total_ms.
    QSqlQuery fill = prepare(QStringLiteral(
        "INSERT INTO event_hours (hour, kind, code, count, total_ms) SELECT start_ms / ?, kind, code, COUNT(*),"
        " CAST(TOTAL(end_ms - start_ms) AS INTEGER) FROM events GROUP BY 1, 2, 3"));
    fill.addBindValue(kHourMs);
    exec(fill, "counting the events per hour");
}

EventStore::~EventStore() {
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QSqlQuery EventStore::prepare(const QString& sql) const {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // Has to be set before the query runs; Qt then need not cache the rows already passed, which
    // matters for a long walk such as for_each().
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw EventStoreError("event log " + path_.toStdString() + ": bad query (" +
                              q.lastError().text().toStdString() + "): " + sql.toStdString());
    }
    return q;
}

void EventStore::exec(QSqlQuery& q, const char* what) const {
    if (!q.exec()) {
        throw EventStoreError("event log " + path_.toStdString() + ": " + what +
                              " failed: " + q.lastError().text().toStdString());
    }
}

void EventStore::exec(const QString& sql, const char* what) const {
    QSqlQuery q = prepare(sql);
    exec(q, what);
}

// IMMEDIATE takes the write lock at the start, where the busy timeout can wait for it.
// close_open() reads before it writes; after a plain BEGIN, its step from reader to writer could
// fail at once if another connection had committed in between.
void EventStore::begin() { exec(QStringLiteral("BEGIN IMMEDIATE"), "starting a transaction"); }
void EventStore::commit() { exec(QStringLiteral("COMMIT"), "committing"); }
// Goes around prepare() and exec(), so a failed ROLLBACK does not throw and cannot hide the error
// that led to it.
void EventStore::rollback() {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.exec(QStringLiteral("ROLLBACK"));  // nothing to undo is fine
}

qint64 EventStore::insert(const EventRecord& e) {
    QSqlQuery q =
        prepare(QStringLiteral("INSERT INTO events (start_ms, end_ms, kind, code, text, page, operator, command)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(e.start_ms);
    // The typed null is stored as SQL NULL, the mark of an open event that close_open(),
    // close_all_open() and active() select by.
    q.addBindValue(e.end_ms ? QVariant(*e.end_ms) : QVariant(QVariant::LongLong));
    q.addBindValue(kind_name(e.kind));
    q.addBindValue(text_of(e.code));
    q.addBindValue(text_of(e.text));
    q.addBindValue(text_of(e.page));
    q.addBindValue(text_of(e.operator_name));
    q.addBindValue(text_of(e.command));
    exec(q, "adding an event");
    const qint64 id = q.lastInsertId().toLongLong();
    // An event from 1000 to 4000 adds a count of 1 and 3000 ms; an open one adds 1 and 0 ms.
    add_to_hours(e.start_ms, e.kind, e.code, 1, e.end_ms ? *e.end_ms - e.start_ms : 0);
    return id;
}

// Adds to the row of the hour in which the event began, creating it if needed; the whole duration
// goes there, however long the event lasts. A start of 7,300,000 belongs to hour 2. If that row
// holds count 3 and 9000 ms, a call with 0 and 2000 leaves 3 and 11,000.
void EventStore::add_to_hours(qint64 start_ms, EventKind kind, const QString& code, qint64 count, qint64 total_ms) {
    QSqlQuery q =
        prepare(QStringLiteral("INSERT INTO event_hours (hour, kind, code, count, total_ms) VALUES (?, ?, ?, ?, ?)"
                               " ON CONFLICT (hour, kind, code) DO UPDATE SET count = count + excluded.count,"
                               " total_ms = total_ms + excluded.total_ms"));
    q.addBindValue(start_ms / kHourMs);
    q.addBindValue(kind_name(kind));
    q.addBindValue(text_of(code));
    q.addBindValue(count);
    q.addBindValue(total_ms);
    exec(q, "counting an event");
}

void EventStore::end_events(QSqlQuery& open, qint64 end_ms, int& ended) {
    // The rows are read out before the first update, because the updates change end_ms, the column
    // the open query filters on.
    std::vector<EventRecord> rows;
    while (open.next()) rows.push_back(record_of(open));
    open.finish();
    QSqlQuery q = prepare(QStringLiteral("UPDATE events SET end_ms = ? WHERE id = ?"));
    for (const EventRecord& e : rows) {
        // The clock may have been set back since the start. Taking the later time keeps durations
        // from going negative: a start of 5000 with an end of 4000 is stored as ending at 5000.
        const qint64 end = std::max(e.start_ms, end_ms);
        q.addBindValue(end);
        q.addBindValue(e.id);
        exec(q, "ending an event");
        // The count is 0 because insert() has already counted the event; only its duration is new.
        add_to_hours(e.start_ms, e.kind, e.code, 0, end - e.start_ms);
        ++ended;
    }
}

bool EventStore::close_open(EventKind kind, const QString& code, qint64 end_ms) {
    // If the same condition is open twice, only the one with the highest id ends, and the older
    // stays open until another call.
    QSqlQuery open = prepare(QStringLiteral("SELECT %1 FROM events WHERE kind = ? AND code = ? AND end_ms IS NULL"
                                            " ORDER BY id DESC LIMIT 1")
                                 .arg(QLatin1String(kColumns)));
    open.addBindValue(kind_name(kind));
    open.addBindValue(text_of(code));
    exec(open, "finding an open event");
    int ended = 0;
    end_events(open, end_ms, ended);
    return ended > 0;
}

int EventStore::close_all_open(qint64 end_ms) {
    QSqlQuery open = prepare(QStringLiteral("SELECT %1 FROM events WHERE end_ms IS NULL").arg(QLatin1String(kColumns)));
    exec(open, "finding the open events");
    int ended = 0;
    end_events(open, end_ms, ended);
    return ended;
}

qint64 EventStore::prune(qint64 max_events) {
    QSqlQuery last = prepare(QStringLiteral("SELECT MAX(id) FROM events"));
    exec(last, "finding the newest event");
    const qint64 newest = last.next() ? last.value(0).toLongLong() : 0;
    last.finish();
    // With newest 1050 and max_events 1000, cut is 50: ids 1 to 50 go and 51 to 1050 stay. With
    // newest 800 it is -200 and nothing goes. An empty table gives newest 0.
    const qint64 cut = newest - max_events;  // ids up to here go
    if (cut < 1) return 0;
    // Groups the rows about to go as event_hours does, so it must run before they are deleted.
    // SQLite's integer division truncates like the C++ one in add_to_hours(), so the hours match.
    // Open events subtract no duration, since none was added for them.
    QSqlQuery gone = prepare(
        QStringLiteral("SELECT start_ms / ?, kind, code, COUNT(*), TOTAL(end_ms - start_ms) FROM events WHERE id <= ?"
                       " GROUP BY 1, 2, 3"));
    gone.addBindValue(kHourMs);
    gone.addBindValue(cut);
    exec(gone, "counting the oldest events");
    struct Gone {
        qint64 hour;
        QString kind, code;
        qint64 count, total_ms;
    };
    std::vector<Gone> hours;
    while (gone.next()) {
        hours.push_back({gone.value(0).toLongLong(), gone.value(1).toString(), gone.value(2).toString(),
                         gone.value(3).toLongLong(), static_cast<qint64>(gone.value(4).toDouble())});
    }
    gone.finish();
    if (hours.empty()) return 0;
    QSqlQuery less = prepare(QStringLiteral(
        "UPDATE event_hours SET count = count - ?, total_ms = total_ms - ? WHERE hour = ? AND kind = ? AND code = ?"));
    for (const Gone& h : hours) {
        less.addBindValue(h.count);
        less.addBindValue(h.total_ms);
        less.addBindValue(h.hour);
        less.addBindValue(h.kind);
        less.addBindValue(h.code);
        exec(less, "uncounting the oldest events");
    }
    exec(QStringLiteral("DELETE FROM event_hours WHERE count <= 0"), "dropping empty hours");
    QSqlQuery q = prepare(QStringLiteral("DELETE FROM events WHERE id <= ?"));
    q.addBindValue(cut);
    exec(q, "dropping the oldest events");
    return q.numRowsAffected();
}

std::vector<EventRecord> EventStore::list(const EventFilter& filter, int limit, std::optional<ListCursor> after) const {
    QString sql = QStringLiteral("SELECT %1 FROM events WHERE").arg(QLatin1String(kColumns)) + filter_clause(filter);
    // Pages continue from a place in the sort order, not an offset, so new events on top do not
    // shift them. After start 1000 and id 7 come rows with a start below 1000, or a start of 1000
    // and an id below 7.
    if (after) sql += QStringLiteral(" AND (start_ms < :after_start OR (start_ms = :after_start2 AND id < :after_id))");
    sql += QStringLiteral(" ORDER BY start_ms DESC, id DESC LIMIT :limit");
    QSqlQuery q = prepare(sql);
    bind_filter(q, filter);
    if (after) {
        q.bindValue(QStringLiteral(":after_start"), after->start_ms);
        q.bindValue(QStringLiteral(":after_start2"), after->start_ms);
        q.bindValue(QStringLiteral(":after_id"), after->id);
    }
    q.bindValue(QStringLiteral(":limit"), limit);
    exec(q, "listing events");
    std::vector<EventRecord> rows;
    while (q.next()) rows.push_back(record_of(q));
    return rows;
}

std::vector<CodeCount> EventStore::counts(const EventFilter& filter) const {
    const qint64 from = std::max<qint64>(filter.from_ms, 0);
    // An unbounded filter has to_ms at INT64_MAX, and the to + 1 below would overflow. Once from >
    // to is ruled out, from is under the same cap, so rounding it up cannot overflow either.
    const qint64 to = std::min(filter.to_ms, kFarFuture);
    std::vector<CodeCount> rows;
    if (from > to) return rows;
    // Holds row numbers, not pointers, because rows may move as it grows.
    QHash<QPair<QString, QString>, std::size_t> index;  // (code, kind) -> row
    const auto add = [&](const QString& code, const QString& kind, qint64 count, qint64 total_ms) {
        const auto key = qMakePair(code, kind);
        auto found = index.find(key);
        if (found == index.end()) {
            CodeCount c;
            c.code = code;
            c.kind = parse_kind(kind).value_or(EventKind::Alarm);
            found = index.insert(key, rows.size());
            rows.push_back(c);
        }
        rows[*found].count += count;
        rows[*found].total_ms += total_ms;
    };
    const QString kind_clause = filter.kind ? QStringLiteral(" AND kind = :kind") : QString();
    // Events of the edges, where the range takes only part of an hour.
    const auto raw = [&](qint64 raw_from, qint64 raw_to) {
        // An edge on an exact hour gives an empty range: from 3,600,000 leads to raw(3600000,
        // 3599999).
        if (raw_from > raw_to) return;
        QSqlQuery q = prepare(QStringLiteral("SELECT code, kind, COUNT(*), TOTAL(end_ms - start_ms) FROM events"
                                             " WHERE start_ms >= :from AND start_ms <= :to") +
                              kind_clause + QStringLiteral(" GROUP BY code, kind"));
        EventFilter edge = filter;
        edge.from_ms = raw_from;
        edge.to_ms = raw_to;
        bind_filter(q, edge);
        exec(q, "counting events");
        while (q.next()) {
            add(q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(),
                static_cast<qint64>(q.value(3).toDouble()));
        }
    };
    // For 1,800,000 to 9,000,000, first_hour is 5,399,999 / 3,600,000 = 1 and end_hour is
    // 9,000,001 / 3,600,000 = 2. Hour 1 comes from event_hours, and the events supply 1,800,000 to
    // 3,599,999 and 7,200,000 to 9,000,000. The + 1 is there because to is inclusive: 7,199,999
    // still completes hour 1.
    const qint64 first_hour = (from + kHourMs - 1) / kHourMs;  // the first hour wholly in the range
    const qint64 end_hour = (to + 1) / kHourMs;                // the first hour not wholly in it
    // No whole hour fits, as with 600,000 to 1,200,000, where first_hour is 1 and end_hour 0. The
    // split below would then read up to 3,599,999, past the end of the range.
    if (first_hour >= end_hour) {
        raw(from, to);
    } else {
        raw(from, first_hour * kHourMs - 1);
        QSqlQuery q = prepare(QStringLiteral("SELECT code, kind, SUM(count), SUM(total_ms) FROM event_hours"
                                             " WHERE hour >= :first AND hour < :end") +
                              kind_clause + QStringLiteral(" GROUP BY code, kind"));
        q.bindValue(QStringLiteral(":first"), first_hour);
        q.bindValue(QStringLiteral(":end"), end_hour);
        if (filter.kind) q.bindValue(QStringLiteral(":kind"), kind_name(*filter.kind));
        exec(q, "counting events per hour");
        while (q.next())
            add(q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toLongLong());
        raw(end_hour * kHourMs, to);
    }
    std::erase_if(rows, [](const CodeCount& c) { return c.count <= 0; });
    std::sort(rows.begin(), rows.end(), [](const CodeCount& a, const CodeCount& b) {
        return a.count != b.count ? a.count > b.count : a.code < b.code;
    });
    // Takes the newest text within the counted range, not the newest of all; the events_code_start
    // index covers this search.
    QSqlQuery text =
        prepare(QStringLiteral("SELECT text FROM events WHERE code = ? AND kind = ? AND start_ms >= ?"
                               " AND start_ms <= ? ORDER BY start_ms DESC LIMIT 1"));
    for (CodeCount& c : rows) {
        text.addBindValue(c.code);
        text.addBindValue(kind_name(c.kind));
        text.addBindValue(from);
        text.addBindValue(to);
        exec(text, "reading an event text");
        if (text.next()) c.text = text.value(0).toString();
        text.finish();
    }
    return rows;
}

std::vector<EventRecord> EventStore::active() const {
    // Ordered by id like close_open(), so the first event of a kind and code is the one
    // close_open() would end.
    QSqlQuery q = prepare(
        QStringLiteral("SELECT %1 FROM events WHERE end_ms IS NULL ORDER BY id DESC").arg(QLatin1String(kColumns)));
    exec(q, "listing the active events");
    std::vector<EventRecord> rows;
    while (q.next()) rows.push_back(record_of(q));
    return rows;
}

qint64 EventStore::count(const EventFilter& filter) const {
    QSqlQuery q = prepare(QStringLiteral("SELECT COUNT(*) FROM events WHERE") + filter_clause(filter));
    bind_filter(q, filter);
    exec(q, "counting events");
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The select stays open while visit runs, so a slow visit prolongs the read and keeps the WAL file
// from being reset. An exception from visit ends the walk and reaches the caller.
void EventStore::for_each(const EventFilter& filter, const std::function<void(const EventRecord&)>& visit) const {
    QSqlQuery q = prepare(QStringLiteral("SELECT %1 FROM events WHERE").arg(QLatin1String(kColumns)) +
                          filter_clause(filter) + QStringLiteral(" ORDER BY start_ms, id"));
    bind_filter(q, filter);
    exec(q, "reading events");
    while (q.next()) visit(record_of(q));
}

QString EventStore::integrity_check() const {
    QSqlQuery q = prepare(QStringLiteral("PRAGMA integrity_check"));
    exec(q, "checking the file");
    QStringList lines;
    while (q.next()) lines << q.value(0).toString();
    return lines.join(QLatin1Char('\n'));
}

void EventStore::copy_to(const QString& target) const {
    // SQLite itself would accept an existing empty file; this check refuses that too. VACUUM fails
    // inside a transaction, so this cannot run between begin() and commit().
    if (QFileInfo::exists(target)) throw EventStoreError("copy target " + target.toStdString() + " already exists");
    QSqlQuery q = prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(target);
    exec(q, "copying the database");
}

QString event_time_text(qint64 ms) {
    // Milliseconds are cut, not rounded: 1000 and 1999 show the same second.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace pendant::events
