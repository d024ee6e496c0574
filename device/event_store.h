// The event log's database: one SQLite file (WAL mode) reached through Qt SQL. An EventStore is
// one connection; Qt SQL connections belong to the thread that opened them, so each thread
// (the log's writer, the Events page, a tool) opens its own.
// Thread rules: one EventStore per thread; construct, use and destroy it in that thread.
#pragma once

#include "device/event_record.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QSqlQuery;

namespace pendant::events {

// The database could not be opened, read or written; the text names the file and what failed.
class EventStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which events a query takes: those that began in [from_ms, to_ms], of one kind or all.
struct EventFilter {
    std::optional<EventKind> kind;
    qint64 from_ms = 0;
    qint64 to_ms = INT64_MAX;
};

struct CodeCount {
    QString code;
    EventKind kind = EventKind::Alarm;
    QString text;  // the latest text shown for the code
    qint64 count = 0;
    qint64 total_ms = 0;  // summed duration of the closed ones
};

// Where a page of the newest-first list ends; the next page starts after it.
struct ListCursor {
    qint64 start_ms = 0;
    qint64 id = 0;
};

class EventStore {
public:
    enum class Access { ReadWrite, ReadOnly };

    // Opens (and for ReadWrite creates, in WAL mode with full sync) the database at `path`.
    EventStore(const QString& path, Access access);
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    [[nodiscard]] const QString& path() const { return path_; }

    // --- writing (ReadWrite) ---
    void begin();
    void commit();
    void rollback();
    // Adds an event; returns its id.
    qint64 insert(const EventRecord& event);
    // Ends the newest open event of this kind and code; false when none is open.
    bool close_open(EventKind kind, const QString& code, qint64 end_ms);
    // Ends every open event (a new run cannot know when conditions of the last one cleared).
    int close_all_open(qint64 end_ms);
    // Keeps the newest `max_events`; returns how many were dropped.
    qint64 prune(qint64 max_events);

    // --- reading ---
    // Up to `limit` events, newest first, after `after` (the previous page's last row).
    [[nodiscard]] std::vector<EventRecord> list(const EventFilter& filter, int limit,
                                                std::optional<ListCursor> after = std::nullopt) const;
    // Events and summed durations per code, most frequent first.
    [[nodiscard]] std::vector<CodeCount> counts(const EventFilter& filter) const;
    // The events still open (conditions that have not cleared), newest first.
    [[nodiscard]] std::vector<EventRecord> active() const;
    [[nodiscard]] qint64 count(const EventFilter& filter) const;
    // Every event of the filter, oldest first, one at a time (export).
    void for_each(const EventFilter& filter, const std::function<void(const EventRecord&)>& visit) const;
    // SQLite's own check of the file; "ok" when it is sound.
    [[nodiscard]] QString integrity_check() const;
    // A consistent copy of the whole database at `target` (which must not exist), taken in one
    // read transaction, so a running writer is neither stopped nor copied half-way.
    void copy_to(const QString& target) const;

private:
    void add_to_hours(qint64 start_ms, EventKind kind, const QString& code, qint64 count, qint64 total_ms);
    // Ends the events `open` selected (its columns those of a listing); counts them in `ended`.
    void end_events(QSqlQuery& open, qint64 end_ms, int& ended);
    void count_hours_once();
    QSqlQuery prepare(const QString& sql) const;
    void exec(QSqlQuery& query, const char* what) const;
    void exec(const QString& sql, const char* what) const;

    QString path_;
    QString connection_;
};

// "yyyy-MM-dd hh:mm:ss" local time of a stored time.
[[nodiscard]] QString event_time_text(qint64 ms);

}  // namespace pendant::events
