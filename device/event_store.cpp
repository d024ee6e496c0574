#include "device/event_store.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace pendant::events {

namespace {

std::atomic<int> connection_count{0};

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
    "CREATE INDEX IF NOT EXISTS events_start_code ON events(start_ms, code, kind, end_ms)",
    "CREATE INDEX IF NOT EXISTS events_open ON events(kind, code) WHERE end_ms IS NULL",
};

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
    if (filter.kind) q.bindValue(QStringLiteral(":kind"), kind_name(*filter.kind));
}

// A null QString would be bound as SQL NULL; the text columns hold "" for nothing.
QString text_of(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

}  // namespace

EventStore::EventStore(const QString& path, Access access)
    : path_(path), connection_(QStringLiteral("events-%1").arg(connection_count.fetch_add(1))) {
    {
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
    try {
        if (access == Access::ReadWrite) {
            exec(QStringLiteral("PRAGMA journal_mode=WAL"), "switching to WAL mode");
            // Every commit reaches the disk before it counts: a power cut loses at most the batch
            // being written, never a committed one, and never leaves half an event.
            exec(QStringLiteral("PRAGMA synchronous=FULL"), "setting full sync");
            for (const char* statement : kSchema) exec(QString::fromLatin1(statement), "creating the tables");
        }
    } catch (...) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
        throw;
    }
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
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw EventStoreError("event log " + path_.toStdString() + ": bad query (" + q.lastError().text().toStdString() +
                              "): " + sql.toStdString());
    }
    return q;
}

void EventStore::exec(QSqlQuery& q, const char* what) const {
    if (!q.exec()) {
        throw EventStoreError("event log " + path_.toStdString() + ": " + what + " failed: " +
                              q.lastError().text().toStdString());
    }
}

void EventStore::exec(const QString& sql, const char* what) const {
    QSqlQuery q = prepare(sql);
    exec(q, what);
}

void EventStore::begin() { exec(QStringLiteral("BEGIN IMMEDIATE"), "starting a transaction"); }
void EventStore::commit() { exec(QStringLiteral("COMMIT"), "committing"); }
void EventStore::rollback() {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.exec(QStringLiteral("ROLLBACK"));  // nothing to undo is fine
}

qint64 EventStore::insert(const EventRecord& e) {
    QSqlQuery q = prepare(QStringLiteral(
        "INSERT INTO events (start_ms, end_ms, kind, code, text, page, operator, command)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(e.start_ms);
    q.addBindValue(e.end_ms ? QVariant(*e.end_ms) : QVariant(QVariant::LongLong));
    q.addBindValue(kind_name(e.kind));
    q.addBindValue(text_of(e.code));
    q.addBindValue(text_of(e.text));
    q.addBindValue(text_of(e.page));
    q.addBindValue(text_of(e.operator_name));
    q.addBindValue(text_of(e.command));
    exec(q, "adding an event");
    return q.lastInsertId().toLongLong();
}

bool EventStore::close_open(EventKind kind, const QString& code, qint64 end_ms) {
    QSqlQuery q = prepare(QStringLiteral(
        "UPDATE events SET end_ms = MAX(start_ms, ?) WHERE id = (SELECT MAX(id) FROM events"
        " WHERE kind = ? AND code = ? AND end_ms IS NULL)"));
    q.addBindValue(end_ms);
    q.addBindValue(kind_name(kind));
    q.addBindValue(code);
    exec(q, "ending an event");
    return q.numRowsAffected() > 0;
}

int EventStore::close_all_open(qint64 end_ms) {
    QSqlQuery q = prepare(QStringLiteral("UPDATE events SET end_ms = MAX(start_ms, ?) WHERE end_ms IS NULL"));
    q.addBindValue(end_ms);
    exec(q, "ending the open events");
    return q.numRowsAffected();
}

qint64 EventStore::prune(qint64 max_events) {
    QSqlQuery q = prepare(QStringLiteral("DELETE FROM events WHERE id <= (SELECT MAX(id) FROM events) - ?"));
    q.addBindValue(max_events);
    exec(q, "dropping the oldest events");
    return q.numRowsAffected();
}

std::vector<EventRecord> EventStore::list(const EventFilter& filter, int limit, std::optional<ListCursor> after) const {
    QString sql = QStringLiteral("SELECT %1 FROM events WHERE").arg(QLatin1String(kColumns)) + filter_clause(filter);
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
    QSqlQuery q = prepare(
        QStringLiteral("SELECT code, kind, COUNT(*), TOTAL(end_ms - start_ms), MAX(id) FROM events WHERE") +
        filter_clause(filter) + QStringLiteral(" GROUP BY code, kind ORDER BY COUNT(*) DESC, code"));
    bind_filter(q, filter);
    exec(q, "counting events");
    std::vector<CodeCount> rows;
    std::vector<qint64> newest;
    while (q.next()) {
        CodeCount c;
        c.code = q.value(0).toString();
        c.kind = parse_kind(q.value(1).toString()).value_or(EventKind::Alarm);
        c.count = q.value(2).toLongLong();
        c.total_ms = static_cast<qint64>(q.value(3).toDouble());
        rows.push_back(c);
        newest.push_back(q.value(4).toLongLong());
    }
    QSqlQuery text = prepare(QStringLiteral("SELECT text FROM events WHERE id = ?"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        text.addBindValue(newest[i]);
        exec(text, "reading an event text");
        if (text.next()) rows[i].text = text.value(0).toString();
        text.finish();
    }
    return rows;
}

std::vector<EventRecord> EventStore::active() const {
    QSqlQuery q = prepare(QStringLiteral("SELECT %1 FROM events WHERE end_ms IS NULL ORDER BY id DESC")
                              .arg(QLatin1String(kColumns)));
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
    if (QFileInfo::exists(target)) throw EventStoreError("copy target " + target.toStdString() + " already exists");
    QSqlQuery q = prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(target);
    exec(q, "copying the database");
}

QString event_time_text(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace pendant::events
