// The turn on the command channel: one exchange at a time, and a stop first. Every exchange of
// a Robot takes its turn; an exchange made on the stop lane (the controller service's stop
// worker) goes ahead of every other waiting exchange, so a release's stop leaves as soon as the
// exchange already on the wire has ended, however many watchers and loops wait for the channel.
// A motion command whose thread runs a request submitted before a stop is refused unsent.
// Thread rules: any thread; no lock is held while a turn waits or after it has been taken.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace pendant {

class ChannelTurn {
public:
    // Takes the turn for one exchange of the command `method` on the calling thread and gives
    // it back when it ends. Also the place of the GUI-thread check.
    class Exchange {
    public:
        Exchange(ChannelTurn& turn, std::string_view method);
        ~Exchange();
        Exchange(const Exchange&) = delete;
        Exchange& operator=(const Exchange&) = delete;
        // False when the exchange must not be sent: a motion command of a request that a stop
        // has overtaken.
        [[nodiscard]] bool allowed() const { return allowed_; }

    private:
        ChannelTurn& turn_;
        bool allowed_ = true;
    };

    // While one lives on a thread, that thread's exchanges are stops.
    class StopLane {
    public:
        StopLane();
        ~StopLane();
        StopLane(const StopLane&) = delete;
        StopLane& operator=(const StopLane&) = delete;
    };

    // While one lives on a thread, its motion commands are refused once `stops` has counted
    // past `submitted` (a request runs under the count of stops submitted before it).
    class RequestEpoch {
    public:
        RequestEpoch(const std::atomic<std::uint64_t>& stops, std::uint64_t submitted);
        ~RequestEpoch();
        RequestEpoch(const RequestEpoch&) = delete;
        RequestEpoch& operator=(const RequestEpoch&) = delete;

    private:
        const std::atomic<std::uint64_t>* previous_stops_;
        std::uint64_t previous_submitted_;
    };

    // True on a thread that runs a request a stop submitted after it has overtaken.
    [[nodiscard]] static bool overtaken();

    // A stop is on its way: from now every other exchange waits for it, and motion commands of
    // the loops (which run no request) are refused. Each announce is ended by one stop_done().
    void announce_stop();
    void stop_done();
    [[nodiscard]] bool stop_pending() const;

private:
    // Waits for the turn; false (nothing taken) for a motion command a stop has overtaken.
    bool take(bool motion);
    void give_back();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool busy_ = false;      // under mutex_
    int stops_pending_ = 0;  // under mutex_: announced, not yet done
    int stops_waiting_ = 0;  // under mutex_: stop-lane exchanges waiting for the turn
};

}  // namespace pendant
