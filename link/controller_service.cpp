/*
 * Runs controller requests on three worker threads, one each for commands, remote requests and
 * stops, and posts stop answers to the GUI thread. A job is queued with the stop count of its
 * moment, and serve() runs it under that count, so a later stop can refuse its motion. One mutex
 * guards the queues, the running marks and the pending table, and one condition variable announces
 * their changes. Destruction finishes the queued stops first and cancels what remains.
 */
#include "link/controller_service.h"

#include "common/app_log.h"
#include "common/guarded.h"
#include "common/gui_post.h"
#include "common/gui_thread_guard.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace pendant {

ControllerService::ControllerService() {
    // Started in the constructor body, when every member the workers use has been initialised.
    command_.thread = std::jthread([this](std::stop_token stop) { serve(stop, command_, false); });
    remote_.thread = std::jthread([this](std::stop_token stop) { serve(stop, remote_, false); });
    stops_.thread = std::jthread([this](std::stop_token stop) { serve(stop, stops_, true); });
}

ControllerService::~ControllerService() {
    self_.reset();
    // The stop lane first: it sends the stops still queued before it ends, and a request that
    // waits for a stop's answer gets it.
    for (Queue* queue : {&stops_, &command_, &remote_}) {
        queue->thread.request_stop();
        changed_.notify_all();
        if (queue->thread.joinable()) queue->thread.join();
    }
    std::vector<Job> dropped;
    {
        const std::lock_guard lock(mutex_);
        for (Queue* queue : {&command_, &remote_, &stops_}) {
            for (Job& job : queue->jobs) dropped.push_back(std::move(job));
            queue->jobs.clear();
        }
    }
    // Cancelled after the lock is released, so that no callback runs under it.
    for (Job& job : dropped) {
        if (job.cancel) job.cancel();
    }
}

std::uint64_t ControllerService::enqueue(Job job) {
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(mutex_);
        job.id = id = next_id_++;
        // With two stops counted so far the job gets epoch 2; the next stop raises the count to 3,
        // and the job's motion commands are refused from then on.
        job.epoch = stop_epoch_.load();
        // The age starts at submission, so time spent waiting in the queue counts in
        // oldest_pending().
        pending_[job.id] = {job.ticket.name, std::chrono::steady_clock::now()};
        (job.ticket.lane == Lane::Remote ? remote_ : command_).jobs.push_back(std::move(job));
    }
    changed_.notify_all();
    return id;
}

void ControllerService::finished(std::uint64_t id) {
    const std::lock_guard lock(mutex_);
    pending_.erase(id);
}

void ControllerService::stop(QObject* context, std::shared_ptr<Robot> robot, std::string name,
                             std::function<bool(Robot&)> work, std::function<void(RequestReply<bool>)> done) {
    if (!robot) throw std::invalid_argument("controller service: a stop without a command channel");
    // From here every other exchange on the channel waits for this stop; the motion of anything
    // submitted so far never leaves.
    stop_epoch_.fetch_add(1);
    ++stops_pending_;
    // The count must be raised before this call: it wakes waiting motion commands, which compare
    // the count with their own to give up.
    robot->turn().announce_stop();
    struct Shared {
        QPointer<QObject> context;
        bool guarded = false;
        std::function<void(RequestReply<bool>)> done;
    };
    auto shared = std::make_shared<Shared>();
    shared->context = context;
    // Remembers whether there was a context at all, since a null QPointer later could mean either
    // "none given" or "destroyed meanwhile". Only the second suppresses the answer.
    shared->guarded = context != nullptr;
    shared->done = std::move(done);
    const auto answer = [shared](RequestReply<bool> reply) {
        if (shared->guarded && shared->context == nullptr) return;
        if (shared->done) shared->done(std::move(reply));
    };
    std::vector<Job> dropped;
    {
        const std::lock_guard lock(mutex_);
        // Only the command lane is searched. Move commands of jobs queued on the remote lane are
        // refused at the channel turn through their older epoch.
        auto& queued = command_.jobs;
        for (auto it = queued.begin(); it != queued.end();) {
            if (it->ticket.motion) {
                dropped.push_back(std::move(*it));
                it = queued.erase(it);
            } else {
                ++it;
            }
        }
        // The epoch is not set, as a stop-lane exchange gets its turn without any comparison of
        // counts.
        Job job;
        job.id = next_id_++;
        job.ticket.name = std::move(name);
        job.run = [this, robot, work = std::move(work), answer] {
            RequestReply<bool> reply;
            try {
                reply.value = work(*robot);
                reply.outcome = RequestOutcome::Done;
            } catch (const std::exception& e) {
                reply.outcome = RequestOutcome::Failed;
                reply.error = e.what();
            }
            // Reached after a failed stop as well; until the announce is ended, every other
            // exchange on this channel keeps waiting or is refused.
            robot->turn().stop_done();
            --stops_pending_;
            deliver([answer, reply = std::move(reply)]() mutable { answer(std::move(reply)); });
        };
        // Stands in for run when the job is never served. Exactly one of the two has to end the
        // announce, and this one answers with a default reply.
        job.cancel = [this, robot, answer] {
            robot->turn().stop_done();
            --stops_pending_;
            deliver([answer] { answer(RequestReply<bool>{}); });
        };
        pending_[job.id] = {job.ticket.name, std::chrono::steady_clock::now()};
        stops_.jobs.push_back(std::move(job));
        for (const Job& gone : dropped) pending_.erase(gone.id);
    }
    changed_.notify_all();
    // The dropped jobs are cancelled only now, with the lock released and the stop already queued,
    // so their callbacks do not delay it.
    for (Job& job : dropped) {
        LOG_INFO("controller service: {} dropped unsent, a stop came after it", job.ticket.name);
        if (job.cancel) job.cancel();
    }
}

void ControllerService::serve(std::stop_token stop, Queue& queue, bool stop_lane) {
    std::optional<ChannelTurn::StopLane> lane;
    // Marks the thread for its whole life, so every exchange made by a stop's work goes ahead of
    // the others.
    if (stop_lane) lane.emplace();
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Also returns when the thread is asked to end, possibly with an empty queue, hence
            // the test before front() is used.
            changed_.wait(lock, stop, [&queue] { return !queue.jobs.empty(); });
            // A stop still queued at the end is sent all the same; other requests are dropped.
            if (stop.stop_requested() && (!stop_lane || queue.jobs.empty())) return;
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
            // Set under the same lock that removes the job, so forget() sees it either queued or
            // running and never misses it in between.
            queue.running = job.id;
            queue.running_owner = job.ticket.owner;
        }
        try {
            const ChannelTurn::RequestEpoch epoch(stop_epoch_, job.epoch);
            job.run();
        } catch (const std::exception& e) {
            LOG_WARNING("controller service: {} failed: {}", job.ticket.name, e.what());
        } catch (...) {
            LOG_WARNING("controller service: {} failed with an unknown error", job.ticket.name);
        }
        {
            const std::lock_guard lock(mutex_);
            queue.running.reset();
            queue.running_owner = nullptr;
            // A job that still awaits its answer stays in the table until finished() removes it,
            // so oldest_pending() goes on reporting it.
            if (!job.pending_until_answer) pending_.erase(job.id);
        }
        // Wakes forget(), which may be waiting for this job to end.
        changed_.notify_all();
    }
}

// Drops the owner's queued requests and returns once none of them is running and the stop lane is
// idle. It must not be called from one of the owner's own jobs or from a stop's work, because it
// would wait for itself.
void ControllerService::forget(const void* owner) {
    if (owner == nullptr) return;
    std::vector<Job> dropped;
    {
        std::unique_lock lock(mutex_);
        for (Queue* queue : {&command_, &remote_}) {
            auto& jobs = queue->jobs;
            for (auto it = jobs.begin(); it != jobs.end();) {
                if (it->ticket.owner == owner) {
                    dropped.push_back(std::move(*it));
                    it = jobs.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // The stops too: their work may reach the owner's objects.
        changed_.wait(lock, [this, owner] {
            return command_.running_owner != owner && remote_.running_owner != owner && stops_.jobs.empty() &&
                   !stops_.running;
        });
    }
    for (Job& job : dropped) {
        if (job.cancel) job.cancel();
    }
}

std::optional<PendingRequest> ControllerService::oldest_pending() const {
    const std::lock_guard lock(mutex_);
    if (pending_.empty()) return std::nullopt;
    // Ids grow with submission: the first entry is the oldest.
    const auto& [name, since] = pending_.begin()->second;
    return PendingRequest{
        name, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)};
}

void ControllerService::arm_deadline(QObject* context, std::chrono::milliseconds deadline,
                                     std::function<void()> expire) {
    QPointer<QObject> guard = context;
    const bool guarded = context != nullptr;
    auto start = [guard, guarded, deadline, expire = std::move(expire)] {
        QObject* receiver = guarded ? guard.data() : QCoreApplication::instance();
        // The context was destroyed before the timer could start, so nobody is left to be told of
        // the time-out.
        if (receiver == nullptr) return;
        // The receiver ties the timer to its life: if it is destroyed first, the time-out does not
        // fire.
        QTimer::singleShot(deadline, receiver, [expire] { run_guarded("controller service: a time-out", expire); });
    };
    if (on_gui_thread()) {
        start();
    } else {
        // A single-shot timer needs a thread with an event loop, which the workers lack. Started
        // this way, the deadline counts from when the GUI thread runs the start, not from this
        // call.
        post_to_gui(std::move(start));
    }
}

void ControllerService::deliver(std::function<void()> continuation) { post_to_gui(std::move(continuation)); }

}  // namespace pendant
