// The controller service: every controller exchange of the screen runs here, off the GUI thread.
// A handler submits a request (its name, its deadline, the work) and gets the result back on the
// GUI thread as a continuation posted there and guarded by a context object: a result, a failure,
// a time-out, or a cancel. Commands are served in order on one worker, one request at a time;
// shell and FTP work on a worker of its own; stops on a third, ahead of everything: a stop takes
// the channel's turn before every waiting exchange, and queued motion requests and motion
// commands of requests submitted before it are dropped unsent. A blocking form of a request
// exists for worker threads and tools only.
// Thread rules: submit, stop and forget from any thread (continuations and time-outs need the
// GUI thread's event loop); the work runs on the service's workers.
#pragma once

#include "link/channel_turn.h"
#include "link/rblib3.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace pendant {

// How a request ended, as its continuation is told.
enum class RequestOutcome {
    Done,       // the work returned `value`
    Failed,     // the work threw; `error` says what
    TimedOut,   // no result within the deadline; a late result is dropped
    Cancelled,  // dropped unsent: a stop overtook it, or its owner went away
};

template <class R>
struct RequestReply {
    RequestOutcome outcome = RequestOutcome::Cancelled;
    std::optional<R> value;
    std::string error;
    [[nodiscard]] bool done() const { return outcome == RequestOutcome::Done; }
};

// What the operator is waiting for: the oldest request still pending and how long it has been.
struct PendingRequest {
    std::string name;
    std::chrono::milliseconds age{0};
};

class ControllerService {
public:
    enum class Lane { Command, Remote };
    // The request's identity for what it may do and who waits for it.
    struct Ticket {
        std::string name;                       // shown while pending: "Move To", "Program list"
        std::chrono::milliseconds deadline{0};  // zero: no time-out of the service's own
        Lane lane = Lane::Command;
        bool motion = false;          // dropped when a stop is submitted after it
        const void* owner = nullptr;  // forget(owner) drops it
    };

    ControllerService();
    // Stops the workers: queued stops are still sent, other queued requests dropped (told
    // Cancelled), a running one is waited for.
    ~ControllerService();
    ControllerService(const ControllerService&) = delete;
    ControllerService& operator=(const ControllerService&) = delete;

    // Runs `work` on the ticket's lane; `done` runs on the GUI thread unless `context` is gone.
    template <class R>
    void submit(QObject* context, Ticket ticket, std::function<R()> work, std::function<void(RequestReply<R>)> done);

    // A stop: announced at once on `robot`'s turn (every other exchange on it waits, motion
    // commands overtaken are refused), queued motion requests are dropped, and `work` runs on
    // the stop lane, its exchanges first on the channel. `done` as for submit.
    void stop(QObject* context, std::shared_ptr<Robot> robot, std::string name, std::function<bool(Robot&)> work,
              std::function<void(RequestReply<bool>)> done);

    // The blocking form, for worker threads and tools: runs `work` on the lane in turn with the
    // screen's requests and returns its result (rethrows what it threw).
    template <class R>
    R call(Lane lane, std::string name, std::function<R()> work);

    // Drops the queued requests of `owner` and waits until none of its requests runs and every
    // stop submitted so far has been sent.
    void forget(const void* owner);

    // The oldest request or stop not yet finished on a worker, if any.
    [[nodiscard]] std::optional<PendingRequest> oldest_pending() const;
    // True while a stop has been submitted and not yet finished.
    [[nodiscard]] bool stop_pending() const { return stops_pending_.load() > 0; }

private:
    struct Job {
        std::uint64_t id = 0;
        // Pending until its continuation has run (a submitted request), not just its work.
        bool pending_until_answer = false;
        Ticket ticket;
        std::uint64_t epoch = 0;  // of the stops submitted before it
        std::function<void()> run;
        std::function<void()> cancel;
    };
    struct Queue {
        std::deque<Job> jobs;
        std::optional<std::uint64_t> running;  // id
        const void* running_owner = nullptr;
        std::jthread thread;
    };

    std::uint64_t enqueue(Job job);
    void serve(std::stop_token stop, Queue& queue, bool stop_lane);
    void finished(std::uint64_t id);
    static void arm_deadline(QObject* context, std::chrono::milliseconds deadline, std::function<void()> expire);
    static void deliver(std::function<void()> continuation);

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    Queue command_;
    Queue remote_;
    Queue stops_;
    std::uint64_t next_id_ = 1;                                                                       // under mutex_
    std::map<std::uint64_t, std::pair<std::string, std::chrono::steady_clock::time_point>> pending_;  // under mutex_
    std::atomic<int> stops_pending_{0};
    // Continuations posted to the GUI thread reach the service only while it lives.
    std::shared_ptr<ControllerService*> self_ = std::make_shared<ControllerService*>(this);
    // Counts the stops submitted; a request remembers the count it was submitted under.
    std::atomic<std::uint64_t> stop_epoch_{0};
};

// --- templates -------------------------------------------------------------------------------

template <class R>
void ControllerService::submit(QObject* context, Ticket ticket, std::function<R()> work,
                               std::function<void(RequestReply<R>)> done) {
    struct Shared {
        std::atomic<bool> answered{false};
        QPointer<QObject> context;
        bool guarded = false;
        std::function<void(RequestReply<R>)> done;
    };
    auto shared = std::make_shared<Shared>();
    shared->context = context;
    shared->guarded = context != nullptr;
    shared->done = std::move(done);
    auto id = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Runs on the GUI thread: once per request, never after the context has gone; the request
    // stops being pending here.
    const auto answer = [shared, id, service = std::weak_ptr<ControllerService*>(self_)](RequestReply<R> reply) {
        if (shared->answered.exchange(true)) return;
        if (const auto alive = service.lock()) (*alive)->finished(id->load());
        if (shared->guarded && shared->context == nullptr) return;
        if (shared->done) shared->done(std::move(reply));
    };
    const std::string name = ticket.name;
    const auto deadline = ticket.deadline;
    Job job;
    job.ticket = std::move(ticket);
    job.run = [work = std::move(work), answer] {
        RequestReply<R> reply;
        try {
            reply.value = work();
            reply.outcome = RequestOutcome::Done;
        } catch (const std::exception& e) {
            reply.outcome = RequestOutcome::Failed;
            reply.error = e.what();
        } catch (...) {
            reply.outcome = RequestOutcome::Failed;
            reply.error = "unknown error";
        }
        deliver([answer, reply = std::move(reply)]() mutable { answer(std::move(reply)); });
    };
    job.cancel = [answer] { deliver([answer] { answer(RequestReply<R>{}); }); };
    job.pending_until_answer = true;
    id->store(enqueue(std::move(job)));
    if (deadline.count() > 0) {
        arm_deadline(context, deadline, [answer, name, deadline] {
            RequestReply<R> reply;
            reply.outcome = RequestOutcome::TimedOut;
            reply.error =
                "the controller did not answer " + name + " within " + std::to_string(deadline.count()) + " ms";
            answer(std::move(reply));
        });
    }
}

template <class R>
R ControllerService::call(Lane lane, std::string name, std::function<R()> work) {
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> future = promise->get_future();
    Job job;
    job.ticket.name = std::move(name);
    job.ticket.lane = lane;
    job.run = [work = std::move(work), promise] {
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    };
    job.cancel = [promise] {
        promise->set_exception(std::make_exception_ptr(std::runtime_error("the controller service has stopped")));
    };
    enqueue(std::move(job));
    return future.get();
}

}  // namespace pendant
