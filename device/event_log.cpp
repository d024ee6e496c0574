/*
 * Carries reports from any thread to the database through one queue of Op values under mutex_.
 * begin(), end() and note() build an op in the calling thread, tell the follower if there is one,
 * and push it; run(), on the writer thread, swaps the queue into its own `taken` and writes that
 * in order, batch by batch. A flush travels in the same queue, so it is answered after the reports
 * ahead of it. When the database fails, `taken` keeps what was not written and run() reopens the
 * store until that works or stop() ends it.
 */
#include "device/event_log.h"

#include "common/app_log.h"
#include "device/event_store.h"

#include <QDateTime>

namespace pendant::events {

namespace {

// One transaction holds at most this many reports, so a flood is written in steady steps.
constexpr std::size_t kBatch = 5000;

}  // namespace

EventLog::EventLog(QString path, qint64 max_events, ContextSource context, Clock clock)
    : path_(std::move(path)),
      max_events_(max_events < 1 ? 1 : max_events),
      context_(std::move(context)),
      clock_(std::move(clock)) {
    // Started in the body, once the other members exist, because run() uses them at once.
    writer_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

EventLog::~EventLog() { stop(); }

qint64 EventLog::now() const { return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch(); }

void EventLog::push(Op op) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_ || queue_.size() >= kMaxQueued) {
            // Only the first drop is logged; later ones just add to the count, so a flood does not
            // fill the application log too.
            if (dropped_.fetch_add(1) == 0) {
                LOG_WARNING("Event log {}: the writer is {}; events are dropped", path_.toStdString(),
                            stopped_ ? "stopped" : "behind");
            }
            // A dropped flush must still be answered, or its caller would wait in flush() forever.
            if (auto* flush = std::get_if<Flush>(&op)) (*flush)->set_value();
            return;
        }
        queue_.push_back(std::move(op));
    }
    wake_.notify_one();
}

EventRecord EventLog::started_now(EventKind kind, const QString& code, const QString& text) const {
    EventRecord e;
    e.start_ms = now();
    e.kind = kind;
    e.code = code;
    e.text = text;
    if (context_) {
        // Asked here and not in the writer, which may run when the operator has already moved to
        // another page.
        const EventContext where = context_();
        e.page = where.page;
        e.operator_name = where.operator_name;
    }
    return e;
}

void EventLog::begin(EventKind kind, const QString& code, const QString& text) {
    EventRecord e = started_now(kind, code, text);
    if (follower_) follower_(e, false);
    push(std::move(e));
}

void EventLog::end(EventKind kind, const QString& code) {
    // The end time is taken before queueing, so time spent waiting for the writer does not
    // lengthen the event.
    Close close{kind, code, now()};
    if (follower_) {
        EventRecord ended;
        ended.kind = kind;
        ended.code = code;
        ended.end_ms = close.end_ms;
        follower_(ended, true);
    }
    push(std::move(close));
}

void EventLog::note(EventKind kind, const QString& code, const QString& text, const QString& command) {
    EventRecord e = started_now(kind, code, text);
    e.end_ms = e.start_ms;
    e.command = command;
    if (follower_) follower_(e, false);
    push(std::move(e));
}

void EventLog::flush() {
    // Shared with the queued op: the writer may still be inside set_value() when this function has
    // returned.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> written = done->get_future();
    push(done);
    written.wait();
}

void EventLog::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        // Set before the stop request: push() refuses from here on, so the queue the writer drains
        // can no longer grow.
        stopped_ = true;
    }
    writer_.request_stop();
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
}

QString EventLog::not_kept_text() const {
    const std::shared_ptr<const std::string> why = problem_.load();
    if (!why) return {};
    return QStringLiteral(
               "Events are not being kept: %1\n%2 events wait in memory; the log is tried again every second.")
        .arg(QString::fromStdString(*why))
        .arg(waiting_.load());
}

void EventLog::not_kept(const std::string& why) {
    // Warns only on the change from kept to not kept; repeated failures just replace the reason.
    if (!problem_.load()) {
        LOG_WARNING("Event log {} not kept: {}; events wait in memory and the log is tried again every {} ms",
                    path_.toStdString(), why, kRetry.count());
    }
    problem_.store(std::make_shared<const std::string>(why));
    writing_.store(false);
}

void EventLog::answer_flushes(std::deque<Op>& ops) {
    for (auto op = ops.begin(); op != ops.end();) {
        if (auto* flush = std::get_if<Flush>(&*op)) {
            (*flush)->set_value();
            op = ops.erase(op);
        } else {
            ++op;
        }
    }
}

std::unique_ptr<EventStore> EventLog::open_store(bool first_open) {
    try {
        auto store = std::make_unique<EventStore>(path_, EventStore::Access::ReadWrite);
        // Only at the first open: later opens follow a failure of this run, whose own open
        // conditions are still open and must stay so.
        if (first_open) {
            const int ended = store->close_all_open(now());
            if (ended > 0) LOG_INFO("Event log: {} events left open by the last run ended at this start", ended);
        }
        return store;
    } catch (const std::exception& e) {
        not_kept(e.what());
        return nullptr;
    }
}

bool EventLog::write_batch(EventStore& store, std::deque<Op>::iterator first, std::deque<Op>::iterator last) {
    try {
        store.begin();
        for (auto op = first; op != last; ++op) {
            if (auto* e = std::get_if<EventRecord>(&*op)) {
                store.insert(*e);
            } else if (auto* c = std::get_if<Close>(&*op)) {
                // Ops run in queue order, so a condition's insert comes before its close; a close
                // that finds nothing open is ignored.
                store.close_open(c->kind, c->code, c->end_ms);
            }
        }
        // Inside the transaction, so new events and the removal of old ones are committed or
        // rolled back together.
        store.prune(max_events_);
        store.commit();
    } catch (const std::exception& e) {
        store.rollback();
        not_kept(e.what());
        return false;
    }
    // Only after the commit, so whoever waits in flush() finds the reports stored. A failed batch
    // leaves its promises unset for run() to answer, since setting one twice throws.
    for (auto op = first; op != last; ++op) {
        if (auto* flush = std::get_if<Flush>(&*op)) (*flush)->set_value();
    }
    return true;
}

void EventLog::run(std::stop_token stop) {
    std::unique_ptr<EventStore> store;
    bool opened_once = false;
    std::deque<Op> taken;  // reports taken from the queue and not yet written
    for (;;) {
        if (!store) {
            store = open_store(!opened_once);
            // Set only on success: if opening or ending the old events fails, the next try still
            // counts as the first open and ends them then.
            if (store) opened_once = true;
        }
        if (store) {
            // A failed batch stays at the front of `taken` and is written first.
            while (!taken.empty()) {
                // 12000 waiting ops go out as 5000, 5000 and 2000.
                const std::size_t size = std::min(taken.size(), kBatch);
                if (!write_batch(*store, taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(size))) {
                    store.reset();
                    break;
                }
                taken.erase(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(size));
            }
        }
        // Kept again only once what waited is written: an open that succeeds while writes
        // still fail (a lock held on a log in use) does not count.
        if (store && !writing_.load()) {
            if (problem_.load()) LOG_INFO("Event log {} kept again", path_.toStdString());
            problem_.store(nullptr);
            writing_.store(true);
        }
        std::unique_lock lock(mutex_);
        if (!store) {
            // Nothing can be written for now: the reports wait, the flushes are answered.
            answer_flushes(taken);
            answer_flushes(queue_);
            waiting_.store(taken.size() + queue_.size());
            if (stop.stop_requested()) break;
            // The predicate is always false, so new reports do not cut the pause short; a stop
            // request does, and the loop then tries the database once more before giving up.
            wake_.wait_for(lock, stop, kRetry, [] { return false; });
            continue;
        }
        // `taken` is empty here, since a store still open means the loop above wrote it all, so
        // the swap below leaves queue_ empty.
        wake_.wait(lock, stop, [this] { return !queue_.empty(); });
        // At stop the queue is drained first: what was reported before shutdown is kept.
        if (queue_.empty()) break;
        // The reporters wait for this lock: it is held only for the swap.
        taken.swap(queue_);
    }
    // Can be locked again: leaving the loop destroyed the lock taken inside it.
    std::lock_guard lock(mutex_);
    const std::size_t lost = taken.size() + queue_.size();
    if (lost > 0) {
        dropped_.fetch_add(static_cast<qint64>(lost));
        LOG_WARNING("Event log {}: {} events could not be written before the end", path_.toStdString(), lost);
    }
    answer_flushes(taken);
    answer_flushes(queue_);
    writing_.store(false);
}

}  // namespace pendant::events
