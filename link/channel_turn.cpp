/*
 * Hands out the command channel to one exchange at a time and lets stops go first. An Exchange
 * takes the turn when built and returns it when destroyed, with the counters guarded by one mutex.
 * StopLane and RequestEpoch mark the calling thread through thread-local values, which take()
 * reads to choose between granting, waiting and refusing.
 */
#include "link/channel_turn.h"

#include "common/gui_thread_guard.h"

#include <string>

namespace pendant {
namespace {

thread_local bool t_stop_lane = false;
// The stop count of the request the thread runs and the count it was submitted under; none on
// the loops and watchers, whose motion commands are refused while any stop is pending.
thread_local const std::atomic<std::uint64_t>* t_stops = nullptr;
thread_local std::uint64_t t_submitted = 0;

bool is_motion(std::string_view method) { return method.find("move") != std::string_view::npos; }

}  // namespace

ChannelTurn::Exchange::Exchange(ChannelTurn& turn, std::string_view method) : turn_(turn) {
    check_not_gui_thread(("command channel: " + std::string(method)).c_str());
    allowed_ = turn_.take(is_motion(method));
}

ChannelTurn::Exchange::~Exchange() {
    // A refused exchange took nothing; giving back here would free a turn another thread holds.
    if (allowed_) turn_.give_back();
}

ChannelTurn::StopLane::StopLane() { t_stop_lane = true; }
ChannelTurn::StopLane::~StopLane() { t_stop_lane = false; }

ChannelTurn::RequestEpoch::RequestEpoch(const std::atomic<std::uint64_t>& stops, std::uint64_t submitted)
    : previous_stops_(t_stops), previous_submitted_(t_submitted) {
    // The former values are restored at the end, so epochs may nest.
    t_stops = &stops;
    t_submitted = submitted;
}

ChannelTurn::RequestEpoch::~RequestEpoch() {
    t_stops = previous_stops_;
    t_submitted = previous_submitted_;
}

bool ChannelTurn::overtaken() { return t_stops != nullptr && t_stops->load() > t_submitted; }

bool ChannelTurn::take(bool motion) {
    std::unique_lock lock(mutex_);
    if (t_stop_lane) {
        // While this is above zero, ordinary waiters stay blocked, so none can slip in between
        // give_back() and this thread waking.
        ++stops_waiting_;
        changed_.wait(lock, [this] { return !busy_; });
        --stops_waiting_;
        busy_ = true;
        return true;
    }
    const auto overtaken = [this, motion] {
        if (!motion) return false;
        // A loop has no submission count to compare, so its motion is refused only while a stop is
        // pending.
        if (t_stops == nullptr) return stops_pending_ > 0;
        return t_stops->load() > t_submitted;
    };
    changed_.wait(lock, [&] { return overtaken() || (!busy_ && stops_pending_ == 0 && stops_waiting_ == 0); });
    // Checked again because the wait also ends when a stop overtakes a motion command that was
    // already waiting.
    if (overtaken()) return false;
    busy_ = true;
    return true;
}

void ChannelTurn::give_back() {
    {
        const std::lock_guard lock(mutex_);
        busy_ = false;
    }
    changed_.notify_all();
}

void ChannelTurn::announce_stop() {
    {
        const std::lock_guard lock(mutex_);
        ++stops_pending_;
    }
    // Wakes waiting motion commands so that they can be refused at once.
    changed_.notify_all();
}

void ChannelTurn::stop_done() {
    {
        const std::lock_guard lock(mutex_);
        if (stops_pending_ > 0) --stops_pending_;
    }
    changed_.notify_all();
}

bool ChannelTurn::stop_pending() const {
    const std::lock_guard lock(mutex_);
    return stops_pending_ > 0;
}

}  // namespace pendant
