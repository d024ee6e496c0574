// EventLog: the pendant's event log writer. Any thread reports events; a writer thread of its
// own puts them into the database (event_store.h) in batches, one transaction each, so a report
// costs the reporting thread only a short queue lock, never a disk write.
// Thread rules: report from any thread; construct, flush and stop from one owning thread.
#pragma once

#include "device/event_record.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace pendant::events {

class EventStore;

class EventLog {
public:
    // Reports beyond this many waiting for the writer are dropped (and counted, and logged):
    // a log that cannot keep up must not eat the pendant's memory.
    static constexpr std::size_t kMaxQueued = 20000;
    static constexpr const char* kFileName = "events.db";

    // The page and operator of the moment; called in the reporting thread, so it must be cheap
    // and safe from any thread. Empty: no context.
    using ContextSource = std::function<EventContext()>;
    // Milliseconds since the epoch; tests give their own.
    using Clock = std::function<qint64()>;

    // How long the writer waits before it tries a database again that it could not open or
    // write (another process holding it locked, a full disk).
    static constexpr std::chrono::milliseconds kRetry{1000};

    // Starts the writer on the database at `path`, keeping the newest `max_events`. Events a
    // previous run left open are ended when the database first opens. A database that cannot
    // be opened or written is tried again every kRetry; meanwhile the reports wait in the
    // bounded queue and not_kept_text() says so.
    EventLog(QString path, qint64 max_events, ContextSource context = {}, Clock clock = {});
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // A condition appeared; it lasts until end() with the same kind and code.
    void begin(EventKind kind, const QString& code, const QString& text);
    // The condition cleared: ends its newest open event.
    void end(EventKind kind, const QString& code);
    // An event of a moment (a login, a refused motion).
    void note(EventKind kind, const QString& code, const QString& text, const QString& command = {});

    // Told of every report in the reporting thread as it is made: a begun or momentary event
    // whole, an ended one as its kind, code and end time with `ends` true (the plant link).
    // Set before the first report; it must be cheap and must not throw.
    using Follower = std::function<void(const EventRecord& event, bool ends)>;
    void follow(Follower follower) { follower_ = std::move(follower); }

    // Waits until every report made before the call is in the database (or dropped); while the
    // database cannot be written it returns at once, the reports still waiting.
    void flush();
    // Writes what is queued and ends the writer; later reports are dropped. Safe to call twice.
    void stop();

    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] qint64 max_events() const { return max_events_; }
    // True while the writer has its database open.
    [[nodiscard]] bool writing() const { return writing_.load(); }
    [[nodiscard]] qint64 dropped() const { return dropped_.load(); }
    // "" while events are being kept; otherwise what the operator is told: that events are
    // not being kept, why, and how many wait. Any thread.
    [[nodiscard]] QString not_kept_text() const;

private:
    struct Close {
        EventKind kind;
        QString code;
        qint64 end_ms;
    };
    using Flush = std::shared_ptr<std::promise<void>>;
    using Op = std::variant<EventRecord, Close, Flush>;

    void push(Op op);
    // An event that starts now, with the page and operator of this moment.
    [[nodiscard]] EventRecord started_now(EventKind kind, const QString& code, const QString& text) const;
    void run(std::stop_token stop);
    // Opens the database (ending a previous run's open events on the first open); null, with
    // the reason kept for not_kept_text(), when it cannot.
    [[nodiscard]] std::unique_ptr<EventStore> open_store(bool first_open);
    // Writes [first, last) in one transaction and answers the flushes among them; false (the
    // reason kept, nothing answered) when the transaction failed.
    [[nodiscard]] bool write_batch(EventStore& store, std::deque<Op>::iterator first, std::deque<Op>::iterator last);
    void not_kept(const std::string& why);
    // Answers and removes the flushes in `ops`: nothing can be written for a while.
    static void answer_flushes(std::deque<Op>& ops);
    [[nodiscard]] qint64 now() const;

    QString path_;
    qint64 max_events_;
    ContextSource context_;
    Clock clock_;
    Follower follower_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Op> queue_;
    bool stopped_ = false;  // under mutex_
    std::atomic<bool> writing_{false};
    std::atomic<qint64> dropped_{0};
    std::atomic<std::shared_ptr<const std::string>> problem_;  // why events are not kept; null: they are
    std::atomic<std::size_t> waiting_{0};                      // reports not yet in the database
    std::jthread writer_;                                      // last: ends before the members it uses
};

}  // namespace pendant::events
