// Makes a loop's "is the hold still on? then send the motion" one step as seen by a release,
// so that no motion command can reach the controller after a release's stop: a loop sends
// only inside send_if, and a release clears its flag, then waits at barrier() for a send that
// saw the flag still set, and only then sends its stop.
// Thread rules: any thread. The lock is held only for one command exchange, never for a sleep.
#pragma once

#include <mutex>

namespace pendant {

class MotionGate {
public:
    // Runs `send` if `still_on()` holds when the gate is taken; true when it ran.
    template <class StillOn, class Send>
    bool send_if(StillOn still_on, Send send) {
        const std::lock_guard lock(mutex_);
        if (!still_on()) return false;
        send();
        return true;
    }
    // Returns once no send that started before the call is still under way.
    void barrier() { const std::lock_guard lock(mutex_); }

private:
    std::mutex mutex_;
};

}  // namespace pendant
