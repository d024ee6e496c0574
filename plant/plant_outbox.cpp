/*
 * Stores outgoing messages as rows of one SQLite table and the progress through them as named
 * integers in a second table, meta. add() appends a row, next_unsent() reads the first row above
 * the sent mark, and mark_sent() raises that mark without touching the rows. Rows leave only
 * through the pruning inside add(), which also counts the ones that were never sent. The methods
 * look the connection up by its name on each call, and a failed write is thrown as OutboxError.
 */
#include "plant/plant_outbox.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace pendant::plant {

namespace {

// Qt keeps its connections in one table for the whole process, and adding a name twice replaces
// the first. The number makes each store's name its own, and it is atomic because stores may be
// built in different threads.
std::atomic<int> connection_count{0};

const char* const kSchema[] = {
    // AUTOINCREMENT: an id is never reused after the oldest are dropped, so the mark stays right.
    "CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY AUTOINCREMENT, created_ms INTEGER NOT NULL,"
    " metrics BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
};

}  // namespace

// A bound below 1 becomes 1. If anything here throws, the destructor does not run, so each failure
// path removes the named connection itself.
PlantOutbox::PlantOutbox(const QString& path, std::int64_t max_messages)
    : path_(path),
      connection_(QStringLiteral("plant-outbox-%1").arg(connection_count.fetch_add(1))),
      max_messages_(max_messages < 1 ? 1 : max_messages) {
    {
        // The handle lives in this inner block so that it is gone before the later
        // removeDatabase(), which expects no handle to the connection to be left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(connection_);
            throw OutboxError("the SQLite driver of Qt SQL is missing: install libqt5sql5-sqlite");
        }
        db.setDatabaseName(path);
        // Short: the link's thread waits this long for a store another process holds, and then
        // sends without it rather than keep the broker's session waiting.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
        if (!db.open()) {
            const std::string why = db.lastError().text().toStdString();
            // The error text is copied first; then the empty handle lets go of the connection, so
            // that it can be removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection_);
            throw OutboxError("plant store " + path.toStdString() + " cannot be opened: " + why);
        }
    }
    try {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"), "switching to WAL mode");
        // A message counts as kept only once it is on the disk: a power cut loses none of them.
        exec(QStringLiteral("PRAGMA synchronous=FULL"), "setting full sync");
        for (const char* statement : kSchema) exec(QString::fromLatin1(statement), "creating the tables");
    } catch (...) {
        // The temporary handle dies with this statement, before the removal below. Passing false
        // keeps the lookup from opening the database.
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
        throw;
    }
}

PlantOutbox::~PlantOutbox() {
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

void PlantOutbox::exec(const QString& sql, const char* what) const {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(sql)) {
        throw OutboxError("plant store " + path_.toStdString() + ": " + what +
                          " failed: " + q.lastError().text().toStdString());
    }
}

// The insert commits by itself, as no transaction is opened here. The metrics are bound as a byte
// array with their length, so zero bytes in them are kept.
std::int64_t PlantOutbox::add(std::int64_t created_ms, const std::string& metrics) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO messages (created_ms, metrics) VALUES (?, ?)"));
    q.addBindValue(QVariant::fromValue<qint64>(created_ms));
    q.addBindValue(QByteArray(metrics.data(), static_cast<int>(metrics.size())));
    if (!q.exec()) {
        throw OutboxError("plant store " + path_.toStdString() +
                          ": keeping a message failed: " + q.lastError().text().toStdString());
    }
    const std::int64_t id = q.lastInsertId().toLongLong();
    // Ids stand in for a row count. With a bound of 1000 nothing goes until id 1024; then the
    // limit is 24 and ids 1 to 24 are deleted, which leaves 1000 rows. The next pruning comes at
    // id 1088.
    if (id > max_messages_ && id % 64 == 0) {
        // Pruned in steps, not at every insert: the bound may be passed by at most 63 messages.
        QSqlQuery count(db);
        // Must run before the delete, while the rows still exist. With the limit at 24 and the
        // sent mark at 10, ids 11 to 24 are counted: 14 messages lost unsent. A mark at or above
        // the limit gives 0.
        count.prepare(QStringLiteral("SELECT COUNT(*) FROM messages WHERE id <= ? AND id > ?"));
        const std::int64_t limit = id - max_messages_;
        count.addBindValue(QVariant::fromValue<qint64>(limit));
        count.addBindValue(QVariant::fromValue<qint64>(sent_mark()));
        std::int64_t unsent = 0;
        if (count.exec() && count.next()) unsent = count.value(0).toLongLong();
        count.finish();
        QSqlQuery drop(db);
        drop.prepare(QStringLiteral("DELETE FROM messages WHERE id <= ?"));
        drop.addBindValue(QVariant::fromValue<qint64>(limit));
        if (!drop.exec()) {
            throw OutboxError("plant store " + path_.toStdString() +
                              ": dropping the oldest messages failed: " + drop.lastError().text().toStdString());
        }
        // The sent mark stays where it is: next_unsent() takes the smallest id above it and so
        // steps over the deleted ones.
        if (unsent > 0) set_meta("dropped", dropped() + unsent);
    }
    return id;
}

// Reading changes nothing, so the same message comes back until mark_sent() is called with its id.
std::optional<StoredMessage> PlantOutbox::next_unsent() const {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT id, created_ms, metrics FROM messages WHERE id > ? ORDER BY id LIMIT 1"));
    q.addBindValue(QVariant::fromValue<qint64>(sent_mark()));
    if (!q.exec()) {
        throw OutboxError("plant store " + path_.toStdString() +
                          ": reading a message failed: " + q.lastError().text().toStdString());
    }
    if (!q.next()) return std::nullopt;
    const QByteArray bytes = q.value(2).toByteArray();
    return StoredMessage{q.value(0).toLongLong(), q.value(1).toLongLong(),
                         std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
}

void PlantOutbox::mark_sent(std::int64_t id) {
    // The mark only rises. A repeated or late call with a lower id is ignored and cannot cause
    // messages to be sent again.
    if (id > sent_mark()) set_meta("sent_mark", id);
}

std::int64_t PlantOutbox::sent_mark() const { return meta("sent_mark"); }

// A failed count gives 0, but a failure to read the mark still throws.
std::int64_t PlantOutbox::waiting() const {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM messages WHERE id > ?"));
    q.addBindValue(QVariant::fromValue<qint64>(sent_mark()));
    if (!q.exec() || !q.next()) return 0;
    return q.value(0).toLongLong();
}

std::int64_t PlantOutbox::dropped() const { return meta("dropped"); }

std::int64_t PlantOutbox::bd_seq() const { return meta("bd_seq"); }

// Stored as given; keeping the number within its range is up to the caller.
void PlantOutbox::set_bd_seq(std::int64_t value) { set_meta("bd_seq", value); }

std::int64_t PlantOutbox::meta(const char* key) const {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(QString::fromLatin1(key));
    if (!q.exec()) {
        throw OutboxError("plant store " + path_.toStdString() + ": reading " + key +
                          " failed: " + q.lastError().text().toStdString());
    }
    // A key not yet written reads as 0. In a new store the sent mark is therefore below every
    // message id, as SQLite starts them at 1.
    return q.next() ? q.value(0).toLongLong() : 0;
}

void PlantOutbox::set_meta(const char* key, std::int64_t value) {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // One statement creates the key or overwrites it, so no caller has to set up the rows first.
    q.prepare(
        QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
                       "excluded.value"));
    q.addBindValue(QString::fromLatin1(key));
    q.addBindValue(QVariant::fromValue<qint64>(value));
    if (!q.exec()) {
        throw OutboxError("plant store " + path_.toStdString() + ": writing " + key +
                          " failed: " + q.lastError().text().toStdString());
    }
}

}  // namespace pendant::plant
